// The opening book: short lines from the start position, read from PGN (Ostrel reads only
// "position startpos moves ...", so a book of positions would not do). Each line is replayed with
// chess.js, which rejects a book with an illegal move before any game starts.
import { readFileSync } from 'node:fs';
import { Chess } from 'chess.js';

export const DEFAULT_BOOK = new URL('../book/openings.pgn', import.meta.url);

// [{name, moves: ['e2e4', ...]}] in file order.
export function readBook(path = DEFAULT_BOOK) {
  const text = readFileSync(path, 'utf8').replace(/\r/g, '');
  const lines = [];
  for (const block of text.split(/\n\s*\n(?=\s*\[)/)) {
    if (!block.trim()) continue;
    const name = /\[Opening "([^"]*)"\]/.exec(block)?.[1] ?? `line ${lines.length + 1}`;
    const movetext = block.replace(/\[[^\]]*\]/g, ' ').replace(/\{[^}]*\}/g, ' ');
    const chess = new Chess();
    const moves = [];
    for (const token of movetext.split(/\s+/)) {
      if (!token || /^\d+\.+$/.test(token) || ['*', '1-0', '0-1', '1/2-1/2'].includes(token)) continue;
      const san = token.replace(/^\d+\.+/, '');
      let move;
      try {
        move = chess.move(san);
      } catch {
        throw new Error(`${path}: "${name}": ${san} is not a legal move after ${moves.join(' ') || 'the start'}`);
      }
      moves.push(move.from + move.to + (move.promotion ?? ''));
    }
    if (moves.length === 0) throw new Error(`${path}: "${name}" has no moves`);
    lines.push({ name, moves });
  }
  if (lines.length === 0) throw new Error(`${path}: no opening lines`);
  return lines;
}
