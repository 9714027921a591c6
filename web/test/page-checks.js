// The browser test's shorter pages: each puts one part of the page through what a person does,
// with the real engine at a low level (it answers at once) or a scripted worker in its place.
import path from "node:path"
import {Chess} from "chess.js"
import {check, newPage, sleep, clickMove, moveList, engineLog, boardPieces, waitForBoard, clocks, squareCenter}
    from "./page-helpers.js"

const WAIT_MS = 30000

// Serves `source` as the engine worker to this page.
async function useWorker(page, source) {
    await page.setRequestInterception(true)
    page.on("request", (request) => {
        if (request.url().endsWith("/engine/engine-worker.js")) {
            request.respond({contentType: "text/javascript", body: source})
        } else {
            request.continue()
        }
    })
}

const status = (page) => page.$eval("#status", (element) => element.textContent)
const yourMove = (page) => page.waitForFunction(() => /Your move/.test(document.querySelector("#status").textContent),
    {timeout: WAIT_MS})

// White's clock waits for the engine: while it loads nothing runs, and no move is taken yet.
export async function clockWaitsForTheEngine(browser, url) {
    const page = await newPage(browser)
    await useWorker(page, `onmessage = (e) => {
        if (e.data === "isready") setTimeout(() => postMessage("readyok"), 1500)
    }`)
    await page.goto(`${url}?side=w&time=1+0`)
    await sleep(1000)
    check(await status(page) === "Loading the engine…", `while loading the page says "${await status(page)}"`)
    const {bottom} = await clocks(page)
    check(bottom === 60000 && !(await page.$eval("#player-bottom", (bar) => bar.classList.contains("running"))),
        `White's clock ran while the engine loaded: ${bottom} ms`)
    await yourMove(page)
    await page.waitForSelector("#player-bottom.running")
    await page.closeAll()
}

// The scripted worker answers each position of the two lines below after `delay` ms (the premove
// positions after 900 ms, so that a premove can be made while it "thinks").
const SCRIPT = {
    "e2e4": "e7e5", "e2e4 e7e5 g1f3": "b8c6", "e2e4 e7e5 g1f3 b8c6 f1c4": "g8f6", "e2e4 e7e5 g1f3 b8c6 f1b5": "a7a6",
    "h2h4": "g7g5", "h2h4 g7g5 h4g5": "g8f6", "h2h4 g7g5 h4g5 g8f6 g5f6": "h8g8", "h2h4 g7g5 h4g5 g8f6 g5f6 h8g8 f6e7": "g8h8"
}
const SCRIPTED_WORKER = `const script = ${JSON.stringify(SCRIPT)}
let moves = ""
onmessage = (e) => {
    const line = e.data
    if (line === "uci") postMessage("uciok")
    if (line === "isready") postMessage("readyok")
    if (line.startsWith("position")) moves = line.split(" moves ")[1] ?? ""
    if (line.startsWith("go")) {
        const reply = script[moves] ?? "0000"
        setTimeout(() => postMessage("bestmove " + reply), moves.startsWith("e2e4") ? 900 : 30)
    }
}`

