// Draws the page from the game: the markers on the board, the move list, the player bars with their
// clocks, the status line and the buttons. It reads the game and never changes it.

import {COLOR} from "cm-chessboard/src/Chessboard.js"
import {ENGINE_NAME, PLAYER_NAME} from "./game.js"
import {formatClock} from "./clock.js"
import {TOP_LEVEL} from "./levels.js"
import {MARK} from "./board-marks.js"

const LOW_TIME_MS = 20000

export class PageView {
    constructor(ui, board) {
        this.ui = ui
        this.board = board
    }

    // state: {game, orientation, engineReady, engineFault, reviewPly (null when live), premove}
    render(state) {
        const {ui} = this
        const {game} = state
        this.renderMarkers(state)
        this.renderMoves(game, state.reviewPly)
        this.renderPlayers(game, state.orientation)
        this.renderClocks(game)
        this.renderStatus(state)
        this.renderReview(game, state.reviewPly)
        ui.resign.disabled = !game || game.over
        ui.resign.textContent = game && game.canAbort ? "Abort" : "Resign"
        ui.takeback.disabled = !game || !game.canTakeBack
        ui.copyPgn.disabled = ui.downloadPgn.disabled = !game || game.plies === 0
        ui.levelNote.textContent = game ? `level ${game.level}${game.level === TOP_LEVEL ? " (full strength)" : ""}` : ""
    }

    // The last move and a king in check, in the position shown; the queued premove.
    renderMarkers({game, reviewPly, premove}) {
        const {board} = this
        board.removeMarkers(MARK.lastMove)
        board.removeMarkers(MARK.check)
        board.removeMarkers(MARK.premove)
        if (!game) {
            return
        }
        const history = game.chess.history({verbose: true})
        const shown = reviewPly ?? history.length
        const last = history[shown - 1]
        if (last) {
            board.addMarker(MARK.lastMove, last.from)
            board.addMarker(MARK.lastMove, last.to)
        }
        const after = last ? last.after : null
        const inCheck = last ? last.san.endsWith("+") || last.san.endsWith("#") : false
        if (inCheck && after) {
            const mover = last.color === "w" ? "b" : "w"
            const king = board.getPosition() && findKing(board, mover)
            if (king) {
                board.addMarker(MARK.check, king)
            }
        }
        if (premove && reviewPly === null) {
            board.addMarker(MARK.premove, premove.from)
            board.addMarker(MARK.premove, premove.to)
        }
    }

    // Legal targets of a picked piece: a dot on an empty square, a ring around a capture.
    showTargets(moves) {
        this.hideTargets()
        for (const move of moves) {
            this.board.addMarker(move.captured ? MARK.capture : MARK.target, move.to)
        }
    }

    hideTargets() {
        this.board.removeMarkers(MARK.target)
        this.board.removeMarkers(MARK.capture)
    }

    renderMoves(game, reviewPly) {
        const {ui} = this
        const history = game ? game.chess.history() : []
        const shown = reviewPly ?? history.length
        this.live = reviewPly === null
        ui.moves.replaceChildren()
        for (let i = 0; i < history.length; i += 2) {
            const item = document.createElement("li")
            const number = document.createElement("span")
            number.className = "number"
            number.textContent = `${i / 2 + 1}.`
            item.append(number)
            for (const ply of [i, i + 1]) {
                if (ply < history.length) {
                    const san = document.createElement("span")
                    san.className = "san" + (ply === shown - 1 ? " current" : "")
                    san.setAttribute("role", "button")
                    san.dataset.ply = String(ply + 1)
                    san.textContent = history[ply]
                    item.append(san)
                }
            }
            ui.moves.append(item)
        }
        if (game && game.result) {
            const item = document.createElement("li")
            item.className = "result-row"
            item.textContent = game.result.score.replaceAll("1/2", "½")
            ui.moves.append(item)
        }
        ui.movesEmpty.hidden = history.length > 0
        this.scrollMoves()
    }

    // The list scrolls to the move shown (the latest when live), never the page, so the board
    // stays in view on a phone, where the list is one line.
    scrollMoves() {
        const {moves} = this.ui
        const current = moves.querySelector(".san.current")
        if (this.live || !current) {
            moves.scrollTop = moves.scrollHeight
            moves.scrollLeft = moves.scrollWidth
            return
        }
        const list = moves.getBoundingClientRect()
        const box = current.getBoundingClientRect()
        if (box.top < list.top || box.bottom > list.bottom) {
            moves.scrollTop += box.top - list.top - list.height / 2
        }
        if (box.left < list.left || box.right > list.right) {
            moves.scrollLeft += box.left - list.left - list.width / 2
        }
    }

    renderReview(game, reviewPly) {
        const {ui} = this
        const reviewing = Boolean(game) && reviewPly !== null
        ui.reviewMark.hidden = !reviewing
        ui.boardFrame.classList.toggle("reviewing", reviewing)
        if (reviewing) {
            ui.reviewText.textContent = reviewPly === 0 ? "Start position"
                : `Move ${Math.ceil(reviewPly / 2)}${reviewPly % 2 ? "." : "…"} ${game.chess.history()[reviewPly - 1]}`
        }
    }

    // The top bar shows the side at the top of the board.
    renderPlayers(game, orientation) {
        const {ui} = this
        const bottomColor = orientation === COLOR.white ? "w" : "b"
        for (const [bar, color] of [[ui.bottom, bottomColor], [ui.top, bottomColor === "w" ? "b" : "w"]]) {
            bar.dataset.color = color
            const isEngine = game ? game.engine === color : color === "b"
            bar.querySelector(".name").textContent = isEngine ? ENGINE_NAME : PLAYER_NAME
            bar.dataset.who = isEngine ? "engine" : "human"
            bar.querySelector(".thinking").hidden = !(isEngine && game && !game.over && game.turn === color)
        }
    }

    renderClocks(game) {
        for (const bar of [this.ui.top, this.ui.bottom]) {
            bar.classList.toggle("untimed", Boolean(game && game.untimed))
            const color = bar.dataset.color
            const ms = game ? game.clock.remaining(color) : 0
            bar.querySelector(".clock").textContent = game ? formatClock(ms) : "–:––"
            bar.classList.toggle("running", Boolean(game && game.clock.running === color))
            bar.classList.toggle("low", Boolean(game && ms < LOW_TIME_MS))
        }
    }

    renderStatus({game, engineReady, engineFault, premove}) {
        let text
        let kind = ""
        if (!game) {
            text = engineFault ? `The engine could not be loaded: ${engineFault}.`
                : engineReady ? "Start a new game to play." : "Loading the engine…"
            kind = engineFault ? "fault" : ""
        } else if (game.result) {
            text = game.result.reason
            kind = game.result.score === "*" ? "fault" : "over"
        } else if (!engineReady) {
            text = "Loading the engine…"
        } else if (game.turn === game.human) {
            text = game.chess.inCheck() ? "Check! Your move." : "Your move."
        } else {
            text = premove ? `${ENGINE_NAME} is thinking… Your premove ${premove.from}-${premove.to} is queued.`
                : `${ENGINE_NAME} is thinking…`
        }
        this.ui.status.textContent = text
        this.ui.status.className = `status ${kind}`
    }
}

function findKing(board, color) {
    for (const file of "abcdefgh") {
        for (let rank = 1; rank <= 8; rank++) {
            if (board.getPiece(file + rank) === color + "k") {
                return file + rank
            }
        }
    }
    return null
}
