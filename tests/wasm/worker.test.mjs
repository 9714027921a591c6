// The engine worker's message protocol (the top of web/engine-worker.js), run in node against the
// site's files and compared with what `ostrel` answers to the bytes each message stands for.
// Environment: OSTREL_PATH (the native program), OSTREL_SITE (build/wasm/site).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { test as nodeTest } from 'node:test';
import { startWorker } from './worker-host.mjs';

const { OSTREL_PATH, OSTREL_SITE, OSTREL_REQUIRE_WASM } = process.env;

// Without the wasm build these tests are skipped, as the other wasm tests are, unless the full check
// requires that build.
const missing = !existsSync(`${OSTREL_SITE}/engine/engine-worker.js`);
const why = `no wasm build in ${OSTREL_SITE}: run cmake --workflow --preset wasm first`;
if (missing && OSTREL_REQUIRE_WASM) throw new Error(why);
const test = (name, body) => nodeTest(name, { skip: missing && why }, body);

// The reply lines of `ostrel` fed these bytes.
function native(bytes) {
  const run = spawnSync(OSTREL_PATH, [], { input: bytes });
  assert.equal(run.status, 0);
  return run.stdout.toString('latin1').split('\n').slice(0, -1);
}

// Every message in `early` is posted before the engine has loaded, those in `late` after; returns the
// replies and whether the worker has closed itself.
async function talk(early, late = []) {
  const replies = [];
  const worker = startWorker(OSTREL_SITE, 'engine/engine-worker.js', { onReply: (reply) => replies.push(reply) });
  await Promise.all(early.map((message) => worker.post(message)));
  await worker.loaded;
  for (const message of late) await worker.post(message);
  return { replies, closed: worker.closed };
}

// The bytes the console program gets for these messages: each one's UTF-8, then a newline.
const asInput = (messages) => Buffer.from(messages.map((message) => message + '\n').join(''), 'utf8');

const GAME = ['uci', 'isready', 'position startpos moves e2e4 e7e5', 'go wtime 3 btime 3', 'gone', 'go btime 1'];

test('lines posted before the engine has loaded wait and are answered in order', async () => {
  const { replies } = await talk(GAME.slice(0, 4), GAME.slice(4));
  assert.deepEqual(replies, native(asInput(GAME)));
  assert.equal(replies.length, 7);
});

test('each reply line is a message of its own, without its newline', async () => {
  const { replies } = await talk([], ['uci']);
  assert.deepEqual(replies, ['id name Ostrel', 'id author Vandrik', 'uciok']);
});

test('a message holding newlines is that many lines, and a carriage return at a line end is dropped', async () => {
  const messages = ['isready\nuci\r\n', 'position startpos moves e2e4\r\ngo wtime 1 btime 1', ''];
  const { replies } = await talk([], messages);
  assert.deepEqual(replies, native(asInput(messages)));
  assert.deepEqual(replies, ['readyok', 'id name Ostrel', 'id author Vandrik', 'uciok', 'bestmove b8c6']);
});

test('a message that is not a string is ignored', async () => {
  const { replies } = await talk([42, { line: 'isready' }], [null, new Uint8Array([105, 10]), 'isready']);
  assert.deepEqual(replies, ['readyok']);
});

test('quit ends the worker: it closes and answers nothing more', async () => {
  const { replies, closed } = await talk(['isready', 'quit now', 'isready'], ['uci']);
  assert.deepEqual(replies, ['readyok']);
  assert.equal(closed, true);
});

// The 9,999-byte cut counts UTF-8 bytes: with 'é' (two bytes) or a lone surrogate (U+FFFD, three)
// the last move word falls past the cut, where counted in characters it would not.
test('a string stands for its UTF-8 bytes, and the cut counts bytes', async () => {
  for (const filler of ['é'.repeat(4990), '\uD800'.repeat(3330)]) {
    const line = `position startpos moves e2e4 ${filler} e7e5`;
    assert.ok(line.length < 9999 && Buffer.byteLength(line, 'utf8') > 9999);
    const messages = [line, 'go wtime 1 btime 1'];
    const { replies } = await talk([], messages);
    assert.deepEqual(replies, native(asInput(messages)));
    assert.deepEqual(replies, native('position startpos moves e2e4\ngo wtime 1 btime 1\n'));
  }
});
