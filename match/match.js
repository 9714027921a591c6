#!/usr/bin/env node
// Plays Ostrel against another UCI engine the way a GUI does: "uci", "isready", "ucinewgame" before
// each game, "position startpos moves ..." and "go wtime btime winc binc" with a clock kept here from
// the wall time of every move. chess.js judges every move and ends the games.
//
// Fails (exit status 1) when an Ostrel build plays an illegal move, writes a malformed line, loses on
// time, crashes, exits other than with status 0 after "quit", writes to standard error, or answers
// differently from its twin: a second Ostrel build that is asked every question Ostrel is asked.
//
//   node match.js --ostrel PATH --opponent PATH [--opponent-kind stockfish|ostrel] [--twin PATH]
//                 [--games N] [--tc BASE+INC (seconds)] [--skill N] [--elo N] [--opponent-nodes N]
//                 [--max-plies N] [--pgn FILE] [--quiet]
import { writeFileSync, mkdirSync } from 'node:fs';
import { dirname } from 'node:path';
import { Chess } from 'chess.js';
import { UciEngine, EngineFailure } from './lib/uci.js';
import { findLegal, gameOutcome } from './lib/game.js';

// Short openings, each played once with either colour.
const OPENINGS = [
  ['Open game', 'e2e4 e7e5 g1f3 b8c6'],
  ['Sicilian', 'e2e4 c7c5 g1f3 d7d6'],
  ['Queen pawn', 'd2d4 d7d5 c2c4 e7e6'],
  ['English', 'c2c4 e7e5 b1c3 g8f6'],
  ['French', 'e2e4 e7e6 d2d4 d7d5'],
  ['Indian', 'd2d4 g8f6 c2c4 g7g6'],
  ['Caro-Kann', 'e2e4 c7c6 d2d4 d7d5'],
  ['Flank', 'g1f3 d7d5 g2g3 c7c5'],
];

function parseArguments(argv) {
  const options = {
    games: 4, tc: '4+0.05', opponentKind: 'stockfish', skill: 0, elo: 0, opponentNodes: 0,
    maxPlies: 300, pgn: '', quiet: false, twin: '',
  };
  for (let i = 0; i < argv.length; i++) {
    const key = argv[i].replace(/^--/, '').replace(/-(.)/g, (_, c) => c.toUpperCase());
    if (key === 'quiet') { options.quiet = true; continue; }
    if (!(key in options) && !['ostrel', 'opponent'].includes(key)) throw new Error(`unknown option ${argv[i]}`);
    const value = argv[++i];
    if (value === undefined) throw new Error(`${argv[i - 1]} needs a value`);
    options[key] = typeof options[key] === 'number' ? Number(value) : value;
  }
  if (!options.ostrel || !options.opponent) throw new Error('--ostrel and --opponent are required');
  const [base, inc = '0'] = options.tc.split('+');
  options.baseMs = Number(base) * 1000;
  options.incMs = Number(inc) * 1000;
  return options;
}

function tcText(options) {
  return `${options.baseMs / 1000}+${options.incMs / 1000}`;
}

class Match {
  constructor(options) {
    this.options = options;
    this.stats = { ostrelMoves: 0, shareSum: 0, shareMax: 0, elapsedSum: 0, twinChecks: 0, timeLosses: 0, illegal: 0 };
    this.score = { win: 0, draw: 0, loss: 0 };
    this.pgn = [];
  }

  log(text) {
    if (!this.options.quiet) console.log(text);
  }

  async setUp() {
    const { options } = this;
    const ostrelOpponent = options.opponentKind === 'ostrel';
    this.ostrel = new UciEngine('ostrel', options.ostrel, { strict: true });
    this.opponent = new UciEngine(ostrelOpponent ? 'ostrel-lean' : 'opponent', options.opponent, { strict: ostrelOpponent });
    this.engines = [this.ostrel, this.opponent];
    this.twins = new Map();
    if (ostrelOpponent) {
      // Two Ostrel builds: each is asked every question the other is asked.
      this.twins.set(this.ostrel, this.opponent);
      this.twins.set(this.opponent, this.ostrel);
    } else if (options.twin) {
      const twin = new UciEngine('twin', options.twin, { strict: true });
      this.twins.set(this.ostrel, twin);
      this.engines.push(twin);
    }
    for (const engine of this.engines) {
      engine.start();
      await engine.handshake();
    }
    if (!ostrelOpponent) {
      const o = this.opponent;
      o.send('setoption name Threads value 1');
      o.send('setoption name Hash value 16');
      if (options.elo) {
        o.send('setoption name UCI_LimitStrength value true');
        o.send(`setoption name UCI_Elo value ${options.elo}`);
      } else {
        o.send(`setoption name Skill Level value ${options.skill}`);
      }
    }
    for (const engine of this.engines) await engine.ready();
  }

  opponentLabel() {
    const { options } = this;
    if (options.opponentKind === 'ostrel') return 'Ostrel (lean build)';
    const limits = [options.elo ? `UCI_Elo ${options.elo}` : `Skill Level ${options.skill}`];
    if (options.opponentNodes) limits.push(`nodes ${options.opponentNodes}`);
    return `${this.opponent.name} (${limits.join(', ')})`;
  }

