// The page in a real browser: Debian's chromium, headless, driven by puppeteer-core against the built
// site on the page's own server on 127.0.0.1. First the server's answers and a first visit (every
// file loaded, the bytes within the budget, the time to readyok, abort); then the shorter pages of
// page-checks.js (an engine fault, the clock while the engine loads, premove, takeback, the
// promotion chooser, review, layout, reload and offline); last a whole game played as a person
// plays it, by clicking squares (one move dragged, one made with the keyboard), with a promotion
// chosen in the page's chooser: every engine move must be legal, on the board and in the move list,
// the clocks must run, the result must be shown, and the copied PGN must hold the game.
//
// The person's moves come from Debian's stockfish, which wins against any clock the page gives
// Ostrel; it prefers pawn moves while it is clearly winning and has not promoted yet, so that every
// game reaches a promotion and then a mate. Options:
//   --root DIR        the site (default build/wasm/site)   --out DIR  screenshots (default build/browser-test)
//   --stand-in        use test/stand-in-worker.js instead of the engine (page work only)
//   --stockfish PATH  (default /usr/games/stockfish)       --chromium PATH (default /usr/bin/chromium)
import fs from "node:fs"
import http from "node:http"
import zlib from "node:zlib"
import path from "node:path"
import {fileURLToPath} from "node:url"
import puppeteer from "puppeteer-core"
import {Chess} from "chess.js"
import {serve, defaultRoot} from "../serve.js"
import {UciEngine} from "../../match/lib/uci.js"
import {clockWaitsForTheEngine, scriptedGames, quickGame} from "./page-checks.js"
import {check, newPage, sleep, clickMove, moveList, engineLog, boardPieces, waitForBoard, clocks, squareCenter} from "./page-helpers.js"

const here = path.dirname(fileURLToPath(import.meta.url))
const args = process.argv.slice(2)
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback)
const ROOT = path.resolve(option("--root", defaultRoot))
const OUT = path.resolve(option("--out", path.resolve(here, "../../build/browser-test")))
const STAND_IN = args.includes("--stand-in")
const STOCKFISH = option("--stockfish", "/usr/games/stockfish")
const CHROMIUM = option("--chromium", "/usr/bin/chromium")

const TIME_CONTROL = {minutes: "1", increment: "1"} // typed into the new-game dialog
const MAX_HUMAN_MOVES = 150
const WINNING_CP = 400
const SCREENSHOT_AT_MOVE = 12
const WAIT_MS = 30000
const FIRST_VISIT_BUDGET = 120000 // bytes, gzipped




async function main() {
    check(fs.existsSync(path.join(ROOT, "index.html")), `no site in ${ROOT}: build it with cmake --workflow --preset wasm`)
    check(fs.existsSync(CHROMIUM), `no browser at ${CHROMIUM}: apt-get install chromium`)
    check(fs.existsSync(STOCKFISH), `no stockfish at ${STOCKFISH}: apt-get install stockfish`)
    fs.mkdirSync(OUT, {recursive: true})

    const {server, url, sent} = await serve({root: ROOT, standIn: STAND_IN})
    const browser = await puppeteer.launch({
        executablePath: CHROMIUM,
        headless: true,
        args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--no-default-browser-check"]
    })
    const stockfish = new UciEngine("stockfish", STOCKFISH)
    const started = Date.now()
    try {
        const phase = (name) => console.log(`  ${name}: ${((Date.now() - started) / 1000).toFixed(1)} s`)
        await serverAnswers(url)
        const visit = await firstVisit(browser, url, sent)
        phase("server, first visit")
        await engineFaultIsShown(browser, url)
        await clockWaitsForTheEngine(browser, url)
        phase("engine fault, loading clock")
        await scriptedGames(browser, url, OUT)
        phase("premove, takeback, promotion chooser")
        const quick = await quickGame(browser, url, OUT)
        phase("quick game: review, layout, reload, offline")
        stockfish.start()
        await stockfish.handshake()
        stockfish.send("setoption name Threads value 1")
        stockfish.send("setoption name MultiPV value 8")
        await stockfish.ready()
        const game = await playWholeGame(browser, url, stockfish)
        console.log(`browser test passed in ${((Date.now() - started) / 1000).toFixed(1)} s: ` +
            `${game.plies} plies, ${game.result}, promotion ${game.promotion}; first visit ` +
            `${visit.requests} requests, ${visit.bytes} bytes sent compressed (${visit.encoding}); navigation to ` +
            `readyok ${visit.readyok} ms, to first bestmove ${visit.bestmove} ms (engine to move first, 1+0); ` +
            `a reload ${quick.reloadMs} ms to the game again; screenshots in ${OUT}`)
    } finally {
        stockfish.kill()
        await browser.close()
        server.close()
    }
}