// Premove (played on the reply, or cancelled by a click elsewhere), takeback (the engine is sent
// the shorter game), the confirmation before New game drops a game, and the promotion chooser:
// on its square, with a clear focus ring, and gone after New game.
export async function scriptedGames(browser, url, out) {
    const page = await newPage(browser)
    await useWorker(page, SCRIPTED_WORKER)
    await page.goto(`${url}?side=w&time=5+0`)
    await yourMove(page)

    await clickMove(page, "e2", "e4")
    await page.waitForFunction(() => /thinking/.test(document.querySelector("#status").textContent))
    await clickSquare(page, "g1")
    await clickSquare(page, "f3")
    await page.waitForSelector("#board .marker-premove")
    check(/premove g1-f3/.test(await status(page)), `no premove shown: "${await status(page)}"`)
    await page.waitForFunction(() => document.querySelectorAll("#moves .san").length === 3, {timeout: WAIT_MS})
    check((await moveList(page)).join(" ") === "e4 e5 Nf3", `the premove was not played: ${await moveList(page)}`)

    await clickSquare(page, "f1")
    await clickSquare(page, "c4")
    await page.waitForSelector("#board .marker-premove")
    await clickSquare(page, "a3") // an empty square: the premove is cancelled
    check(!(await page.$("#board .marker-premove")), "a click elsewhere left the premove")
    await page.waitForFunction(() => document.querySelectorAll("#moves .san").length === 4, {timeout: WAIT_MS})
    await yourMove(page)
    await sleep(200)
    check((await moveList(page)).join(" ") === "e4 e5 Nf3 Nc6", `a cancelled premove was played: ${await moveList(page)}`)

    await clickMove(page, "f1", "c4")
    await page.waitForFunction(() => document.querySelectorAll("#moves .san").length === 6, {timeout: WAIT_MS})
    await page.click("#takeback")
    await page.waitForFunction(() => document.querySelectorAll("#moves .san").length === 4)
    const afterTakeback = new Chess()
    for (const san of ["e4", "e5", "Nf3", "Nc6"]) {
        afterTakeback.move(san)
    }
    await waitForBoard(page, afterTakeback)
    await clickMove(page, "f1", "b5")
    await page.waitForFunction(() => document.querySelectorAll("#moves .san").length === 6, {timeout: WAIT_MS})
    const positions = (await engineLog(page)).filter((line) => line.startsWith("> position"))
    check(positions[positions.length - 1] === "> position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5",
        `after the takeback the engine was sent ${positions[positions.length - 1]}`)
    check((await moveList(page)).join(" ") === "e4 e5 Nf3 Nc6 Bb5 a6", `after the takeback: ${await moveList(page)}`)

    // A game in progress: New game asks before it drops it.
    await page.click("#new-game")
    await page.waitForSelector("#setup[open]")
    check(!(await page.$eval("#setup-warning", (element) => element.hidden)) &&
        await page.$eval("#setup-play", (button) => button.textContent) === "Resign and play",
        "New game did not ask before dropping the game in progress")
    await page.click("label:has(input[name=side][value=w])")
    await page.click("#setup-play")
    await page.waitForFunction(() => !document.querySelector("#setup").open)
    check(await status(page) !== "", "no status")
    await yourMove(page)

    for (const [from, to] of [["h2", "h4"], ["h4", "g5"], ["g5", "f6"], ["f6", "e7"]]) {
        // The scripted reply comes after 30 ms; the board's slide of it takes 120 ms, and a click
        // in the middle of that slide can be lost (the board library cancels the move input), which
        // this check is not about.
        await sleep(200)
        const plies = (await moveList(page)).length
        await clickMove(page, from, to)
        await page.waitForFunction((n) => document.querySelectorAll("#moves .san").length === n, {timeout: WAIT_MS},
            plies + 2)
        await yourMove(page)
    }
    await clickMove(page, "e7", "f8")
    await page.waitForSelector(".promotion button[data-piece=wq]")
    // The chooser covers the promotion square and the three below it, one square wide.
    const square = await (await page.$('#board rect.square[data-square="f8"]')).boundingBox()
    const chooser = await (await page.$(".promotion")).boundingBox()
    const near = (a, b) => Math.abs(a - b) < 2
    check(near(chooser.x, square.x) && near(chooser.y, square.y) && near(chooser.width, square.width) &&
        near(chooser.height, 4 * square.height), `the chooser is at ${JSON.stringify(chooser)}, the square at ` +
        JSON.stringify(square))
    const ring = await page.$eval(".promotion button:focus", (button) => {
        const style = getComputedStyle(button)
        return {width: parseFloat(style.outlineWidth), style: style.outlineStyle, piece: button.dataset.piece}
    })
    check(ring.piece === "wq" && ring.width >= 3 && ring.style !== "none", `the chooser's focus: ${JSON.stringify(ring)}`)
    await page.screenshot({path: path.join(out, "promotion-chooser.png")})

    // Left open, it must not survive a new game.
    await page.click("#new-game")
    await page.click("label:has(input[name=side][value=w])")
    await page.click("#setup-play")
    await page.waitForFunction(() => !document.querySelector("#setup").open)
    await yourMove(page)
    check(!(await page.$(".promotion")), "the promotion chooser survived New game")
    await clickSquare(page, "d2")
    await page.waitForSelector("#board .marker-dot", {timeout: 2000})
    check(page.errors.length === 0, `page errors: ${page.errors.join("; ")}`)
    await page.closeAll()
}

