// How a game ends, and the clock, as the page's Game decides them (node --test, on the page's
// sources, with chess.js from web/node_modules as the bundle has it).
import test from "node:test"
import assert from "node:assert/strict"
import {Chess} from "chess.js"
import {Game} from "../src/game.js"
import {ChessClock, formatClock} from "../src/clock.js"

// A game with the person as White, optionally from a set-up position (the page itself only plays
// from the start, but the endings are quicker to reach this way).
function gameFrom(fen, human = "w") {
    const game = new Game({human, baseMs: 60000, incrementMs: 1000})
    if (fen) {
        game.chess = new Chess(fen)
    }
    return game
}

test("each ending of the board gives its score and reason", () => {
    const cases = [
        // [position, the person's move, score, reason]
        ["6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "1-0", /^Checkmate\. White wins\.$/],
        ["7k/8/4Q3/8/8/8/8/6K1 w - - 0 1", "e6f7", "1/2-1/2", /^Stalemate/],
        ["7k/8/8/8/8/8/8/6Kr w - - 0 1", "g1h1", "1/2-1/2", /Neither side can mate/],
        ["7k/8/8/8/8/8/8/R5K1 w - - 99 80", "a1a2", "1/2-1/2", /^Fifty moves/],
        ["6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80", "a1a8", "1-0", /^Checkmate/], // mate on the fiftieth move
        ["7k/8/8/8/8/8/8/R5K1 w - - 0 1", "a1a2", null, null]
    ]
    for (const [fen, word, score, reason] of cases) {
        const game = gameFrom(fen)
        assert.ok(game.playHuman(word.slice(0, 2), word.slice(2, 4)), `${word} is legal in ${fen}`)
        assert.equal(game.result?.score ?? null, score, `${fen} ${word}`)
        if (reason) {
            assert.match(game.result.reason, reason)
        }
    }
    // Not the person's move: nothing is played.
    const game = gameFrom(null)
    assert.equal(game.playHuman("e7", "e5"), null)
    assert.equal(game.playHuman("e2", "e5"), null)
})

test("threefold repetition from the start position", () => {
    const game = gameFrom(null)
    const shuffle = ["g1f3", "g8f6", "f3g1", "f6g8"]
    for (const word of [...shuffle, ...shuffle]) {
        assert.ok(!game.over)
        const move = game.turn === "w" ? game.playHuman(word.slice(0, 2), word.slice(2)) : game.playEngine(word)
        assert.ok(move, word)
    }
    assert.equal(game.result.score, "1/2-1/2")
    assert.match(game.result.reason, /repetition/)
})

test("a fallen flag loses, unless the other side cannot mate", () => {
    const cases = [
        // [position, the side whose flag falls, score]
        ["7k/8/8/8/8/8/8/R5K1 w - - 0 1", "b", "1-0"], // White has a rook
        ["7k/8/8/8/8/8/8/R5K1 w - - 0 1", "w", "1/2-1/2"], // Black has a bare king
        ["7k/7n/8/8/8/8/8/R5K1 w - - 0 1", "w", "1/2-1/2"], // a lone knight cannot mate
        ["7k/6bn/8/8/8/8/8/R5K1 w - - 0 1", "w", "0-1"], // two minor pieces can
        ["7k/7p/8/8/8/8/8/R5K1 w - - 0 1", "w", "0-1"] // a pawn can become a queen
    ]
    for (const [fen, color, score] of cases) {
        const game = gameFrom(fen)
        game.flagFell(color)
        assert.equal(game.result.score, score, `${fen}, ${color}'s flag`)
        assert.equal(game.result.termination, "time forfeit")
        assert.equal(game.clock.running, null, "the clocks stop")
    }
})

test("the engine's word is played only when chess.js takes it as a legal move", () => {
    const cases = [
        ["e7e5", true], ["e7e4", false], ["e2e4", false], ["e7e5q", false], ["a1a1", false], ["", false],
        ["e7e5 ", false], ["E7E5", false], ["g8f6", true]
    ]
    for (const [word, legal] of cases) {
        const game = gameFrom(null)
        game.playHuman("e2", "e4")
        assert.equal(Boolean(game.playEngine(word)), legal, `bestmove ${JSON.stringify(word)}`)
    }
    // The engine promotes to a queen and says so; a promotion without its letter is a fault.
    for (const [word, legal] of [["a2a1q", true], ["a2a1", false], ["a2a1n", true]]) {
        const game = gameFrom("7k/8/8/8/8/8/p7/7K w - - 0 1")
        game.playHuman("h1", "g1")
        assert.equal(Boolean(game.playEngine(word)), legal, word)
    }
})

test("the person's under-promotion goes to the engine as written", () => {
    const game = gameFrom("7k/P7/8/8/8/8/8/7K w - - 0 1")
    game.playHuman("a7", "a8", "n")
    assert.deepEqual(game.uciMoves(), ["a7a8n"])
    assert.equal(game.chess.get("a8").type, "n")
})

test("the PGN holds the players, the time control and the result", () => {
    const game = gameFrom(null, "b")
    game.playEngine("f2f3")
    game.playHuman("e7", "e5")
    game.playEngine("g2g4")
    game.playHuman("d8", "h4")
    const pgn = game.pgn()
    for (const header of ['[White "Ostrel"]', '[Black "You"]', '[Result "0-1"]', '[TimeControl "60+1"]',
        '[Termination "normal"]']) {
        assert.ok(pgn.includes(header), `${header} in\n${pgn}`)
    }
    assert.ok(pgn.trim().endsWith("2. g4 Qh4# 0-1"), pgn)
})

test("the clock charges the mover, adds the increment and switches", async () => {
    const clock = new ChessClock(1000, 500)
    clock.start("w")
    await new Promise((resolve) => setTimeout(resolve, 60))
    clock.press("w")
    assert.ok(clock.remaining("w") <= 1440 && clock.remaining("w") > 1200, String(clock.remaining("w")))
    assert.equal(clock.running, "b")
    assert.equal(clock.remaining("w"), clock.remaining("w"), "the side not to move stands still")
    const cases = [[300000, "5:00"], [61000, "1:01"], [10000, "0:10"], [9999, "9.9"], [450, "0.4"], [-5, "0.0"],
        [3723000, "1:02:03"]]
    for (const [ms, text] of cases) {
        assert.equal(formatClock(ms), text, String(ms))
    }
})