// Each page in a browser context of its own: its own storage, cache and service worker, as a
// first visit has them.


// One raw request to the server (the path as written, not normalised as a browser would).
function request(url, rawPath, headers = {}) {
    return new Promise((resolve, reject) => {
        const {hostname, port} = new URL(url)
        http.get({hostname, port, path: rawPath, headers}, (response) => {
            const chunks = []
            response.on("data", (chunk) => chunks.push(chunk))
            response.on("end", () => resolve({status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks)}))
        }).on("error", reject)
    })
}

// The page's server: only files inside the site, compressed as the browser asks, the wasm type.
async function serverAnswers(url) {
    check(new URL(url).hostname === "127.0.0.1", `the server listens on ${url}`)
    const index = fs.readFileSync(path.join(ROOT, "index.html"))
    const cases = [
        // [path, accept-encoding, status, content type, encoding]
        ["/", "gzip, deflate, br", 200, "text/html; charset=utf-8", "br"],
        ["/index.html", "gzip", 200, "text/html; charset=utf-8", "gzip"],
        ["/?side=w", "br;q=0, gzip;q=0.5", 200, "text/html; charset=utf-8", "gzip"],
        ["/", "", 200, "text/html; charset=utf-8", undefined],
        ["/engine/ostrel-web.wasm", "br", 200, "application/wasm", "br"],
        ["/manifest.webmanifest", "identity", 200, "application/manifest+json", undefined],
        ["/../CMakeCache.txt", "", 404], ["/%2e%2e/CMakeCache.txt", "", 404], ["/engine/..%2f..%2fCMakeCache.txt", "", 404],
        ["/%2e%2e%5cCMakeCache.txt", "", 404], ["/..%00/x", "", 404], ["/%E0%A4%A", "", 404], ["/engine", "", 404],
        ["/no-such-file.js", "", 404]
    ]
    for (const [rawPath, accept, status, type, encoding] of cases) {
        const response = await request(url, rawPath, {"accept-encoding": accept})
        check(response.status === status, `${rawPath}: status ${response.status}, expected ${status}`)
        if (status !== 200) {
            continue
        }
        check(response.headers["content-type"] === type && response.headers["content-encoding"] === encoding,
            `${rawPath} (${accept}): ${response.headers["content-type"]}, ${response.headers["content-encoding"]}`)
        if (rawPath.startsWith("/?") || rawPath === "/" || rawPath === "/index.html") {
            const body = encoding === "br" ? zlib.brotliDecompressSync(response.body)
                : encoding === "gzip" ? zlib.gunzipSync(response.body) : response.body
            check(body.equals(index), `${rawPath}: the body is not index.html`)
        }
    }
    const {headers} = await request(url, "/app.js")
    check((await request(url, "/app.js", {"if-none-match": headers.etag})).status === 304, "no 304 for an unchanged file")
}

