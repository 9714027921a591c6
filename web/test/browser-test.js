// The page in a real browser: Debian's chromium, headless, driven by puppeteer-core against the built
// site on a server of our own on 127.0.0.1. A whole game is played as a person plays it, by clicking
// squares (one move dragged, one made with the keyboard), with a promotion chosen in the board's
// dialog; every engine move must be legal, on the board and in the move list, the clocks must run,
// the result must be shown, and the copied PGN must hold the game. Two short page loads check resigning, and that a move chess.js
// rejects is shown as an engine fault and never played.
//
// The person's moves come from Debian's stockfish, which wins against any clock the page gives
// Ostrel; it prefers pawn moves while it is clearly winning and has not promoted yet, so that every
// game reaches a promotion and then a mate. Options:
//   --root DIR        the site (default build/wasm/site)   --out DIR  screenshots (default build/browser-test)
//   --stand-in        use test/stand-in-worker.js instead of the engine (page work only)
//   --stockfish PATH  (default /usr/games/stockfish)       --chromium PATH (default /usr/bin/chromium)
import fs from "node:fs"
import path from "node:path"
import {fileURLToPath} from "node:url"
import puppeteer from "puppeteer-core"
import {Chess} from "chess.js"
import {serve, defaultRoot} from "./serve.js"
import {UciEngine} from "../../match/lib/uci.js"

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

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

function check(condition, message) {
    if (!condition) {
        throw new Error(message)
    }
}

