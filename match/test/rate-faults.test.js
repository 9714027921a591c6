// The rating tool stops on a fault of an Ostrel build, keeps the games played before it, and
// leaves the game and the exact lines sent in fault.txt.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = (name) => fileURLToPath(new URL(name, import.meta.url));

function rate(fault) {
  const out = mkdtempSync(join(tmpdir(), 'rate-fault-'));
  const result = spawnSync(process.execPath, [
    here('../rate.js'), '--player', `name=ostrel,cmd=${here('../stand-ins/fake-engine.js')}`,
    '--opponent', `name=other,cmd=${here('../stand-ins/fake-opponent.js')}`,
    '--games', '2', '--tc', '3+0', '--max-plies', '12', '--concurrency', '1', '--out', out,
  ], { env: { ...process.env, FAULT: fault }, encoding: 'utf8', timeout: 60000 });
  const read = (name) => {
    try {
      return readFileSync(join(out, name), 'utf8');
    } catch {
      return '';
    }
  };
  const files = { fault: read('fault.txt'), games: read('games.jsonl') };
  rmSync(out, { recursive: true, force: true });
  return { status: result.status, out: result.stdout + result.stderr, ...files };
}

test('a sound engine plays its games through', () => {
  const r = rate('');
  assert.equal(r.status, 0, r.out);
  assert.equal(r.games.trim().split('\n').length, 2);
  assert.equal(r.fault, '');
});

const faults = [
  ['illegal', /ostrel: played \w+, which is illegal/],
  ['slow', /ostrel: lost on time/],
  ['crash', /ostrel: ended while "bestmove" was awaited/],
  ['info-line', /ostrel: unexpected line "info depth 1"/],
  ['ponder', /ostrel: malformed reply "bestmove \w+ ponder e7e5"/],
];
for (const [fault, message] of faults) {
  test(`a fault stops the run: ${fault}`, () => {
    const r = rate(fault);
    assert.equal(r.status, 1, r.out);
    assert.match(r.out, /FAILED: /);
    assert.match(r.out, message);
    assert.match(r.fault, message);
    // the game so far as PGN, then every line sent in that game, the fatal go line among them
    assert.match(r.fault, /\[Event "Ostrel rating gauntlet: fault"\]\n[^]*\n1\. e4 \{book\} e5 \{book\}/);
    assert.match(r.fault, /> position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 \S+ \S+ \S+ \S+\n> go wtime \d+ btime \d+ winc 0 binc 0\n/);
    assert.equal(r.games, '', 'the faulty game is not recorded');
  });
}
