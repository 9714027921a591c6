// How a game ends, and the clock, as the page's Game decides them (node --test, on the page's
// sources, with chess.js from web/node_modules as the bundle has it).
import test from "node:test"
import assert from "node:assert/strict"
import {Chess} from "chess.js"
import {Game} from "../src/game.js"
import {ChessClock, formatClock} from "../src/clock.js"
import {clockWords, untimedNodes, TOP_LEVEL} from "../src/levels.js"
import {Sounds} from "../src/sound.js"

// A game with the person as White, optionally from a set-up position (the page itself only plays
// from the start, but the endings are quicker to reach this way).
function gameFrom(fen, human = "w", options = {}) {
    const game = new Game({human, baseMs: 60000, incrementMs: 1000, ...options})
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
    // At least 60 ms by the clock's own time source: a timer may fire a little before it.
    const started = performance.now()
    while (performance.now() - started < 60) {
        await new Promise((resolve) => setTimeout(resolve, 61 - (performance.now() - started)))
    }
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

test("a level scales the clock words sent, and a game without clocks sends the level's clock", () => {
    const clocks = {wtime: 60000, btime: 45000, winc: 2000, binc: 2000}
    const cases = [
        // [level, clocks or null (no clocks), the go line's words]
        [8, clocks, {wtime: 60000, btime: 45000, winc: 2000, binc: 2000}],
        [7, clocks, {wtime: 15000, btime: 11250, winc: 500, binc: 500}],
        [3, clocks, {wtime: 58, btime: 43, winc: 1, binc: 1}],
        [1, clocks, {wtime: 0, btime: 0, winc: 0, binc: 0}], // the engine's best one-ply move, at once
        [8, null, {wtime: 300000, btime: 300000, winc: 0, binc: 0}],
        [5, null, {wtime: 4687, btime: 4687, winc: 0, binc: 0}],
        [1, null, {wtime: 0, btime: 0, winc: 0, binc: 0}],
        [9, clocks, {wtime: 60000, btime: 45000, winc: 2000, binc: 2000}], // out of range: the nearest level
        [0, null, {wtime: 0, btime: 0, winc: 0, binc: 0}]
    ]
    for (const [level, given, words] of cases) {
        assert.deepEqual(clockWords(level, given), words, `level ${level}, ${given ? "clocks" : "no clocks"}`)
    }
    assert.equal(untimedNodes(TOP_LEVEL), 153600000)
    assert.equal(untimedNodes(2), 37376)

    // The game's own clocks are never scaled: only the words it sends are.
    const game = gameFrom(null, "w", {level: 7})
    game.start()
    assert.ok(game.goClocks().wtime <= 15000 && game.goClocks().btime === 15000 && game.goClocks().winc === 250)
    assert.equal(game.clock.remaining("b"), 60000)
    const untimed = gameFrom(null, "w", {untimed: true, level: 8})
    untimed.start()
    untimed.playHuman("e2", "e4")
    assert.equal(untimed.clock.running, null, "no clock runs in a game without clocks")
    assert.deepEqual(untimed.goClocks(), {wtime: 300000, btime: 300000, winc: 0, binc: 0})
    assert.equal(untimed.pgn().includes('[TimeControl "-"]'), true)
})

test("a takeback undoes the person's move and the engine's reply; abort only before the person's first move", () => {
    const game = gameFrom(null)
    assert.ok(game.canAbort && !game.canTakeBack)
    game.playHuman("e2", "e4")
    assert.ok(!game.canAbort && game.canTakeBack)
    game.playEngine("e7e5")
    game.playHuman("g1", "f3")
    // While the engine thinks only the person's move goes; after its reply both go.
    assert.equal(game.takeBack(), 1)
    assert.deepEqual(game.uciMoves(), ["e2e4", "e7e5"])
    assert.equal(game.clock.running, "w", "the person's clock runs again")
    game.playHuman("d2", "d4")
    game.playEngine("e5d4")
    assert.equal(game.takeBack(), 2)
    assert.deepEqual(game.uciMoves(), ["e2e4", "e7e5"])
    assert.equal(game.takeBack(), 2)
    assert.deepEqual(game.uciMoves(), [])
    assert.equal(game.takeBack(), 0, "nothing of the person's is left to take back")

    // As Black, the engine's first move stays; the person may abort until their own first move.
    const black = gameFrom(null, "b")
    black.playEngine("d2d4")
    assert.ok(black.canAbort && !black.canTakeBack)
    black.abort()
    assert.deepEqual(black.result, {score: "*", reason: "Game aborted.", termination: "abandoned"})
    const late = gameFrom(null)
    late.playHuman("e2", "e4")
    late.abort()
    assert.equal(late.result, null, "no abort once the person has moved")
})

test("a game comes back from its snapshot with its moves, both clocks and its result", () => {
    const game = gameFrom(null, "w", {level: 4})
    game.start()
    for (const word of ["e2e4", "c7c5", "g1f3"]) {
        assert.ok(game.turn === "w" ? game.playHuman(word.slice(0, 2), word.slice(2)) : game.playEngine(word))
    }
    const snapshot = JSON.parse(JSON.stringify(game.snapshot(1000000)))
    // Ten seconds later, with Black's clock running: Black is charged them, White is not.
    const back = Game.restore(snapshot, 1010000)
    assert.deepEqual(back.uciMoves(), ["e2e4", "c7c5", "g1f3"])
    assert.equal(back.level, 4)
    assert.equal(back.clock.running, "b")
    assert.equal(back.clock.remaining("w"), snapshot.left.w)
    assert.ok(Math.abs(back.clock.remaining("b") - (snapshot.left.b - 10000)) < 50, String(back.clock.remaining("b")))

    game.resign()
    const over = Game.restore(JSON.parse(JSON.stringify(game.snapshot())))
    assert.equal(over.result.score, "0-1")
    assert.equal(over.clock.running, null, "a finished game's clocks stand still")

    for (const broken of [{}, {human: "x", moves: []}, {...snapshot, moves: ["e2e5"]}, {...snapshot, left: {w: "a", b: 1}},
        {...snapshot, moves: "e2e4"}]) {
        assert.equal(Game.restore(broken), null, JSON.stringify(broken))
    }
})

test("each move has its sound: a capture, a check, the end, or a plain move", () => {
    const sounds = new Sounds(null)
    const cases = [
        // [moves before, the move, sound]
        [[], "e4", "move"],
        [["e4", "d5"], "exd5", "capture"],
        [["e4", "e5", "Bc4", "Nc6", "Qh5", "Nf6"], "Qxf7#", "end"],
        [["e4", "f5"], "Qh5+", "check"]
    ]
    for (const [before, san, name] of cases) {
        const chess = new Chess()
        before.forEach((move) => chess.move(move))
        const move = chess.move(san)
        assert.equal(sounds.forMove(move, chess), name, san)
    }
})
