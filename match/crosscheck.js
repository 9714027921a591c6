#!/usr/bin/env node
// Rules cross-check: plays random games with chess.js and, in every position reached, compares the
// legal moves chess.js lists with those Ostrel's walk yields (through the ostrel-moves tool, which
// replays the game with the engine's own position command). Ostrel promotes only to a queen, so
// chess.js's knight, bishop and rook promotions are left out of its list; the random games still
// play them, which exercises the engine's replay of an opponent's under-promotion.
//
// With --engines, every position with a legal move is also put to each engine named (comma-separated
// paths) as "go wtime C btime C" for every clock C of --clocks (a range, in milliseconds), and every
// bestmove must be one of chess.js's legal moves: small clocks are where a search too short to see a
// reply would otherwise name a move that leaves the king attacked.
//
//   node crosscheck.js --tool PATH [--games N] [--seed N] [--max-plies N] [--engines A,B] [--clocks 1-8]
//
// Exit status 1 on any difference, on an illegal reply, on a malformed or missing answer, or on
// output to standard error.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { Chess } from 'chess.js';

function parseArguments(argv) {
  const options = { tool: '', games: 40, seed: 1, maxPlies: 250, engines: '', clocks: '1-8' };
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '').replace(/-(.)/g, (_, c) => c.toUpperCase());
    if (!(key in options) || argv[i + 1] === undefined) throw new Error(`bad option ${argv[i]}`);
    options[key] = typeof options[key] === 'number' ? Number(argv[i + 1]) : argv[i + 1];
  }
  if (!options.tool) throw new Error('--tool is required');
  return options;
}

// A small seeded generator, so that a failing run can be repeated.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const isSpecial = (m) => /[kqep]/.test(m.flags);

// One random game: every position's chess.js view, and the moves that led to it.
function randomGame(next, maxPlies) {
  const chess = new Chess();
  const played = [];
  const positions = [];
  for (;;) {
    const moves = chess.moves({ verbose: true });
    const check = chess.inCheck();
    const status = moves.length ? '' : check ? 'mated' : 'stalemated';
    positions.push({
      played: played.slice(),
      expected: moves.filter((m) => !m.promotion || m.promotion === 'q').map((m) => m.lan),
      legal: moves.map((m) => m.lan),
      status,
      features: {
        castling: moves.some((m) => /[kq]/.test(m.flags)),
        enPassant: moves.some((m) => m.flags.includes('e')),
        promotion: moves.some((m) => m.promotion),
        check,
        afterUnderPromotion: played.some((t) => /[nbr]$/.test(t)),
      },
    });
    if (moves.length === 0 || played.length >= maxPlies) break;
    // Castling, en passant and promotions are rare in random play; take one half the time it is there.
    // Early on, king and rook moves are mostly passed over so that castling stays possible longer.
    const special = moves.filter(isSpecial);
    let pool = special.length && next() < 0.5 ? special : moves;
    if (played.length < 40 && next() < 0.8) {
      const quiet = pool.filter((m) => !'kr'.includes(m.piece) || /[kq]/.test(m.flags));
      if (quiet.length) pool = quiet;
    }
    const move = pool[Math.floor(next() * pool.length)];
    chess.move(move);
    played.push(move.lan);
  }
  return positions;
}

