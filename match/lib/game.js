// One game between two started engines, as a GUI plays it: "ucinewgame", then for every move
// "position startpos moves ..." and "go wtime btime winc binc" with the clocks kept here from the
// wall time of each reply. chess.js judges the moves and ends the game.
import { Chess } from 'chess.js';
import { EngineFailure } from './uci.js';
import { goLimits } from './engines.js';

// The chess.js move an engine's text names, or undefined. Ostrel writes "q" exactly when a pawn
// reaches the last rank, so for it a promotion without the letter is as wrong as a stray letter.
export function findLegal(chess, text) {
  const from = text.slice(0, 2);
  const to = text.slice(2, 4);
  const promotion = text.slice(4) || undefined;
  return chess.moves({ verbose: true }).find((m) => m.from === from && m.to === to && m.promotion === promotion);
}

// The result and termination chess.js sees in a finished game, or null while it goes on.
export function gameOutcome(chess) {
  if (chess.isCheckmate()) return { result: chess.turn() === 'w' ? '0-1' : '1-0', termination: 'checkmate' };
  if (chess.isStalemate()) return { result: '1/2-1/2', termination: 'stalemate' };
  if (chess.isInsufficientMaterial()) return { result: '1/2-1/2', termination: 'insufficient material' };
  if (chess.isThreefoldRepetition()) return { result: '1/2-1/2', termination: 'threefold repetition' };
  if (chess.isDrawByFiftyMoves()) return { result: '1/2-1/2', termination: 'fifty-move rule' };
  return null;
}

// "h:mm:ss.s" as PGN clock comments write it.
export function clockText(ms) {
  const tenths = Math.max(0, Math.round(ms / 100));
  const s = Math.floor(tenths / 10);
  const pad = (n) => String(n).padStart(2, '0');
  return `${Math.floor(s / 3600)}:${pad(Math.floor(s / 60) % 60)}:${pad(s % 60)}.${tenths % 10}`;
}

export function pgnText(headers, game) {
  const tags = Object.entries(headers).map(([key, value]) => `[${key} "${String(value).replace(/["\\]/g, '')}"]`);
  const words = [];
  game.sans.forEach((san, ply) => {
    if (ply % 2 === 0) words.push(`${ply / 2 + 1}.`);
    words.push(san);
    words.push(ply < game.bookPlies ? '{book}' : `{[%clk ${clockText(game.clocks[ply])}]}`);
  });
  words.push(game.result);
  const lines = [];
  let line = '';
  for (const word of words) {
    if (line && line.length + word.length + 1 > 79) {
      lines.push(line);
      line = word;
    } else line = line ? `${line} ${word}` : word;
  }
  lines.push(line);
  return `${tags.join('\n')}\n\n${lines.join('\n')}\n`;
}

// Plays the game; returns {result, termination, sans, clocks, bookPlies, plies, usage} where usage
// maps each side to its moves, thinking time and the clock it was given. An engine held strictly
// (Ostrel) that goes wrong, or any engine that crashes or writes nonsense, throws EngineFailure
// carrying the game so far (`game`) and the lines sent to and read from that engine (`lines`).
export async function playGame({ white, black, opening, baseMs, incMs, maxPlies }) {
  const chess = new Chess();
  const game = { sans: [], clocks: [], bookPlies: opening.moves.length, result: '*', termination: '' };
  const moves = [];
  for (const text of opening.moves) {
    const legal = findLegal(chess, text);
    game.sans.push(legal.san);
    chess.move(legal);
    moves.push(text);
    game.clocks.push(baseMs);
  }
  const sides = { w: white, b: black };
  const usage = { w: { moves: 0, thinkMs: 0, clockMs: 0 }, b: { moves: 0, thinkMs: 0, clockMs: 0 } };
  const clock = { w: baseMs, b: baseMs };
  let current = white;
  try {
    for (const side of ['w', 'b']) {
      sides[side].engine.transcript = [];
      await sides[side].engine.newGame();
    }
    let outcome;
    while (!(outcome = gameOutcome(chess))) {
      if (moves.length >= maxPlies) {
        outcome = { result: '1/2-1/2', termination: `adjudicated: ${maxPlies} plies` };
        break;
      }
      const side = chess.turn();
      const { engine, spec } = sides[side];
      current = sides[side];
      const remaining = clock[side];
      const positionLine = `position startpos moves ${moves.join(' ')}`;
      const goLine = `go wtime ${Math.floor(clock.w)} btime ${Math.floor(clock.b)} winc ${incMs} binc ${incMs}${goLimits(spec)}`;
      const { move, elapsedMs } = await engine.think(positionLine, goLine, remaining + 10000);
      usage[side].moves++;
      usage[side].thinkMs += elapsedMs;
      usage[side].clockMs += remaining;
      if (elapsedMs > remaining) {
        if (engine.strict) engine.fail(`lost on time: ${elapsedMs.toFixed(1)} ms with ${remaining.toFixed(1)} ms left\n  ${positionLine}\n  ${goLine}`);
        outcome = { result: side === 'w' ? '0-1' : '1-0', termination: `time forfeit: ${spec.name} used ${elapsedMs.toFixed(1)} ms of ${remaining.toFixed(1)} ms` };
        break;
      }
      clock[side] = remaining - elapsedMs + incMs;
      const legal = findLegal(chess, move);
      if (!legal) engine.fail(`played ${move}, which is illegal, in\n  ${positionLine}\n  (${chess.fen()})`);
      chess.move(legal);
      moves.push(move);
      game.sans.push(legal.san);
      game.clocks.push(clock[side]);
    }
    Object.assign(game, outcome, { plies: moves.length, usage });
    return game;
  } catch (error) {
    if (error instanceof EngineFailure) {
      error.game = game;
      error.lines = current.engine.transcript.slice();
      error.engineName = current.spec.name;
    }
    throw error;
  }
}