// A first visit, as the server counts it: every file of the site is loaded (none is dead weight)
// and the compressed bytes stay within the budget; the page's marks give the time from navigation
// to the engine's readyok and its first bestmove, with the engine to move first. The person, not
// having moved, can abort with one click.
async function firstVisit(browser, url, sent) {
    const page = await newPage(browser)
    sent.bytes = 0
    sent.paths.length = 0
    await page.goto(`${url}?side=b&time=1+0`)
    await page.waitForFunction(() => performance.getEntriesByName("ostrel-first-bestmove").length > 0, {timeout: WAIT_MS})
    const timings = await page.evaluate(() => ({
        readyok: Math.round(performance.getEntriesByName("ostrel-readyok")[0].startTime),
        bestmove: Math.round(performance.getEntriesByName("ostrel-first-bestmove")[0].startTime)
    }))
    await page.evaluate(() => navigator.serviceWorker.ready)
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: WAIT_MS})
    const siteFiles = listFiles(ROOT).map((file) => (file === "/index.html" ? "/" : file))
    const loaded = new Set(sent.paths)
    const unused = siteFiles.filter((file) => !loaded.has(file))
    if (!STAND_IN) {
        check(unused.length === 0, `site files never loaded on a first visit: ${unused.join(" ")}`)
        check(sent.bytes <= FIRST_VISIT_BUDGET, `a first visit sent ${sent.bytes} bytes, over ${FIRST_VISIT_BUDGET}`)
    }
    const bytes = sent.bytes
    const requests = sent.paths.length
    await gzipFigure(url, siteFiles) // printed beside the brotli figure the browser got

    await page.waitForFunction(() => document.querySelectorAll("#moves .san").length === 1, {timeout: WAIT_MS})
    check(await page.$eval("#resign", (button) => button.textContent === "Abort"), "no abort before the first move")
    await page.click("#resign")
    await page.waitForFunction(() => document.querySelector("#status").textContent === "Game aborted.")
    check(page.errors.length === 0, `page errors: ${page.errors.join("; ")}`)
    await page.closeAll()
    return {...timings, bytes, requests, encoding: "brotli; " + gzipFigure.text}
}

// The site's first visit in gzip -9 bytes (what the budget counts), file by file.
async function gzipFigure(url, files) {
    let total = 0
    for (const file of files) {
        const response = await fetch(new URL(file.slice(1), url), {headers: {"accept-encoding": "gzip"}})
        total += Number(response.headers.get("content-length"))
        await response.arrayBuffer()
    }
    gzipFigure.text = `gzip ${total} bytes`
    if (!STAND_IN) {
        check(total <= FIRST_VISIT_BUDGET, `the site is ${total} bytes gzipped, over ${FIRST_VISIT_BUDGET}`)
    }
}

function listFiles(root, dir = root) {
    return fs.readdirSync(dir, {withFileTypes: true}).flatMap((entry) => entry.isDirectory()
        ? listFiles(root, path.join(dir, entry.name))
        : ["/" + path.relative(root, path.join(dir, entry.name)).split(path.sep).join("/")])
}

// A worker that answers a move chess.js rejects: the page must say so and leave the game as it was.
async function engineFaultIsShown(browser, url) {
    const page = await newPage(browser)
    await page.setRequestInterception(true)
    page.on("request", (request) => {
        if (request.url().endsWith("/engine/engine-worker.js")) {
            request.respond({
                contentType: "text/javascript",
                body: `onmessage = (e) => {
                    if (e.data === "uci") postMessage("uciok")
                    if (e.data === "isready") postMessage("readyok")
                    if (e.data.startsWith("go")) postMessage("bestmove e7e4")
                }`
            })
        } else {
            request.continue()
        }
    })
    await page.goto(`${url}?side=w&time=5+3`)
    await page.waitForSelector("#board .pieces g[data-square]")
    await clickMove(page, "e2", "e4")
    await page.waitForFunction(() => document.querySelector("#status").classList.contains("fault"), {timeout: WAIT_MS})
    const status = await page.$eval("#status", (element) => element.textContent)
    check(/Engine fault/.test(status) && status.includes("e7e4"), `engine fault not shown: "${status}"`)
    const sans = await moveList(page)
    check(sans.join(" ") === "e4", `a faulty engine move reached the move list: ${sans.join(" ")}`)
    await sleep(400)
    const board = await boardPieces(page)
    check(board.e7 === "bp" && !board.e4?.startsWith("b"), "a faulty engine move reached the board")
    await page.closeAll()
}