async function main() {
    check(fs.existsSync(path.join(ROOT, "index.html")), `no site in ${ROOT}: build it with cmake --workflow --preset wasm`)
    check(fs.existsSync(CHROMIUM), `no browser at ${CHROMIUM}: apt-get install chromium`)
    check(fs.existsSync(STOCKFISH), `no stockfish at ${STOCKFISH}: apt-get install stockfish`)
    fs.mkdirSync(OUT, {recursive: true})

    const {server, url} = await serve({root: ROOT, standIn: STAND_IN})
    const browser = await puppeteer.launch({
        executablePath: CHROMIUM,
        headless: true,
        args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--no-default-browser-check"]
    })
    const stockfish = new UciEngine("stockfish", STOCKFISH)
    const started = Date.now()
    try {
        await browser.defaultBrowserContext().overridePermissions(new URL(url).origin,
            ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"])
        const timings = await measureFirstBestmove(browser, url)
        await engineFaultIsShown(browser, url)
        stockfish.start()
        await stockfish.handshake()
        stockfish.send("setoption name Threads value 1")
        stockfish.send("setoption name MultiPV value 8")
        await stockfish.ready()
        const game = await playWholeGame(browser, url, stockfish)
        console.log(`browser test passed in ${((Date.now() - started) / 1000).toFixed(1)} s: ` +
            `${game.plies} plies, ${game.result}, promotion ${game.promotion}; ` +
            `navigation to readyok ${timings.readyok} ms, to first bestmove ${timings.bestmove} ms ` +
            `(engine to move first, 1+0); screenshots in ${OUT}`)
    } finally {
        stockfish.kill()
        await browser.close()
        server.close()
    }
}

async function newPage(browser, viewport = {width: 1280, height: 800}) {
    const page = await browser.newPage()
    await page.setViewport(viewport)
    page.errors = []
    page.on("pageerror", (error) => page.errors.push(String(error)))
    page.on("console", (message) => {
        if (message.type() === "error") {
            page.errors.push(message.text())
        }
    })
    return page
}

// Navigation to the engine's readyok and to its first bestmove, on a link that starts a game with the
// engine to move first: performance marks the page sets, counted from the navigation's start. Then
// the person resigns.
async function measureFirstBestmove(browser, url) {
    const page = await newPage(browser)
    await page.goto(`${url}?side=b&time=1+0`)
    await page.waitForFunction(() => performance.getEntriesByName("ostrel-first-bestmove").length > 0, {timeout: WAIT_MS})
    const timings = await page.evaluate(() => ({
        readyok: Math.round(performance.getEntriesByName("ostrel-readyok")[0].startTime),
        bestmove: Math.round(performance.getEntriesByName("ostrel-first-bestmove")[0].startTime)
    }))
    await page.waitForFunction(() => document.querySelectorAll("#moves .san").length === 1, {timeout: WAIT_MS})

    // Resigning takes a second click to confirm, and the copied PGN says who won.
    await page.click("#resign")
    check(await page.$eval("#status", (element) => !element.classList.contains("over")), "one click resigned")
    await page.click("#resign")
    await page.waitForFunction(() => document.querySelector("#status").classList.contains("over"))
    const status = await page.$eval("#status", (element) => element.textContent)
    check(status === "You resigned. White wins.", `after resigning the page says "${status}"`)
    await page.click("#copy-pgn")
    await page.waitForSelector("#toast:not([hidden])")
    const pgn = await page.evaluate(() => navigator.clipboard.readText())
    check(/\[Result "1-0"\]/.test(pgn) && /\[Black "You"\]/.test(pgn) && pgn.trim().endsWith("1-0"),
        `the PGN after resigning:\n${pgn}`)
    check(page.errors.length === 0, `page errors: ${page.errors.join("; ")}`)
    await page.close()
    return timings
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
    await page.close()
}

async function playWholeGame(browser, url, stockfish) {
    const page = await newPage(browser)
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
            await page.waitForSelector(`.promotion-dialog-group g[data-piece="${piece}"]`, {timeout: WAIT_MS})
            await sleep(300) // the dialog fades in
            await (await page.$("main.game")).screenshot({path: path.join(OUT, "promotion.png")})
            await page.click(`.promotion-dialog-group g[data-piece="${piece}"]`)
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
    await page.close()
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

async function squareCenter(page, square) {
    const box = await (await page.$(`#board rect.square[data-square="${square}"]`)).boundingBox()
    return {x: box.x + box.width / 2, y: box.y + box.height / 2}
}

async function clickMove(page, from, to) {
    const a = await squareCenter(page, from)
    await page.mouse.click(a.x, a.y)
    await page.waitForSelector("#board .marker-dot, #board .marker-bevel", {timeout: 5000}) // the legal targets
    const b = await squareCenter(page, to)
    await page.mouse.click(b.x, b.y)
}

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

async function moveList(page) {
    return page.$$eval("#moves .san", (elements) => elements.map((element) => element.textContent))
}

async function engineLog(page) {
    const text = await page.$eval("#log", (element) => element.textContent)
    return text.split("\n").map((line) => line.replace(/^\s*[\d.]+ /, ""))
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

async function boardPieces(page) {
    return page.$$eval("#board .pieces g[data-square]", (groups) =>
        Object.fromEntries(groups.map((group) => [group.dataset.square, group.dataset.piece])))
}

// The board settles (animations end) on exactly the game's position.
async function waitForBoard(page, chess) {
    const expected = {}
    for (const square of chess.board().flat().filter(Boolean)) {
        expected[square.square] = square.color + square.type
    }
    const want = JSON.stringify(Object.entries(expected).sort())
    const deadline = Date.now() + 5000
    let got
    do {
        got = JSON.stringify(Object.entries(await boardPieces(page)).sort())
        if (got === want) {
            return
        }
        await sleep(50)
    } while (Date.now() < deadline)
    throw new Error(`the board shows ${got}, expected ${want}`)
}

async function clocks(page) {
    const read = (id) => page.$eval(`#${id} .clock`, (element) => element.textContent)
    return {top: parseClock(await read("player-top")), bottom: parseClock(await read("player-bottom"))}
}

function parseClock(text) {
    const parts = text.split(":").map(Number)
    return parts.length === 1 ? parts[0] * 1000 : parts.reduce((total, part) => total * 60 + part, 0) * 1000
}

main().catch((error) => {
    console.error(`browser test failed: ${error.stack || error}`)
    process.exit(1)
})