  async playGame(round) {
    const { options } = this;
    const [openingName, openingText] = OPENINGS[Math.floor(round / 2) % OPENINGS.length];
    const ostrelWhite = round % 2 === 0;
    const white = ostrelWhite ? this.ostrel : this.opponent;
    const black = ostrelWhite ? this.opponent : this.ostrel;
    const chess = new Chess();
    const moves = openingText.split(' ');
    for (const text of moves) chess.move({ from: text.slice(0, 2), to: text.slice(2, 4) });
    for (const engine of this.engines) await engine.newGame();

    const clock = { w: options.baseMs, b: options.baseMs };
    let outcome = null;
    while (!(outcome = gameOutcome(chess))) {
      if (moves.length >= options.maxPlies) {
        outcome = { result: '1/2-1/2', termination: `adjudicated: ${options.maxPlies} plies` };
        break;
      }
      const side = chess.turn();
      const engine = side === 'w' ? white : black;
      const remaining = clock[side];
      const positionLine = `position startpos moves ${moves.join(' ')}`;
      let goLine = `go wtime ${Math.floor(clock.w)} btime ${Math.floor(clock.b)} winc ${options.incMs} binc ${options.incMs}`;
      if (engine === this.opponent && options.opponentKind !== 'ostrel' && options.opponentNodes) goLine += ` nodes ${options.opponentNodes}`;
      const { move, elapsedMs } = await engine.think(positionLine, goLine, remaining + 10000);

      if (engine.strict) {
        this.stats.ostrelMoves++;
        const share = elapsedMs / remaining;
        this.stats.shareSum += share;
        this.stats.shareMax = Math.max(this.stats.shareMax, share);
        this.stats.elapsedSum += elapsedMs;
      }
      if (elapsedMs > remaining) {
        if (engine.strict) this.stats.timeLosses++;
        outcome = { result: side === 'w' ? '0-1' : '1-0', termination: `time forfeit: ${engine.label} used ${elapsedMs.toFixed(1)} ms of ${remaining.toFixed(1)} ms` };
        if (engine.strict) throw new EngineFailure(`${engine.label} lost on time: ${elapsedMs.toFixed(1)} ms with ${remaining.toFixed(1)} ms left\n  ${positionLine}\n  ${goLine}`);
        break;
      }
      clock[side] = remaining - elapsedMs + options.incMs;

      const legal = findLegal(chess, move);
      if (!legal) {
        if (engine.strict) this.stats.illegal++;
        throw new EngineFailure(`${engine.label} played ${move}, which is illegal, in\n  ${positionLine}\n  (${chess.fen()})`);
      }
      const twin = this.twins.get(engine);
      if (twin) {
        const answer = await twin.think(positionLine, goLine, 600000);
        this.stats.twinChecks++;
        if (answer.move !== move) {
          throw new EngineFailure(`${engine.label} played ${move} but ${twin.label} answered ${answer.move} to\n  ${positionLine}\n  ${goLine}`);
        }
      }
      chess.move(legal);
      moves.push(move);
    }

    const ostrelScore = { '1-0': ostrelWhite ? 1 : 0, '0-1': ostrelWhite ? 0 : 1, '1/2-1/2': 0.5 }[outcome.result];
    if (ostrelScore === 1) this.score.win++;
    else if (ostrelScore === 0) this.score.loss++;
    else this.score.draw++;

    chess.setHeader('Event', `Ostrel match ${tcText(options)}`);
    chess.setHeader('Site', 'local');
    chess.setHeader('Date', new Date().toISOString().slice(0, 10).replace(/-/g, '.'));
    chess.setHeader('Round', String(round + 1));
    chess.setHeader('White', ostrelWhite ? 'Ostrel' : this.opponentLabel());
    chess.setHeader('Black', ostrelWhite ? this.opponentLabel() : 'Ostrel');
    chess.setHeader('Result', outcome.result);
    chess.setHeader('TimeControl', `${options.baseMs / 1000}+${options.incMs / 1000}`);
    chess.setHeader('Opening', openingName);
    chess.setHeader('Termination', outcome.termination);
    chess.setHeader('PlyCount', String(moves.length));
    this.pgn.push(chess.pgn());
    this.log(`game ${round + 1}: ${ostrelWhite ? 'Ostrel' : 'opponent'} white, ${openingName}: ${outcome.result} (${outcome.termination}, ${moves.length} plies)`);
  }

  writePgn() {
    if (!this.options.pgn) return;
    mkdirSync(dirname(this.options.pgn), { recursive: true });
    writeFileSync(this.options.pgn, this.pgn.join('\n\n') + '\n');
  }

  summary() {
    const s = this.stats;
    const n = Math.max(1, s.ostrelMoves);
    return [
      `match: Ostrel vs ${this.opponentLabel()}, ${this.pgn.length} games at ${tcText(this.options)}`,
      `  Ostrel: +${this.score.win} =${this.score.draw} -${this.score.loss}`,
      `  Ostrel moves ${s.ostrelMoves}, illegal ${s.illegal}, time losses ${s.timeLosses}, twin checks ${s.twinChecks}`,
      `  clock share per move: average ${(100 * s.shareSum / n).toFixed(2)}%, largest ${(100 * s.shareMax).toFixed(2)}%; average move ${(s.elapsedSum / n).toFixed(1)} ms`,
    ].join('\n');
  }
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const match = new Match(options);
  try {
    await match.setUp();
    for (let round = 0; round < options.games; round++) await match.playGame(round);
    for (const engine of match.engines) await engine.quit();
  } catch (error) {
    match.writePgn();
    for (const engine of match.engines || []) engine.kill();
    console.log(match.summary());
    console.log(`FAILED: ${error instanceof EngineFailure ? error.message : error.stack}`);
    process.exitCode = 1;
    return;
  }
  match.writePgn();
  console.log(match.summary());
}

main();
