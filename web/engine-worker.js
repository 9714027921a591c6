// SPDX-License-Identifier: MIT
// engine-worker.js: the Ostrel engine in a Web Worker, one UCI line in per message, one reply line
// out per message.
//
// The protocol between the page and this worker:
//
//   const engine = new Worker('engine/engine-worker.js');  // a classic worker: no {type: 'module'}
//   engine.onmessage = (event) => show(event.data);        // 'uciok', 'readyok', 'bestmove e7e5', ...
//   engine.postMessage('position startpos moves e2e4');
//   engine.postMessage('go wtime 60000 btime 60000');
//
// - In: each message is one UCI line, a string without its newline. Its bytes are the string's
//   UTF-8 encoding (what TextEncoder gives; a lone surrogate becomes U+FFFD). The engine handles
//   them exactly as the console program `ostrel` handles the same bytes followed by a newline: the
//   first 9,999 bytes of a line count and the rest is lost, a carriage return at the end is dropped,
//   and a string holding '\n' is read as that many lines. A message that is not a string is ignored.
// - Out: each reply line is a message of its own, a string without its newline, in the order
//   `ostrel` writes them: 'id name Ostrel', 'id author Vandrik', 'uciok' for 'uci'; 'readyok';
//   one 'bestmove ...' for each go line. Lines that `ostrel` does not answer get no message.
// - Lines posted before the engine has loaded are queued and handled in order once it has.
// - One line at a time: a go line's search runs to its end before the next line is read, so a
//   'stop' posted meanwhile is read after the 'bestmove' (and ignored), as in the console program.
// - 'quit' (any line beginning with 'q') ends the engine: the worker closes itself and handles
//   nothing more. A fresh game needs no new worker ('ucinewgame' and 'position' suffice).
// - If the engine cannot be loaded, the worker throws, which the page sees as an 'error' event.
'use strict';

// In a browser the module's bytes are asked for at once, beside the glue code, and compiled while
// they arrive (streaming compilation); elsewhere (node, in the tests) the glue loads them itself.
const streaming = typeof WebAssembly.instantiateStreaming === 'function' &&
  /^https?:$/.test((self.location && self.location.protocol) || '');
const moduleBytes = streaming ? fetch('ostrel-web.wasm') : null;

importScripts('ostrel-web.js');

const encoder = new TextEncoder();
const waiting = []; // messages that came before the engine was ready
let engine = null; // the loaded module
let ended = false;

// Hands one line's bytes to the engine and posts its replies; the engine keeps the first bytes
// that fit its line buffer and is told the full length, as its own reading would do.
function handleLine(bytes) {
  const capacity = engine._OstrelLineCapacity();
  engine.HEAPU8.set(bytes.length > capacity ? bytes.subarray(0, capacity) : bytes, engine._OstrelLineBuffer());
  const length = engine._OstrelHandleLine(bytes.length);
  if (length < 0) {
    ended = true;
    self.close();
    return;
  }
  const replies = engine._OstrelReplies();
  let line = '';
  for (let i = 0; i < length; ++i) {
    const byte = engine.HEAPU8[replies + i];
    if (byte === 10) {
      self.postMessage(line);
      line = '';
    } else {
      line += String.fromCharCode(byte); // replies are ASCII
    }
  }
}

// One message: its UTF-8 bytes, split into lines at each newline.
function handleMessage(text) {
  const bytes = encoder.encode(text);
  let start = 0;
  while (!ended) {
    const newline = bytes.indexOf(10, start);
    const end = newline < 0 ? bytes.length : newline;
    handleLine(bytes.subarray(start, end));
    if (newline < 0) return;
    start = newline + 1;
  }
}

self.onmessage = (event) => {
  if (typeof event.data !== 'string' || ended) return;
  if (engine) {
    handleMessage(event.data);
  } else {
    waiting.push(event.data);
  }
};

const loading = streaming ? {
  instantiateWasm(imports, receive) {
    WebAssembly.instantiateStreaming(moduleBytes, imports).then(
      (result) => receive(result.instance, result.module),
      (error) => setTimeout(() => { throw error; }));
    return {};
  },
} : {};

OstrelWeb(loading).then((module) => {
  engine = module;
  for (const text of waiting.splice(0)) handleMessage(text);
}, (error) => {
  setTimeout(() => { throw error; }); // out of the promise, so that the page gets an 'error' event
});