// A click on a square, and the short pause a person's next click comes after.
async function clickSquare(page, square) {
    const point = await squareCenter(page, square)
    await page.mouse.click(point.x, point.y)
    await sleep(120)
}

// Where the board, both clocks and the move just played stand, against the viewport.
async function layoutFaults(page) {
    return page.evaluate(() => {
        const faults = []
        const inside = (selector) => {
            const element = document.querySelector(selector)
            if (!element) {
                faults.push(`${selector} missing`)
                return
            }
            const box = element.getBoundingClientRect()
            if (box.width === 0 || box.top < 0 || box.left < 0 || box.bottom > innerHeight + 0.5 || box.right > innerWidth + 0.5) {
                faults.push(`${selector} at ${Math.round(box.left)},${Math.round(box.top)}-${Math.round(box.right)},` +
                    `${Math.round(box.bottom)} in ${innerWidth}x${innerHeight}`)
            }
        }
        for (const selector of ["#board", "#player-top .clock", "#player-bottom .clock", "#moves .san.current", "#status"]) {
            inside(selector)
        }
        if (document.documentElement.scrollWidth > innerWidth) {
            faults.push(`the page is ${document.documentElement.scrollWidth} px wide`)
        }
        return faults
    })
}

// Relative luminance contrast of two CSS colours.
function contrast(a, b) {
    const luminance = (text) => {
        const [r, g, b] = text.match(/[\d.]+/g).slice(0, 3).map((value) => {
            const c = Number(value) / 255
            return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4
        })
        return 0.2126 * r + 0.7152 * g + 0.0722 * b
    }
    const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x)
    return (high + 0.05) / (low + 0.05)
}

