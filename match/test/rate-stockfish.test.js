// A small real gauntlet: Ostrel against Debian's stockfish at 1+0.01, written out, resumed, and
// played again as two shards whose merge holds the same games as the single run. Needs OSTREL (the
// program) and STOCKFISH in the environment, as ctest sets them; skipped without them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const rateJs = fileURLToPath(new URL('../rate.js', import.meta.url));
const { OSTREL, STOCKFISH } = process.env;
const skip = !OSTREL || !STOCKFISH ? 'OSTREL and STOCKFISH are not set' : false;

function rate(...args) {
  const result = spawnSync(process.execPath, [rateJs, ...args], { encoding: 'utf8', timeout: 240000 });
  assert.equal(result.status, 0, result.stdout + result.stderr);
  return result.stdout;
}

function gauntlet(out, games, ...more) {
  return rate('--player', `name=ostrel,cmd=${OSTREL}`,
    '--opponent', `name=sf1350,cmd=${STOCKFISH},opt:UCI_LimitStrength=true,opt:UCI_Elo=1350,rating=1350`,
    '--tc', '1+0.01', '--games', String(games), '--concurrency', '2', '--out', out, ...more);
}

const read = (folder, name) => readFileSync(join(folder, name), 'utf8');
const records = (folder) => read(folder, 'games.jsonl').trim().split('\n').map((line) => JSON.parse(line));
const ids = (folder) => records(folder).map((r) => r.id).sort();

test('a gauntlet is written, resumed, and sharded', { skip }, () => {
  const work = mkdtempSync(join(tmpdir(), 'rate-sf-'));
  try {
    const single = join(work, 'single');
    gauntlet(single, 2);
    const first = records(single);
    assert.equal(first.length, 2);
    const pgn = read(single, 'games.pgn');
    assert.equal(pgn.match(/^\[Event /gm).length, 2);
    assert.match(pgn, /\[TimeControl "1\+0.01"\]/);
    assert.match(pgn, /\{\[%clk 0:00:0\d\.\d\]\}/);
    let summary = JSON.parse(read(single, 'summary.json'));
    assert.equal(summary.games, 2);
    assert.equal(summary.ratings[0].label, 'ostrel@1+0.01');
    assert.match(read(single, 'rating.svg'), /^<svg [^]*sf1350 \(1350\)[^]*<\/svg>\n$/);

    // Again on the same folder with more games: the first two stay, two more are played.
    const resumed = gauntlet(single, 4);
    assert.match(resumed, /2 of 4 games already in/);
    const after = records(single);
    assert.equal(after.length, 4);
    assert.deepEqual(after.slice(0, 2), first);
    summary = JSON.parse(read(single, 'summary.json'));
    assert.equal(summary.matches[0].games, 4);

    // The same gauntlet as two shards, merged: the same four games, and totals that add up.
    const shards = [1, 2].map((k) => {
      const folder = join(work, `shard${k}`);
      gauntlet(folder, 4, '--shard', `${k}/2`);
      return folder;
    });
    assert.deepEqual(ids(shards[0]).length, 2);
    const merged = join(work, 'merged');
    rate('--merge', ...shards, '--out', merged);
    assert.deepEqual(ids(merged), ids(single));
    const total = JSON.parse(read(merged, 'summary.json')).matches[0];
    const parts = shards.map((s) => JSON.parse(read(s, 'summary.json')).matches[0]);
    assert.equal(total.games, 4);
    for (const key of ['win', 'draw', 'loss']) assert.equal(total[key], parts[0][key] + parts[1][key], key);
    assert.equal(total.win + total.draw + total.loss, 4);
    assert.equal(read(merged, 'games.pgn').match(/^\[Event /gm).length, 4);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});
