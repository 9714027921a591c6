// The page's own static server: serves the built site on 127.0.0.1 (another address only when
// asked), compressed with brotli or gzip where the browser accepts it, with the wasm MIME type
// that streaming compilation needs, and never a file outside the site.
//   npm run serve -- [--root DIR] [--port 8000] [--host 127.0.0.1]      (in web/; root build/wasm/site)
// The browser test starts it in-process; its stand-in mode serves test/stand-in-worker.js as the
// engine worker (page work without the engine build).
import http from "node:http"
import fs from "node:fs/promises"
import path from "node:path"
import zlib from "node:zlib"
import crypto from "node:crypto"
import {promisify} from "node:util"
import {fileURLToPath} from "node:url"

const here = path.dirname(fileURLToPath(import.meta.url))
export const defaultRoot = path.resolve(here, "../build/wasm/site")

const TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".svg": "image/svg+xml",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json"
}
const COMPRESSED = new Set([".html", ".js", ".css", ".svg", ".wasm", ".webmanifest", ".json"])
const brotli = promisify(zlib.brotliCompress)
const gzip = promisify(zlib.gzip)

// The file a request's path names inside root, or null for one outside it or not a plain path.
export function resolveInside(root, urlPath) {
    let file
    try {
        file = decodeURIComponent(urlPath)
    } catch {
        return null
    }
    if (file.includes("\0") || file.includes("\\") || !file.startsWith("/")) {
        return null
    }
    if (file.endsWith("/")) {
        file += "index.html"
    }
    const resolved = path.resolve(root, "." + path.posix.normalize(file))
    return resolved.startsWith(root + path.sep) ? resolved : null
}

// Which encoding to send for an Accept-Encoding header: brotli first, then gzip, else none.
export function chooseEncoding(accept = "") {
    const offered = new Map()
    for (const part of accept.toLowerCase().split(",")) {
        const [name, ...parameters] = part.trim().split(";")
        const q = parameters.map((p) => /^\s*q=([\d.]+)\s*$/.exec(p)).find(Boolean)
        offered.set(name.trim(), q ? Number(q[1]) : 1)
    }
    const accepts = (name) => (offered.get(name) ?? offered.get("*") ?? 0) > 0
    return accepts("br") ? "br" : accepts("gzip") ? "gzip" : null
}

// Starts the server; resolves with {server, url, sent}, where sent counts the body bytes sent.
export function serve({root = defaultRoot, port = 0, host = "127.0.0.1", standIn = false} = {}) {
    root = path.resolve(root)
    const cache = new Map() // file -> {mtime, etag, identity, br, gzip}
    const counter = {bytes: 0, paths: []}
    const special = standIn ? {
        "/engine/engine-worker.js": path.join(here, "test/stand-in-worker.js"),
        "/stand-in/chess.js": path.join(here, "node_modules/chess.js/dist/esm/chess.js")
    } : {}

    async function load(file) {
        const stat = await fs.stat(file)
        if (!stat.isFile()) {
            throw new Error("not a file")
        }
        const known = cache.get(file)
        if (known && known.mtime === stat.mtimeMs) {
            return known
        }
        const identity = await fs.readFile(file)
        const entry = {mtime: stat.mtimeMs, identity, etag: `"${crypto.createHash("sha1").update(identity).digest("hex").slice(0, 20)}"`}
        if (COMPRESSED.has(path.extname(file))) {
            entry.br = await brotli(identity, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11}})
            entry.gzip = await gzip(identity, {level: 9})
        }
        cache.set(file, entry)
        return entry
    }

    const server = http.createServer(async (request, response) => {
        const url = new URL(request.url, "http://site")
        const file = special[url.pathname] ?? resolveInside(root, url.pathname)
        if (!file || !["GET", "HEAD"].includes(request.method)) {
            response.writeHead(file ? 405 : 404, {"content-type": "text/plain; charset=utf-8"})
            response.end(file ? "method not allowed\n" : "not found\n")
            return
        }
        let entry
        try {
            entry = await load(file)
        } catch {
            response.writeHead(404, {"content-type": "text/plain; charset=utf-8"})
            response.end("not found\n")
            return
        }
        const headers = {
            "content-type": TYPES[path.extname(file)] ?? "application/octet-stream",
            // Always asked again, answered 304 while unchanged: the service worker keeps the site offline.
            "cache-control": "no-cache",
            "etag": entry.etag,
            "vary": "accept-encoding",
            "x-content-type-options": "nosniff"
        }
        if (request.headers["if-none-match"] === entry.etag) {
            counter.paths.push(url.pathname)
            response.writeHead(304, headers)
            response.end()
            return
        }
        const encoding = entry.br ? chooseEncoding(request.headers["accept-encoding"]) : null
        const body = encoding ? entry[encoding] : entry.identity
        if (encoding) {
            headers["content-encoding"] = encoding
        }
        headers["content-length"] = body.length
        response.writeHead(200, headers)
        if (request.method === "GET") {
            counter.bytes += body.length
            counter.paths.push(url.pathname)
            response.end(body)
        } else {
            response.end()
        }
    })
    // Every file is read and compressed before the first request, so none waits for brotli.
    const warm = async (dir) => {
        for (const entry of await fs.readdir(dir, {withFileTypes: true}).catch(() => [])) {
            const full = path.join(dir, entry.name)
            await (entry.isDirectory() ? warm(full) : load(full).catch(() => {}))
        }
    }
    return warm(root).then(() => new Promise((resolve, reject) => {
        server.once("error", reject)
        server.listen(port, host, () => {
            const address = server.address()
            const shown = address.family === "IPv6" ? `[${address.address}]` : address.address
            resolve({server, url: `http://${shown}:${address.port}/`, sent: counter})
        })
    }))
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const args = process.argv.slice(2)
    const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback)
    const root = path.resolve(option("--root", defaultRoot))
    try {
        await fs.access(path.join(root, "index.html"))
    } catch {
        console.error(`no site in ${root}: build it with cmake --workflow --preset wasm`)
        process.exit(1)
    }
    const {url} = await serve({root, port: Number(option("--port", 8000)), host: option("--host", "127.0.0.1"),
        standIn: args.includes("--stand-in")})
    console.log(`serving ${root} on ${url}`)
}
