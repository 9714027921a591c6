// The output folder: games.jsonl holds one line per finished game (its record and its PGN) and is
// the only thing read back, so a run stopped at any moment resumes from it; games.pgn, summary.json
// and rating.svg are written from the records.
import { appendFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

export function readRecords(folder) {
  const path = join(folder, 'games.jsonl');
  if (!existsSync(path)) return [];
  const records = [];
  for (const line of readFileSync(path, 'utf8').split('\n')) {
    if (!line.trim()) continue;
    try {
      records.push(JSON.parse(line));
    } catch {
      // the last line of a run killed while writing it: that game is played again
    }
  }
  return records;
}

export class Store {
  constructor(folder) {
    this.folder = folder;
    mkdirSync(folder, { recursive: true });
    this.records = readRecords(folder);
  }

  add(record) {
    this.records.push(record);
    appendFileSync(join(this.folder, 'games.jsonl'), `${JSON.stringify(record)}\n`);
  }

  write(name, text) {
    writeFileSync(join(this.folder, name), text);
  }

  writePgn() {
    this.write('games.pgn', sortRecords(this.records).map((r) => r.pgn).join('\n'));
  }
}

// What makes a game itself: the player, the clock, the opponent, the pair and the colour. Taken
// from the record's fields, so that folders of different players merge without mixing games.
export function gameKey({ player, tc, opponent, pairId, playerWhite }) {
  const pair = pairId.slice(pairId.lastIndexOf('|') + 1);
  return [typeof player === 'string' ? player : player.name, typeof tc === 'string' ? tc : tc.text, typeof opponent === 'string' ? opponent : opponent.name, pair, playerWhite ? 'w' : 'b'].join('|');
}

export function sortRecords(records) {
  return [...records].sort((x, y) => x.index - y.index || (gameKey(x) < gameKey(y) ? -1 : 1));
}

// The records of several folders, each game once (a game found twice is kept as first read).
export function mergeRecords(folders) {
  const byId = new Map();
  let duplicates = 0;
  for (const folder of folders) {
    for (const record of readRecords(folder)) {
      const key = gameKey(record);
      if (byId.has(key)) duplicates++;
      else byId.set(key, record);
    }
  }
  return { records: sortRecords([...byId.values()]), duplicates };
}