async function playWholeGame(browser, url, stockfish) {
    const page = await newPage(browser)
    await page.allowClipboard(url)
    await page.goto(url)

    // The new-game dialog, as a person fills it in.
    await page.waitForSelector("#setup[open]")
    await page.click("label:has(input[name=side][value=w])")
    await typeInto(page, "#minutes", TIME_CONTROL.minutes)
    await typeInto(page, "#increment", TIME_CONTROL.increment)
    await page.click("#setup-play")
    await page.waitForFunction(() => !document.querySelector("#setup").open)
    const baseMs = Number(TIME_CONTROL.minutes) * 60000
    const incrementMs = Number(TIME_CONTROL.increment) * 1000

    const chess = new Chess()
    let promotion = null
    let clockSeenRunning = false
    for (let humanMove = 1; humanMove <= MAX_HUMAN_MOVES; humanMove++) {
        const choice = await chooseMove(stockfish, chess, promotion !== null)
        const from = choice.slice(0, 2)
        const to = choice.slice(2, 4)

        if (humanMove === 3) {
            // The person's clock runs while the person thinks, the engine's does not.
            const before = await clocks(page)
            await sleep(1300)
            const after = await clocks(page)
            check(before.bottom - after.bottom >= 1000 && before.bottom - after.bottom < 5000,
                `the player's clock went from ${before.bottom} to ${after.bottom} ms in 1.3 s`)
            check(after.top === before.top, "the engine's clock ran on the player's turn")
            check(await page.$eval("#player-bottom", (bar) => bar.classList.contains("running")), "no running clock shown")
            clockSeenRunning = true
        }
        if (humanMove === 5) {
            // Flipping the board turns the bars with it; the moves are still made by clicking squares.
            await page.click("#flip")
            await page.waitForFunction(() => document.querySelector("#player-bottom .name").textContent === "Ostrel")
        }
        if (humanMove === 7) {
            await page.click("#flip")
            await page.waitForFunction(() => document.querySelector("#player-bottom .name").textContent === "You")
        }

        if (humanMove === 1) {
            await dragMove(page, from, to)
        } else if (humanMove === 2 && choice.length === 4) {
            await keyboardMove(page, from, to)
        } else {
            await clickMove(page, from, to)
        }
        if (choice.length === 5) {
            const piece = `w${choice[4]}`
            await page.waitForSelector(`.promotion button[data-piece="${piece}"]`, {timeout: WAIT_MS})
            await sleep(150) // the chooser fades in
            await (await page.$("main.game")).screenshot({path: path.join(OUT, "promotion.png")})
            await page.click(`.promotion button[data-piece="${piece}"]`)
            promotion = choice
        }
        chess.move({from, to, promotion: choice[4]})
        await waitForPly(page, chess.history().length, chess)

        if (chess.isGameOver()) {
            break
        }
        // The engine's reply: legal, the bestmove it wrote, in the move list and on the board.
        await waitForPly(page, chess.history().length + 1, null)
        const sans = await moveList(page)
        const engineSan = sans[chess.history().length]
        const played = chess.move(engineSan) // throws on an illegal move
        const bestmoves = (await engineLog(page)).filter((line) => line.startsWith("< bestmove"))
        const word = bestmoves[bestmoves.length - 1]?.split(" ")[2]
        check(word === played.lan, `the engine wrote "bestmove ${word}" but the page played ${played.lan} (${engineSan})`)
        await waitForBoard(page, chess)
        const goLines = (await engineLog(page)).filter((line) => line.startsWith("> go "))
        checkClockWords(goLines[goLines.length - 1], chess.history().length / 2, baseMs, incrementMs)

        if (humanMove === SCREENSHOT_AT_MOVE) {
            await (await page.$("main.game")).screenshot({path: path.join(OUT, "midgame.png")})
        }
        if (chess.isGameOver()) {
            break
        }
    }
    check(clockSeenRunning, "the game ended before the clock was checked")
    check(chess.isGameOver(), `no result after ${MAX_HUMAN_MOVES} moves: ${chess.history().join(" ")}`)
    check(promotion !== null, `the game ended before a promotion: ${chess.history().join(" ")}`)
    const {score, words} = expectedResult(chess)

    // The result, in the status and at the end of the move list.
    await page.waitForFunction(() => document.querySelector("#status").classList.contains("over"), {timeout: WAIT_MS})
    const status = await page.$eval("#status", (element) => element.textContent)
    check(words.test(status), `the result shown is "${status}", expected ${words}`)
    const resultRow = await page.$eval("#moves .result-row", (element) => element.textContent)
    check(resultRow === score.replaceAll("1/2", "½"), `the move list ends with "${resultRow}", expected ${score}`)
    check(await page.$eval("#resign", (button) => button.disabled), "resign still possible after the end")

    // The copied PGN holds the same moves, players and result.
    await page.click("#copy-pgn")
    await page.waitForSelector("#toast:not([hidden])")
    const pgn = await page.evaluate(() => navigator.clipboard.readText())
    const copied = new Chess()
    copied.loadPgn(pgn)
    check(copied.history().join(" ") === chess.history().join(" "), `the PGN's moves differ:\n${pgn}`)
    const headers = copied.getHeaders()
    check(headers.White === "You" && headers.Black === "Ostrel" && headers.Result === score &&
        headers.TimeControl === `${baseMs / 1000}+${incrementMs / 1000}`, `the PGN's headers are wrong:\n${pgn}`)
    check(pgn.trim().endsWith(score), `the PGN's movetext does not end with ${score}`)
    fs.writeFileSync(path.join(OUT, "game.pgn"), pgn)

    await page.screenshot({path: path.join(OUT, "end.png")})
    // A phone-sized window (changing isMobile would reload the page, so only the size changes).
    await page.setViewport({width: 390, height: 844, deviceScaleFactor: 2})
    await sleep(500)
    await page.screenshot({path: path.join(OUT, "end-phone.png"), fullPage: true})
    check(page.errors.length === 0, `page errors: ${page.errors.join("; ")}`)
    await page.closeAll()
    return {plies: chess.history().length, result: status, promotion}
}

