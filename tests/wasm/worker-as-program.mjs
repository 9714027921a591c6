// The site's engine, run in node as if it were the console program, so that a test can feed it the
// same input as `ostrel` and compare the bytes:
//
//   node tests/wasm/worker-as-program.mjs SITE worker   # through engine/engine-worker.js, as a page uses it
//   node tests/wasm/worker-as-program.mjs SITE entry    # the browser module's per-line entry alone
//
// Standard input is cut into lines as the console loop cuts it (at each newline; an unfinished last
// line counts). In `worker` mode each line becomes one message, a string; half of them are posted
// before the engine has loaded (they wait in the worker's queue) and the rest after. A string is
// UTF-8 to the worker, so a line whose bytes are not UTF-8 cannot be sent: the run then writes
// nothing and exits with status 3. In `entry` mode each line's bytes go to the module unchanged.
// Every reply is written to standard output with a newline.
import { readFileSync, writeSync } from 'node:fs';
import { startWorker } from './worker-host.mjs';

const NOT_UTF8_STATUS = 3;

const [site, mode] = process.argv.slice(2);
const input = readFileSync(0);
const lines = [];
for (let start = 0; start < input.length;) {
  const newline = input.indexOf(10, start);
  const end = newline < 0 ? input.length : newline;
  lines.push(input.subarray(start, end));
  start = end + 1;
}
const write = (reply) => writeSync(1, reply + '\n');

if (mode === 'worker') {
  const decoder = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
  let texts;
  try {
    texts = lines.map((bytes) => decoder.decode(bytes));
  } catch {
    process.exit(NOT_UTF8_STATUS);
  }
  const worker = startWorker(site, 'engine/engine-worker.js', { onReply: write });
  const early = Math.ceil(texts.length / 2);
  texts.slice(0, early).forEach((text) => worker.post(text));
  await worker.loaded;
  texts.slice(early).forEach((text) => worker.post(text));
} else if (mode === 'entry') {
  const host = startWorker(site, 'engine/ostrel-web.js', { onReply: write });
  const engine = await host.scope.OstrelWeb();
  const capacity = engine._OstrelLineCapacity();
  for (const bytes of lines) {
    engine.HEAPU8.set(bytes.subarray(0, capacity), engine._OstrelLineBuffer());
    const length = engine._OstrelHandleLine(bytes.length);
    if (length < 0) break;
    const at = engine._OstrelReplies();
    writeSync(1, engine.HEAPU8.subarray(at, at + length));
  }
} else {
  console.error('usage: node worker-as-program.mjs SITE worker|entry');
  process.exit(2);
}
