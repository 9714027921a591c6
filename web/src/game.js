// One game between a person and the engine: the rules (chess.js), the clock and how the game ended.
// Nothing here touches the page, so the page can be redrawn from it at any time.

import {Chess} from "./vendor/chess.js/chess.js"
import {ChessClock} from "./clock.js"

export const ENGINE_NAME = "Ostrel"
export const PLAYER_NAME = "You"

const COLOR_NAME = {w: "White", b: "Black"}
const BESTMOVE_WORD = /^([a-h][1-8])([a-h][1-8])([qrbn]?)$/

export class Game {
    // human: "w" or "b"; baseMs, incrementMs: the time control both sides play.
    constructor({human, baseMs, incrementMs}) {
        this.chess = new Chess()
        this.human = human
        this.engine = human === "w" ? "b" : "w"
        this.baseMs = baseMs
        this.incrementMs = incrementMs
        this.clock = new ChessClock(baseMs, incrementMs)
        this.result = null // {score: "1-0" | "0-1" | "1/2-1/2" | "*", reason, termination}
        this.startDate = new Date()
        this.clock.start("w")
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
        this.clock.press(move.color)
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
        chess.setHeader("TimeControl", `${this.baseMs / 1000}+${this.incrementMs / 1000}`)
        if (this.result) {
            chess.setHeader("Termination", this.result.termination)
        }
        return chess.pgn({maxWidth: 80})
    }
}

// True when a side has no material that could ever mate: a bare king, or a king with one minor piece.
function cannotMate(chess, color) {
    const pieces = chess.board().flat().filter((square) => square && square.color === color && square.type !== "k")
    return pieces.length === 0 || (pieces.length === 1 && (pieces[0].type === "n" || pieces[0].type === "b"))
}