// The real engine at level 3 of 8 on 5+3 (it answers at once): a click right after its reply is
// taken, the go line's clocks are a 1/1024 share while the page shows the real ones; looking back
// by keys and clicks; the layout at three screen sizes, light and dark; a reload that keeps the
// game and both clocks, then one with the network cut; resigning lets go of the keyboard.
export async function quickGame(browser, url, out) {
    const page = await newPage(browser, {width: 1366, height: 768})
    await page.goto(`${url}?side=w&time=5+3&level=3`)
    await yourMove(page)
    const chess = new Chess()
    const preferred = ["e2e4", "g1f3", "f1c4", "b1c3", "d2d3", "c1e3", "e1g1", "a2a3", "h2h3", "d1e2"]
    let picked = 0
    for (let move = 0; move < 6; move++) {
        const legal = chess.moves({verbose: true})
        const choice = preferred.map((word) => legal.find((candidate) => candidate.lan === word)).find(Boolean) ?? legal[0]
        // At once after "Your move": the piece must be picked up, whatever the board still animates.
        const point = await squareCenter(page, choice.from)
        await page.mouse.click(point.x, point.y)
        const took = await page.waitForSelector("#board .marker-dot, #board .marker-bevel", {timeout: 1000})
            .then(() => true, () => false)
        picked += took ? 1 : 0
        if (!took) {
            await page.mouse.click(point.x, point.y)
            await page.waitForSelector("#board .marker-dot, #board .marker-bevel", {timeout: 2000})
        }
        const target = await squareCenter(page, choice.to)
        await page.mouse.click(target.x, target.y)
        chess.move(choice)
        await page.waitForFunction((n) => document.querySelectorAll("#moves .san").length === n ||
            document.querySelector("#status").classList.contains("over"), {timeout: WAIT_MS}, chess.history().length + 1)
        const sans = await moveList(page)
        chess.move(sans[sans.length - 1])
        await yourMove(page)
    }
    check(picked === 6, `a piece clicked right after the engine's reply was picked up ${picked} times in 6`)

    // The go line carries 1/1024 of the clocks; the page shows the real ones.
    const goLines = (await engineLog(page)).filter((line) => line.startsWith("> go "))
    for (const line of goLines) {
        const words = line.split(" ")
        const value = (name) => Number(words[words.indexOf(name) + 1])
        check(value("wtime") > 150 && value("wtime") <= Math.floor((300000 + 6 * 3000) / 1024) &&
            value("btime") > 150 && value("btime") <= Math.floor((300000 + 6 * 3000) / 1024) &&
            value("winc") === 2 && value("binc") === 2, `level 3's go line: ${line}`)
    }
    const shown = await clocks(page)
    check(shown.top > 240000 && shown.bottom > 240000, `the shown clocks were scaled: ${JSON.stringify(shown)}`)
    await waitForBoard(page, chess)

    // Looking back: the keys and a click show earlier positions; the live clock runs on.
    const replay = (plies) => {
        const board = new Chess()
        for (const move of chess.history().slice(0, plies)) {
            board.move(move)
        }
        return board
    }
    const plies = chess.history().length
    await page.evaluate(() => document.activeElement?.blur())
    await page.keyboard.press("ArrowLeft")
    await page.keyboard.press("ArrowLeft")
    await waitForBoard(page, replay(plies - 2))
    check(await page.$eval("#review-mark", (mark) => !mark.hidden), "no mark that the board is not live")
    const before = (await clocks(page)).bottom
    await sleep(1200)
    check((await clocks(page)).bottom <= before - 1000, "the live clock stopped while looking back")
    await page.click('#moves .san[data-ply="3"]')
    await waitForBoard(page, replay(3))
    await page.keyboard.press("Home")
    await waitForBoard(page, replay(0))
    await page.keyboard.press("ArrowRight")
    await waitForBoard(page, replay(1))
    await page.screenshot({path: path.join(out, "review.png")})
    await page.keyboard.press("End")
    await waitForBoard(page, chess)
    check(await page.$eval("#review-mark", (mark) => mark.hidden), "the not-live mark stayed after End")

    // The status keeps its height whatever it says, so the buttons never move.
    const buttonsAt = () => page.$eval("#new-game", (button) => button.getBoundingClientRect().top)
    const oneLine = await buttonsAt()
    await page.$eval("#status", (element) => { element.dataset.was = element.textContent; element.textContent = "Ostrel is thinking… Your premove g1-f3 is queued." })
    const lines = await page.$eval("#status", (element) => {
        const range = document.createRange()
        range.selectNodeContents(element)
        return Math.round(range.getBoundingClientRect().height / parseFloat(getComputedStyle(element).lineHeight))
    })
    const twoLines = await buttonsAt()
    check(twoLines === oneLine && lines === 2, `a ${lines}-line status moved the buttons from ${oneLine} to ${twoLines}`)
    await page.$eval("#status", (element) => { element.textContent = element.dataset.was })

    // Three screen sizes, light and dark: the board, both clocks and the last move in view.
    for (const scheme of ["light", "dark"]) {
        await page.emulateMediaFeatures([{name: "prefers-color-scheme", value: scheme}])
        for (const [width, height] of [[1366, 768], [390, 844], [844, 390]]) {
            await page.setViewport({width, height})
            await sleep(250)
            const faults = await layoutFaults(page)
            check(faults.length === 0, `at ${width}x${height} (${scheme}): ${faults.join("; ")}`)
            await page.screenshot({path: path.join(out, `page-${scheme}-${width}x${height}.png`)})
        }
        // Black's dot must stand out from the card it sits on.
        const colours = await page.evaluate(() => {
            const bar = document.querySelector('.player[data-color="b"]')
            const card = getComputedStyle(document.querySelector(".moves-card")).backgroundColor
            return {dot: getComputedStyle(bar.querySelector(".swatch")).backgroundColor, card}
        })
        check(contrast(colours.dot, colours.card) >= 2, `${scheme}: Black's dot ${colours.dot} on ${colours.card}`)
    }
    await page.emulateMediaFeatures([{name: "prefers-color-scheme", value: "light"}])
    await page.setViewport({width: 1366, height: 768})

    // The PGN download holds the game; the mute switch is kept across the reload below.
    await page.evaluate(() => {
        HTMLAnchorElement.prototype.click = function () {
            window.downloaded = fetch(this.href).then((response) => response.text()).then((text) => ({name: this.download, text}))
        }
    })
    await page.click("#download-pgn")
    const download = await page.evaluate(() => window.downloaded)
    const saved = new Chess()
    saved.loadPgn(download.text)
    check(/^ostrel-\d{4}-\d\d-\d\d-\d{4}\.pgn$/.test(download.name) && saved.history().join(" ") === chess.history().join(" ") &&
        saved.getHeaders().TimeControl === "300+3", `the downloaded PGN ${download.name}:\n${download.text}`)
    check(await page.$eval("#mute", (button) => button.getAttribute("aria-pressed")) === "false", "muted at first")
    await page.click("#mute")

    // A reload mid-game keeps the moves and both clocks (the running one charged for the reload).
    const kept = await clocks(page)
    const reloadStart = Date.now()
    await page.reload()
    await yourMove(page)
    const reloadMs = Date.now() - reloadStart
    check((await moveList(page)).join(" ") === chess.history().join(" "), "the reload lost the moves")
    const after = await clocks(page)
    check(after.top === kept.top, `the engine's clock went from ${kept.top} to ${after.top} over the reload`)
    check(after.bottom <= kept.bottom && after.bottom >= kept.bottom - reloadMs - 2000,
        `the player's clock went from ${kept.bottom} to ${after.bottom} over a ${reloadMs} ms reload`)
    await page.waitForSelector("#toast:not([hidden])")
    check(await page.$eval("#mute", (button) => button.getAttribute("aria-pressed")) === "true", "the mute switch was lost")

    // With the network cut the page, the engine and a reload still work.
    await page.evaluate(() => navigator.serviceWorker.ready)
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: WAIT_MS})
    await page.setOfflineMode(true)
    await page.reload()
    await yourMove(page)
    check((await moveList(page)).join(" ") === chess.history().join(" "), "offline, the reload lost the moves")
    const legal = chess.moves({verbose: true})
    const choice = legal.find((candidate) => !candidate.promotion)
    await clickMove(page, choice.from, choice.to)
    chess.move(choice)
    await page.waitForFunction((n) => document.querySelectorAll("#moves .san").length >= n ||
        document.querySelector("#status").classList.contains("over"), {timeout: WAIT_MS}, chess.history().length + 1)
    await page.setOfflineMode(false)

    // Resigning (two clicks) ends the game and takes the keyboard's cursor off the board.
    if (!(await page.$eval("#status", (element) => element.classList.contains("over")))) {
        await yourMove(page)
        await page.evaluate(() => document.activeElement?.blur())
        for (let presses = 0; !(await page.evaluate(() => document.activeElement?.matches("#board svg"))); presses++) {
            check(presses < 10, "the board cannot be reached with the Tab key")
            await page.keyboard.press("Tab")
        }
        await page.keyboard.press("ArrowUp")
        check(!(await page.$eval(".key-cursor", (cursor) => cursor.hidden)), "no keyboard cursor on the focused board")
        await page.$eval("#resign", (button) => { button.click(); button.click() }) // the focus stays on the board
        await page.waitForFunction(() => document.querySelector("#status").classList.contains("over"))
        check(await status(page) === "You resigned. Black wins.", `after resigning: "${await status(page)}"`)
    }
    check(await page.$eval(".key-cursor", (cursor) => cursor.hidden), "the keyboard cursor stayed after the game ended")
    check(!(await page.evaluate(() => document.activeElement?.matches("#board svg"))), "the board kept the focus")
    check(page.errors.length === 0, `page errors: ${page.errors.join("; ")}`)
    await page.closeAll()
    return {reloadMs}
}
