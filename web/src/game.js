// One game between a person and the engine: the rules (chess.js), the clock, the level and how the
// game ended. Nothing here touches the page, so the page can be redrawn from it at any time, and a
// game can be kept as plain data (snapshot) and brought back after a reload (Game.restore).

import {Chess} from "chess.js"
import {ChessClock} from "./clock.js"
import {TOP_LEVEL, clockWords} from "./levels.js"

export const ENGINE_NAME = "Ostrel"
export const PLAYER_NAME = "You"

const COLOR_NAME = {w: "White", b: "Black"}
const BESTMOVE_WORD = /^([a-h][1-8])([a-h][1-8])([qrbn]?)$/

export class Game {
    // human: "w" or "b"; baseMs, incrementMs: the time control both sides play; untimed: a game
    // without clocks; level: 1 to TOP_LEVEL, the share of the clock the engine is sent.
    constructor({human, baseMs, incrementMs, untimed = false, level = TOP_LEVEL}) {
        this.chess = new Chess()
        this.human = human
        this.engine = human === "w" ? "b" : "w"
        this.baseMs = baseMs
        this.incrementMs = incrementMs
        this.untimed = untimed
        this.level = level
        this.clock = new ChessClock(baseMs, incrementMs)
        this.result = null // {score: "1-0" | "0-1" | "1/2-1/2" | "*", reason, termination}
        this.startDate = new Date()
    }

    // The clock of the side to move starts once the engine can answer, not while it loads.
    start() {
        if (!this.untimed && !this.over && !this.clock.running) {
            this.clock.start(this.turn)
        }
    }

    // The go line's clock words: the clocks as they stand, scaled by the level.
    goClocks() {
        if (this.untimed) {
            return clockWords(this.level, null)
        }
        const {clock, incrementMs} = this
        return clockWords(this.level, {wtime: clock.remaining("w"), btime: clock.remaining("b"),
            winc: incrementMs, binc: incrementMs})
    }

    get plies() {
        return this.chess.history().length
    }

    // The person may abort until they have made their first move.
    get canAbort() {
        return !this.over && this.plies < (this.human === "w" ? 1 : 2)
    }

    // A takeback needs a move of the person's to take back.
    get canTakeBack() {
        return !this.over && this.plies >= (this.human === "w" ? 1 : 2)
    }

    // Takes back the person's last move and the engine's reply to it, if it came; the clocks keep
    // what they hold and the person is to move again. Returns the number of plies taken back.
    takeBack() {
        if (!this.canTakeBack) {
            return 0
        }
        const count = this.turn === this.human ? 2 : 1
        for (let i = 0; i < count; i++) {
            this.chess.undo()
        }
        if (!this.untimed) {
            this.clock.start(this.turn)
        }
        return count
    }

    // The position after `ply` plies (0: the start), for looking back through the game.
    fenAt(ply) {
        const replay = new Chess()
        for (const move of this.chess.history({verbose: true}).slice(0, ply)) {
            replay.move(move)
        }
        return replay.fen()
    }

    get over() {
        return this.result !== null
    }

    get turn() {
        return this.chess.turn()
    }

    // The moves so far as UCI words (e2e4, e7e8n): what `position startpos moves` takes.
    uciMoves() {
        return this.chess.history({verbose: true}).map((move) => move.lan)
    }

    // Legal moves of the piece on a square, for the side to move.
    movesFrom(square) {
        return this.chess.moves({square, verbose: true})
    }

    // Plays the person's move; returns the chess.js move, or null if it is not legal.
    playHuman(from, to, promotion) {
        if (this.over || this.turn !== this.human) {
            return null
        }
        return this.play({from, to, promotion})
    }

    // Plays the engine's bestmove word if chess.js accepts it; returns the move or null (an engine fault).
    playEngine(word) {
        const parts = BESTMOVE_WORD.exec(word)
        if (this.over || this.turn !== this.engine || !parts) {
            return null
        }
        const [, from, to, promotion] = parts
        const legal = this.movesFrom(from).some((move) =>
            move.to === to && (move.promotion ?? "") === promotion)
        return legal ? this.play({from, to, promotion: promotion || undefined}) : null
    }

    play(request) {
        let move
        try {
            move = this.chess.move(request)
        } catch {
            return null
        }
        if (!this.untimed) {
            this.clock.press(move.color)
        }
        this.checkBoardResult()
        return move
    }

