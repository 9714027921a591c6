// The match driver must fail on every fault it is there to catch, and only then.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const here = (name) => fileURLToPath(new URL(name, import.meta.url));

function runMatch(fault) {
  const result = spawnSync(process.execPath, [
    here('../match.js'), '--ostrel', here('../stand-ins/fake-engine.js'), '--opponent', here('../stand-ins/fake-opponent.js'),
    '--twin', here('../stand-ins/fake-twin.js'), '--games', '2', '--tc', '3+0', '--max-plies', '12', '--quiet',
  ], { env: { ...process.env, FAULT: fault }, encoding: 'utf8', timeout: 60000 });
  return { status: result.status, out: result.stdout + result.stderr };
}

test('a sound engine passes', () => {
  const { status, out } = runMatch('');
  assert.equal(status, 0, out);
  assert.match(out, /illegal 0, time losses 0, twin checks 8/);
});

const faults = [
  ['illegal', /which is illegal/],
  ['stray-q', /which is illegal/],
  ['info-line', /unexpected line "info depth 1"/],
  ['ponder', /malformed reply/],
  ['stderr', /wrote to standard error/],
  ['crash', /ended while "bestmove" was awaited/],
  ['exit-status', /exited with \{"code":1/],
  ['slow', /lost on time/],
  ['differ', /but twin answered/],
];
for (const [fault, message] of faults) {
  test(`the driver fails on: ${fault}`, () => {
    const { status, out } = runMatch(fault);
    assert.equal(status, 1, out);
    assert.match(out, message);
  });
}
