// A Web Worker's global scope in node, enough for the site's engine worker: the site folder is served
// from a made-up origin to importScripts and fetch, messages go both ways as in a browser, and
// close() ends the worker. The scripts run as shipped; only the host around them is stood in for.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import vm from 'node:vm';

const ORIGIN = 'http://127.0.0.1:8000/';

// A worker running `site/<script>`; `onReply` gets each message it posts, `onError` what it throws.
// `loaded` settles once the worker's WebAssembly module is instantiated and the tasks that this
// started have run.
export function startWorker(site, script, { onReply, onError = (error) => { throw error; } }) {
  const fileOf = (url) => join(site, new URL(url, scope.location.href).pathname);
  const worker = { closed: false };
  let loaded;
  worker.loaded = new Promise((resolve) => { loaded = () => setImmediate(resolve); });
  const webAssembly = Object.create(WebAssembly, {
    instantiate: { value: (...args) => WebAssembly.instantiate(...args).finally(loaded) },
    instantiateStreaming: { value: (...args) => WebAssembly.instantiateStreaming(...args).finally(loaded) },
  });
  const scope = {
    location: { href: ORIGIN + script },
    postMessage: (data) => { if (!worker.closed) onReply(structuredClone(data)); },
    close: () => { worker.closed = true; },
    importScripts: (...urls) => {
      for (const url of urls) vm.runInContext(readFileSync(fileOf(url), 'utf8'), context, { filename: fileOf(url) });
    },
    fetch: async (url) => new Response(readFileSync(fileOf(url)), { headers: { 'Content-Type': 'application/wasm' } }),
    setTimeout: (callback, delay, ...args) => setTimeout(() => {
      try {
        callback(...args);
      } catch (error) {
        onError(error);
      }
    }, delay),
    TextEncoder,
    TextDecoder,
    WebAssembly: webAssembly,
    Response,
    console,
  };
  scope.self = scope;
  const context = vm.createContext(scope);
  vm.runInContext(readFileSync(join(site, script), 'utf8'), context, { filename: join(site, script) });
  // What a page's postMessage does: the worker gets a copy, in a task of its own. The promise
  // settles once the worker's handler has returned.
  worker.post = (data) => {
    const copy = structuredClone(data);
    return new Promise((resolve) => setImmediate(() => {
      if (!worker.closed && scope.onmessage) scope.onmessage({ data: copy });
      resolve();
    }));
  };
  worker.scope = scope;
  return worker;
}