// Stockfish's best move, unless it is clearly winning and has not promoted yet. Then, among its best
// lines that keep the win and do not end the game at once: a promotion, or else its best pawn move
// (the furthest pawn on a tie), or else its best other move; so every game reaches a promotion first.
async function chooseMove(stockfish, chess, promoted) {
    const moves = chess.history({verbose: true}).map((move) => move.lan)
    const position = moves.length ? `position startpos moves ${moves.join(" ")}` : "position startpos"
    const {move, seen} = await thinkWithLines(stockfish, position, "go depth 10")
    if (promoted) {
        return move
    }
    const lines = new Map()
    for (const line of seen) {
        const found = /\bmultipv (\d+) score (cp|mate) (-?\d+).* pv (\S+)/.exec(line)
        if (found) {
            const score = found[2] === "mate" ? (Number(found[3]) > 0 ? 100000 : -100000) : Number(found[3])
            lines.set(found[1], {score, move: found[4]})
        }
    }
    const legal = new Map(chess.moves({verbose: true}).map((candidate) => [candidate.lan, candidate]))
    const endsGame = (word) => {
        const after = new Chess(chess.fen())
        after.move(legal.get(word))
        return after.isGameOver()
    }
    const winning = [...lines.values()].filter((line) => line.score >= WINNING_CP && legal.has(line.move))
    const promotion = winning.find((line) => line.move.length === 5)
    if (promotion) {
        return promotion.move
    }
    const open = winning.filter((line) => !endsGame(line.move)).sort((a, b) => b.score - a.score)
    const pawnMoves = open.filter((line) => legal.get(line.move).piece === "p")
    pawnMoves.sort((a, b) => b.score - a.score || advance(b.move) - advance(a.move))
    return pawnMoves[0]?.move ?? open[0]?.move ?? move
}

function advance(word) {
    return Number(word[3])
}

