#!/usr/bin/env node
// Ostrel behind the polyglot adapter, driven as an xboard-style GUI drives it: "xboard",
// "protover 2", "new", "level", "time"/"otim" and "usermove" in coordinate notation, "go" to let it
// start as White. The GUI side plays random legal moves (seeded); every "move" reply must be legal.
//
//   node xboard.js --polyglot PATH --ini FILE --engine PATH [--plies N] [--seed N]
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { Chess } from 'chess.js';

function parseArguments(argv) {
  const options = { polyglot: '', ini: '', engine: '', plies: 30, seed: 1 };
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in options) || argv[i + 1] === undefined) throw new Error(`bad option ${argv[i]}`);
    options[key] = typeof options[key] === 'number' ? Number(argv[i + 1]) : argv[i + 1];
  }
  if (!options.polyglot || !options.ini || !options.engine) throw new Error('--polyglot, --ini and --engine are required');
  return options;
}

function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

class Adapter {
  constructor(options) {
    // The sample configuration as it stands, with only the engine's path put in.
    this.child = spawn(options.polyglot, [options.ini, '-ec', options.engine, '-log', 'false'], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.lines = [];
    this.waiter = null;
    this.stderr = '';
    this.exit = null;
    this.transcript = [];
    this.child.stderr.setEncoding('utf8');
    this.child.stderr.on('data', (t) => { this.stderr += t; });
    this.child.stdin.on('error', () => {});
    this.child.on('close', (code, signal) => { this.exit = { code, signal }; this.wake(); });
    createInterface({ input: this.child.stdout, crlfDelay: Infinity }).on('line', (line) => {
      this.transcript.push(`< ${line}`);
      if (/illegal|error/i.test(line)) this.failure = line;
      this.lines.push(line);
      this.wake();
    });
  }

  wake() {
    const w = this.waiter;
    this.waiter = null;
    if (w) w();
  }

  send(line) {
    this.transcript.push(`> ${line}`);
    this.child.stdin.write(`${line}\n`);
  }

  async expect(pattern, timeoutMs, what) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      if (this.failure) throw new Error(`adapter said ${JSON.stringify(this.failure)}`);
      const line = this.lines.shift();
      if (line !== undefined) {
        const match = pattern.exec(line);
        if (match) return match;
        continue;
      }
      if (this.exit) throw new Error(`adapter ended while ${what} was awaited (${JSON.stringify(this.exit)})`);
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`no ${what} within ${timeoutMs} ms`);
      let timer;
      await new Promise((resolve) => { this.waiter = resolve; timer = setTimeout(resolve, left); });
      clearTimeout(timer);
    }
  }
}

// One game: the GUI plays White when `guiWhite`, else it lets the engine start with "go".
async function playGame(adapter, next, guiWhite, plies) {
  const chess = new Chess();
  adapter.send('new');
  adapter.send('level 0 1 0');
  adapter.send('post');
  let engineMoves = 0;
  if (!guiWhite) {
    adapter.send('time 1000');
    adapter.send('otim 1000');
    adapter.send('go');
  }
  while (!chess.isGameOver() && chess.history().length < plies) {
    const engineTurn = (chess.turn() === 'w') !== guiWhite;
    if (engineTurn) {
      const [, text] = await adapter.expect(/^move (\S+)$/, 30000, 'a "move" line');
      const move = chess.moves({ verbose: true }).find((m) => m.lan === text);
      if (!move) throw new Error(`engine played ${text}, illegal in ${chess.fen()}`);
      chess.move(move);
      engineMoves++;
    } else {
      const moves = chess.moves({ verbose: true });
      const move = moves[Math.floor(next() * moves.length)];
      chess.move(move);
      if (chess.isGameOver()) break;
      adapter.send('time 1000');
      adapter.send('otim 1000');
      adapter.send(`usermove ${move.lan}`);
    }
  }
  return engineMoves;
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const adapter = new Adapter(options);
  const next = random(options.seed);
  let engineMoves = 0;
  try {
    adapter.send('xboard');
    adapter.send('protover 2');
    await adapter.expect(/^feature .*done=1/, 10000, '"feature done=1"');
    for (const guiWhite of [true, false]) engineMoves += await playGame(adapter, next, guiWhite, options.plies);
    adapter.send('quit');
    const deadline = Date.now() + 5000;
    while (!adapter.exit && Date.now() < deadline) await new Promise((r) => setTimeout(r, 10));
    if (!adapter.exit) throw new Error('adapter did not exit after "quit"');
    if (adapter.exit.code !== 0) throw new Error(`adapter exited with ${JSON.stringify(adapter.exit)}`);
    if (adapter.stderr) throw new Error(`standard error: ${JSON.stringify(adapter.stderr)}`);
    if (adapter.failure) throw new Error(`adapter said ${JSON.stringify(adapter.failure)}`);
  } catch (error) {
    adapter.child.kill('SIGKILL');
    console.log(`FAILED: ${error.message}\n  last lines:\n  ${adapter.transcript.slice(-12).join('\n  ')}`);
    process.exitCode = 1;
    return;
  }
  console.log(`xboard: 2 games through polyglot, ${engineMoves} engine moves, all legal`);
}

main();