class Tool {
  constructor(path) {
    this.path = path;
    this.child = spawn(path, [], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.stderr = '';
    this.answers = [];
    this.waiters = [];
    this.exit = null;
    this.child.stderr.setEncoding('utf8');
    this.child.stderr.on('data', (t) => { this.stderr += t; });
    this.child.stdin.on('error', () => {});
    this.child.on('close', (code, signal) => {
      this.exit = { code, signal };
      for (const w of this.waiters.splice(0)) w();
    });
    createInterface({ input: this.child.stdout, crlfDelay: Infinity }).on('line', (line) => {
      this.answers.push(line);
      for (const w of this.waiters.splice(0)) w();
    });
  }

  async send(text, count) {
    this.child.stdin.write(text);
    while (this.answers.length < count && !this.exit) await new Promise((r) => this.waiters.push(r));
    if (this.answers.length < count) throw new Error(`${this.path} ended early (${JSON.stringify(this.exit)})`);
    return this.answers.splice(0, count);
  }

  ask(positions) {
    return this.send(positions.map((p) => `position startpos moves ${p.played.join(' ')}\nquit\n`).join(''), positions.length);
  }

  // The bestmove word for every position with a legal move and every clock, in that order.
  async replies(positions, clocks) {
    let text = '';
    for (const p of positions) {
      if (!p.legal.length) continue;
      text += `position startpos moves ${p.played.join(' ')}\n`;
      for (const clock of clocks) text += `go wtime ${clock} btime ${clock}\n`;
    }
    const count = positions.filter((p) => p.legal.length).length * clocks.length;
    return (await this.send(text, count)).map((line) => {
      const match = /^bestmove ([a-h][1-8][a-h][1-8]q?)$/.exec(line);
      if (!match) throw new Error(`${this.path} answered ${JSON.stringify(line)}`);
      return match[1];
    });
  }

  async close() {
    this.child.stdin.end();
    while (!this.exit) await new Promise((r) => this.waiters.push(r));
    if (this.exit.code !== 0) throw new Error(`${this.path} exited with ${JSON.stringify(this.exit)}`);
    if (this.answers.length) throw new Error(`${this.path} wrote extra lines ${JSON.stringify(this.answers)}`);
  }
}

function compare(position, answer) {
  const words = answer.split(' ').filter(Boolean);
  if (words.length === 1 && ['mated', 'stalemated', 'unscored'].includes(words[0])) {
    if (position.expected.length !== 0 || position.status !== words[0]) return `Ostrel says ${words[0]}, chess.js lists [${position.expected.join(' ')}]${position.status ? ` (${position.status})` : ''}`;
    return '';
  }
  if (!words.every((w) => /^[a-h][1-8][a-h][1-8]q?$/.test(w))) return `malformed answer ${JSON.stringify(answer)}`;
  const ours = new Set(words);
  if (ours.size !== words.length) return `a move listed twice: ${answer}`;
  const theirs = new Set(position.expected);
  const missing = [...theirs].filter((m) => !ours.has(m));
  const extra = [...ours].filter((m) => !theirs.has(m));
  if (position.expected.length === 0) return `Ostrel lists [${answer}], chess.js has none (${position.status})`;
  if (missing.length || extra.length) return `Ostrel lacks [${missing.join(' ')}] and adds [${extra.join(' ')}]`;
  return '';
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const next = random(options.seed);
  const tool = new Tool(options.tool);
  const [low, high = low] = options.clocks.split('-').map(Number);
  const clocks = Array.from({ length: high - low + 1 }, (_, i) => low + i);
  const engines = options.engines.split(',').filter(Boolean).map((path) => new Tool(path));
  const illegal = engines.map(() => clocks.map(() => 0));
  let replyPositions = 0;
  const counts = { positions: 0, moves: 0, castling: 0, enPassant: 0, promotion: 0, check: 0, afterUnderPromotion: 0, mated: 0, stalemated: 0 };
  const differences = [];
  for (let game = 0; game < options.games; game++) {
    const positions = randomGame(next, options.maxPlies);
    const answers = await tool.ask(positions);
    positions.forEach((position, i) => {
      counts.positions++;
      counts.moves += position.expected.length;
      for (const [feature, present] of Object.entries(position.features)) if (present) counts[feature]++;
      if (position.status) counts[position.status]++;
      const difference = compare(position, answers[i]);
      if (difference) differences.push(`position startpos moves ${position.played.join(' ')}\n    ${difference}`);
    });
    const asked = positions.filter((p) => p.legal.length);
    replyPositions += asked.length;
    for (const [e, engine] of engines.entries()) {
      const replies = await engine.replies(positions, clocks);
      asked.forEach((position, i) => clocks.forEach((clock, c) => {
        const reply = replies[i * clocks.length + c];
        if (position.legal.includes(reply)) return;
        illegal[e][c]++;
        differences.push(`position startpos moves ${position.played.join(' ')}\n    ${engine.path} at ${clock} ms: illegal bestmove ${reply}`);
      }));
    }
    if (tool.stderr || engines.some((engine) => engine.stderr)) break;
  }
  await tool.close();
  if (tool.stderr) differences.push(`ostrel-moves wrote to standard error: ${JSON.stringify(tool.stderr)}`);
  for (const engine of engines) {
    await engine.close();
    if (engine.stderr) differences.push(`${engine.path} wrote to standard error: ${JSON.stringify(engine.stderr)}`);
  }

  console.log(`crosscheck: ${options.games} random games (seed ${options.seed}), ${counts.positions} positions, ${counts.moves} legal moves compared`);
  console.log(`  positions with castling ${counts.castling}, en passant ${counts.enPassant}, a promotion ${counts.promotion}, check ${counts.check}, after an under-promotion ${counts.afterUnderPromotion}; mates ${counts.mated}, stalemates ${counts.stalemated}`);
  for (const [e, engine] of engines.entries()) {
    const total = illegal[e].reduce((a, b) => a + b, 0);
    const byClock = clocks.map((clock, c) => `${clock} ms ${illegal[e][c]}`).join(', ');
    console.log(`  ${engine.path}: ${total} illegal replies over ${replyPositions} positions with a legal move (${byClock})`);
  }
  if (differences.length) {
    console.log(`FAILED: ${differences.length} positions differ; the first ones:`);
    for (const d of differences.slice(0, 10)) console.log(`  ${d}`);
    process.exitCode = 1;
  }
}

main().catch((error) => {
  console.log(`FAILED: ${error.stack}`);
  process.exitCode = 1;
});
