// Assembles the site: a static folder any web server can serve, holding only files the page loads.
//   node web/build-site.mjs OUT ENGINE_DIR
// The page's modules and the board and rules libraries (web/node_modules, as the lock file pins
// them) become one minified app.js, the styles one app.css; the board's piece sprite goes to
// assets/, the engine (its worker, the browser module and its wasm from ENGINE_DIR) to
// engine/. Last the service worker is written with the list of every other file and a version
// taken from their contents. The folder is made afresh each time, so nothing stale survives in it.
import fs from "node:fs"
import path from "node:path"
import crypto from "node:crypto"
import {fileURLToPath} from "node:url"
import * as esbuild from "esbuild"

const here = path.dirname(fileURLToPath(import.meta.url))
const [out, engineDir] = process.argv.slice(2).map((argument) => path.resolve(argument))
if (!out || !engineDir) {
    console.error("usage: node web/build-site.mjs OUT ENGINE_DIR")
    process.exit(2)
}
const src = path.join(here, "src")
const modules = path.join(here, "node_modules")
const licence = (file) => fs.readFileSync(path.join(modules, file), "utf8").trim()

fs.rmSync(out, {recursive: true, force: true})
fs.mkdirSync(path.join(out, "engine"), {recursive: true})

// The libraries' licences travel inside the bundle that holds their code.
const banner = [
    "/*! Play Ostrel (MIT). It bundles:",
    " * cm-chessboard 8.15.1 (its code, and its piece set from Wikimedia Commons, CC BY-SA 3.0):",
    licence("cm-chessboard/LICENSE").split("\n").map((line) => ` * ${line}`.trimEnd()).join("\n"),
    " * chess.js 1.4.0:",
    licence("chess.js/LICENSE").split("\n").map((line) => ` * ${line}`.trimEnd()).join("\n"),
    " */"
].join("\n")
await esbuild.build({
    entryPoints: [path.join(src, "main.js")], bundle: true, minify: true, format: "esm", target: "es2020",
    outfile: path.join(out, "app.js"), banner: {js: banner}, legalComments: "none", logLevel: "warning"
})
await esbuild.build({
    entryPoints: [path.join(src, "style.css")], bundle: true, minify: true, outfile: path.join(out, "app.css"),
    logLevel: "warning"
})
await esbuild.build({
    entryPoints: [path.join(here, "engine-worker.js")], minify: true, outfile: path.join(out, "engine/engine-worker.js"),
    logLevel: "warning"
})

const copy = (from, to) => {
    fs.mkdirSync(path.dirname(path.join(out, to)), {recursive: true})
    fs.copyFileSync(from, path.join(out, to))
}
// The page without its layout whitespace.
fs.writeFileSync(path.join(out, "index.html"), fs.readFileSync(path.join(src, "index.html"), "utf8").replace(/\n\s*/g, "\n"))
for (const file of ["manifest.webmanifest", "icon.svg"]) {
    copy(path.join(src, file), file)
}
const board = path.join(modules, "cm-chessboard/assets")
// The piece sprite written small: coordinates to a tenth of a square's fortieth, no shape names,
// no layout whitespace; its licence comment stays.
const pieces = fs.readFileSync(path.join(board, "pieces/standard.svg"), "utf8")
    .replace(/<title>[^]*?<\/title>|<desc>[^]*?<\/desc>|\s+id="(Shape|Group|Path)"/g, "")
    .replace(/-?\d+\.\d+(e-?\d+)?/g, (number) => String(Math.round(Number(number) * 10) / 10))
    .replace(/>\s+</g, "><").replace(/\s*\n\s*/g, " ")
fs.mkdirSync(path.join(out, "assets/pieces"), {recursive: true})
fs.writeFileSync(path.join(out, "assets/pieces/standard.svg"), pieces)
// The engine's glue minified once more (emscripten leaves its own names and spaces).
copy(path.join(engineDir, "ostrel-web.wasm"), "engine/ostrel-web.wasm")
const glue = await esbuild.transform(fs.readFileSync(path.join(engineDir, "ostrel-web.js"), "utf8"), {minify: true})
fs.writeFileSync(path.join(out, "engine/ostrel-web.js"), glue.code)

// The service worker keeps every file; the page's own address stands for index.html.
const files = []
const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, {withFileTypes: true})) {
        const full = path.join(dir, entry.name)
        entry.isDirectory() ? walk(full) : files.push(path.relative(out, full).split(path.sep).join("/"))
    }
}
walk(out)
files.sort()
const hash = crypto.createHash("sha256")
for (const file of files) {
    hash.update(file).update(fs.readFileSync(path.join(out, file)))
}
const cached = files.map((file) => (file === "index.html" ? "./" : file))
const worker = fs.readFileSync(path.join(src, "sw.js"), "utf8")
    .replace('"__VERSION__"', JSON.stringify(hash.digest("hex").slice(0, 16)))
    .replace("__FILES__", JSON.stringify(cached))
const minified = await esbuild.transform(worker, {minify: true})
fs.writeFileSync(path.join(out, "sw.js"), minified.code)
