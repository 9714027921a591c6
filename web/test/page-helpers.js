// What the browser test does to the page as a person would (clicks on squares), and how it reads
// the page back (the move list, the board's pieces, the clocks, the engine log).

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

export async function newPage(browser, viewport = {width: 1280, height: 800}) {
    const context = await browser.createBrowserContext()
    const page = await context.newPage()
    await page.setViewport(viewport)
    page.errors = []
    page.on("pageerror", (error) => page.errors.push(String(error)))
    page.on("console", (message) => {
        if (message.type() === "error") {
            page.errors.push(message.text())
        }
    })
    page.allowClipboard = (url) => context.overridePermissions(new URL(url).origin,
        ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"])
    page.closeAll = () => context.close()
    return page
}

export async function squareCenter(page, square) {
    // Read in one step: the board may redraw its squares between finding one and measuring it.
    const box = await page.$eval(`#board rect.square[data-square="${square}"]`, (rect) => {
        const {x, y, width, height} = rect.getBoundingClientRect()
        return {x, y, width, height}
    })
    return {x: box.x + box.width / 2, y: box.y + box.height / 2}
}

export async function clickMove(page, from, to) {
    const a = await squareCenter(page, from)
    await page.mouse.click(a.x, a.y)
    await page.waitForSelector("#board .marker-dot, #board .marker-bevel", {timeout: 5000}) // the legal targets
    const b = await squareCenter(page, to)
    await page.mouse.click(b.x, b.y)
}

export async function moveList(page) {
    return page.$$eval("#moves .san", (elements) => elements.map((element) => element.textContent))
}

export async function engineLog(page) {
    const text = await page.$eval("#log", (element) => element.textContent)
    return text.split("\n").map((line) => line.replace(/^\s*[\d.]+ /, ""))
}

export async function boardPieces(page) {
    return page.$$eval("#board .pieces g[data-square]", (groups) =>
        Object.fromEntries(groups.map((group) => [group.dataset.square, group.dataset.piece])))
}

export async function waitForBoard(page, chess) {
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

export async function clocks(page) {
    const read = (id) => page.$eval(`#${id} .clock`, (element) => element.textContent)
    return {top: parseClock(await read("player-top")), bottom: parseClock(await read("player-bottom"))}
}

export function parseClock(text) {
    const parts = text.split(":").map(Number)
    return parts.length === 1 ? parts[0] * 1000 : parts.reduce((total, part) => total * 60 + part, 0) * 1000
}

export function check(condition, message) {
    if (!condition) {
        throw new Error(message)
    }
}