async function thinkWithLines(engine, position, go) {
    engine.send(position)
    engine.send(go)
    const {line, seen} = await engine.readUntil((text) => text.startsWith("bestmove"), [], WAIT_MS, '"bestmove"')
    return {move: line.split(" ")[1], seen}
}

function expectedResult(chess) {
    if (chess.isCheckmate()) {
        return {score: chess.turn() === "w" ? "0-1" : "1-0", words: /^Checkmate\. (White|Black) wins\.$/}
    }
    if (chess.isStalemate()) {
        return {score: "1/2-1/2", words: /^Stalemate/}
    }
    if (chess.isInsufficientMaterial()) {
        return {score: "1/2-1/2", words: /cannot mate/}
    }
    if (chess.isThreefoldRepetition()) {
        return {score: "1/2-1/2", words: /repetition/}
    }
    return {score: "1/2-1/2", words: /Fifty moves/}
}

// The clock words the engine was given are real remaining times: never above what the clock could
// hold after that many moves, and the side to move (the engine, Black) has spent some of it.
function checkClockWords(goLine, completedMoves, baseMs, incrementMs) {
    const words = goLine.split(" ")
    const value = (name) => Number(words[words.indexOf(name) + 1])
    const most = baseMs + Math.ceil(completedMoves) * incrementMs
    check(value("wtime") <= most && value("btime") <= most && value("wtime") > 0 && value("btime") > 0,
        `clock words out of range: ${goLine}`)
    check(value("winc") === incrementMs && value("binc") === incrementMs, `increments not sent: ${goLine}`)
}

// ---- The page, as a person sees and touches it ----





async function dragMove(page, from, to) {
    const a = await squareCenter(page, from)
    const b = await squareCenter(page, to)
    await page.mouse.move(a.x, a.y)
    await page.mouse.down()
    await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, {steps: 5})
    await page.mouse.move(b.x, b.y, {steps: 5})
    await page.mouse.up()
}

// With the keyboard: the board takes the focus, the arrow keys walk a cursor, Enter picks a square.
async function keyboardMove(page, from, to) {
    await page.evaluate(() => document.activeElement?.blur())
    for (let presses = 0; !(await page.evaluate(() => document.activeElement?.matches("#board svg"))); presses++) {
        check(presses < 10, "the board cannot be reached with the Tab key")
        await page.keyboard.press("Tab")
    }
    const walk = async (square) => {
        for (let i = 0; i < 7; i++) {
            await page.keyboard.press("ArrowLeft")
            await page.keyboard.press("ArrowDown")
        }
        for (let i = 0; i < square.charCodeAt(0) - 97; i++) {
            await page.keyboard.press("ArrowRight")
        }
        for (let i = 1; i < Number(square[1]); i++) {
            await page.keyboard.press("ArrowUp")
        }
        await page.keyboard.press("Enter")
    }
    await walk(from)
    await page.waitForSelector("#board .marker-dot, #board .marker-bevel", {timeout: 5000})
    await walk(to)
}

async function typeInto(page, selector, text) {
    await page.click(selector, {clickCount: 3})
    await page.keyboard.press("Backspace")
    await page.type(selector, text)
}





// Waits until the move list holds `plies` moves (or the game is over); with `chess`, they must be its moves.
async function waitForPly(page, plies, chess) {
    await page.waitForFunction((n) => document.querySelectorAll("#moves .san").length >= n ||
        document.querySelector("#status").classList.contains("over") ||
        document.querySelector("#status").classList.contains("fault"), {timeout: WAIT_MS}, plies)
    const fault = await page.$eval("#status", (element) => element.classList.contains("fault") ? element.textContent : "")
    check(!fault, `the page reports: ${fault}`)
    if (chess) {
        const sans = await moveList(page)
        check(sans.join(" ") === chess.history().join(" "),
            `the move list is "${sans.join(" ")}", expected "${chess.history().join(" ")}"`)
    }
}



// The board settles (animations end) on exactly the game's position.






main().catch((error) => {
    console.error(`browser test failed: ${error.stack || error}`)
    process.exit(1)
})