    // Mate, stalemate and the draws the board itself decides, after every move.
    checkBoardResult() {
        const chess = this.chess
        if (chess.isCheckmate()) {
            const winner = chess.turn() === "w" ? "b" : "w"
            this.finish(winner === "w" ? "1-0" : "0-1", `Checkmate. ${COLOR_NAME[winner]} wins.`, "normal")
        } else if (chess.isStalemate()) {
            this.finish("1/2-1/2", "Stalemate. The game is drawn.", "normal")
        } else if (chess.isInsufficientMaterial()) {
            this.finish("1/2-1/2", "Neither side can mate. The game is drawn.", "normal")
        } else if (chess.isThreefoldRepetition()) {
            this.finish("1/2-1/2", "Threefold repetition. The game is drawn.", "normal")
        } else if (chess.isDrawByFiftyMoves()) {
            this.finish("1/2-1/2", "Fifty moves without a capture or a pawn move. The game is drawn.", "normal")
        }
    }

    // A side's flag fell: it loses, unless the other side has nothing left that could mate.
    flagFell(color) {
        if (this.over) {
            return
        }
        const other = color === "w" ? "b" : "w"
        if (cannotMate(this.chess, other)) {
            this.finish("1/2-1/2", `${COLOR_NAME[color]} ran out of time, but ${COLOR_NAME[other]} cannot mate. Drawn.`,
                "time forfeit")
        } else {
            this.finish(other === "w" ? "1-0" : "0-1", `${COLOR_NAME[color]} ran out of time. ${COLOR_NAME[other]} wins.`,
                "time forfeit")
        }
    }

    abort() {
        if (this.canAbort) {
            this.finish("*", "Game aborted.", "abandoned")
        }
    }

    resign() {
        if (!this.over) {
            const winner = this.engine
            this.finish(winner === "w" ? "1-0" : "0-1", `You resigned. ${COLOR_NAME[winner]} wins.`, "normal")
        }
    }

    // The engine answered something that is not a legal move: the game stops, unscored.
    engineFault(word) {
        if (!this.over) {
            this.finish("*", `Engine fault: ${ENGINE_NAME} answered "bestmove ${word}", which is not a legal move here. ` +
                "It was not played.", "rules infraction")
        }
    }

    finish(score, reason, termination) {
        this.clock.stop()
        this.result = {score, reason, termination}
    }

    // The game in PGN, with the players, the time control and the result.
    pgn() {
        const chess = this.chess
        const date = this.startDate
        const pad = (n) => String(n).padStart(2, "0")
        chess.setHeader("Event", "Casual game")
        chess.setHeader("Site", typeof location === "object" ? location.host || "?" : "?")
        chess.setHeader("Date", `${date.getFullYear()}.${pad(date.getMonth() + 1)}.${pad(date.getDate())}`)
        chess.setHeader("White", this.human === "w" ? PLAYER_NAME : ENGINE_NAME)
        chess.setHeader("Black", this.human === "b" ? PLAYER_NAME : ENGINE_NAME)
        chess.setHeader("Result", this.result ? this.result.score : "*")
        chess.setHeader("TimeControl", this.untimed ? "-" : `${this.baseMs / 1000}+${this.incrementMs / 1000}`)
        if (this.result) {
            chess.setHeader("Termination", this.result.termination)
        }
        return chess.pgn({maxWidth: 80})
    }

    // The game as plain data, with both clocks as they stand at `now` (Date.now()).
    snapshot(now = Date.now()) {
        this.clock.settle()
        return {
            human: this.human, baseMs: this.baseMs, incrementMs: this.incrementMs, untimed: this.untimed,
            level: this.level, moves: this.uciMoves(), left: {...this.clock.left}, running: this.clock.running,
            savedAt: now, result: this.result, startDate: this.startDate.getTime()
        }
    }

    // A game from its snapshot; the side whose clock ran is charged the time since it was taken.
    // Returns null for data that is not a game.
    static restore(data, now = Date.now()) {
        try {
            if (!["w", "b"].includes(data.human) || !Array.isArray(data.moves)) {
                return null
            }
            const game = new Game(data)
            for (const word of data.moves) {
                game.chess.move({from: word.slice(0, 2), to: word.slice(2, 4), promotion: word[4]})
            }
            const left = {w: Number(data.left.w), b: Number(data.left.b)}
            if (!Number.isFinite(left.w) || !Number.isFinite(left.b)) {
                return null
            }
            game.clock.left = left
            game.result = data.result ?? null
            game.startDate = new Date(data.startDate)
            if (!game.result && data.running && !game.untimed) {
                game.clock.left[data.running] -= Math.max(0, now - data.savedAt)
                game.clock.start(data.running)
            }
            return game
        } catch {
            return null
        }
    }
}

// True when a side has no material that could ever mate: a bare king, or a king with one minor piece.
function cannotMate(chess, color) {
    const pieces = chess.board().flat().filter((square) => square && square.color === color && square.type !== "k")
    return pieces.length === 0 || (pieces.length === 1 && (pieces[0].type === "n" || pieces[0].type === "b"))
}
