// A small static server for the built site on 127.0.0.1, for the browser test and for trying the page.
//   node web/test/serve.js [--root build/wasm/site] [--port 8080] [--stand-in]
// --stand-in serves test/stand-in-worker.js as the engine worker (page work without the engine build).
import http from "node:http"
import fs from "node:fs/promises"
import path from "node:path"
import {fileURLToPath} from "node:url"

const here = path.dirname(fileURLToPath(import.meta.url))
export const defaultRoot = path.resolve(here, "../../build/wasm/site")

const TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".svg": "image/svg+xml",
    ".wasm": "application/wasm",
    ".png": "image/png",
    ".json": "application/json",
    ".map": "application/json",
    ".txt": "text/plain; charset=utf-8"
}

// Starts the server on a free port (or the given one); resolves with {server, url}.
export function serve({root = defaultRoot, port = 0, standIn = false} = {}) {
    const server = http.createServer(async (request, response) => {
        try {
            let file = decodeURIComponent(new URL(request.url, "http://x").pathname)
            if (file.endsWith("/")) {
                file += "index.html"
            }
            const resolved = standIn && file === "/engine/engine-worker.js"
                ? path.join(here, "stand-in-worker.js")
                : path.join(root, path.normalize(file))
            if (!resolved.startsWith(root) && !resolved.startsWith(here)) {
                throw new Error("outside the site")
            }
            const body = await fs.readFile(resolved)
            response.writeHead(200, {
                "content-type": TYPES[path.extname(resolved)] ?? "application/octet-stream",
                "cache-control": "no-store"
            })
            response.end(body)
        } catch {
            response.writeHead(404, {"content-type": "text/plain"})
            response.end("not found\n")
        }
    })
    return new Promise((resolve) => {
        server.listen(port, "127.0.0.1", () => {
            resolve({server, url: `http://127.0.0.1:${server.address().port}/`})
        })
    })
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const args = process.argv.slice(2)
    const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback)
    const {url} = await serve({
        root: path.resolve(option("--root", defaultRoot)),
        port: Number(option("--port", 8080)),
        standIn: args.includes("--stand-in")
    })
    console.log(`serving on ${url}`)
}
