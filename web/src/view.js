// Draws the page from the game: the markers on the board, the move list, the player bars with their
// clocks and the status line. It reads the game and never changes it.

import {COLOR} from "./vendor/cm-chessboard/src/Chessboard.js"
import {ENGINE_NAME, PLAYER_NAME} from "./game.js"
import {formatClock} from "./clock.js"

const LOW_TIME_MS = 20000
export const MARK = {
    target: {class: "marker-dot", slice: "markerDot", position: "above"},
    capture: {class: "marker-bevel", slice: "markerBevel"},
    lastMove: {class: "marker-last-move", slice: "markerSquare"},
    check: {class: "marker-check", slice: "markerCircleFilled"}
}

export class PageView {
    constructor(ui, board) {
        this.ui = ui
        this.board = board
    }

    // state: {game, orientation, engineReady, engineFault}
    render(state) {
        const {ui} = this
        const {game} = state
        this.renderMarkers(game)
        this.renderMoves(game)
        this.renderPlayers(game, state.orientation)
        this.renderClocks(game)
        this.renderStatus(state)
        ui.resign.disabled = !game || game.over
        ui.copyPgn.disabled = !game || game.chess.history().length === 0
    }

    renderMarkers(game) {
        const {board} = this
        board.removeMarkers(MARK.lastMove)
        board.removeMarkers(MARK.check)
        if (!game) {
            return
        }
        const history = game.chess.history({verbose: true})
        const last = history[history.length - 1]
        if (last) {
            board.addMarker(MARK.lastMove, last.from)
            board.addMarker(MARK.lastMove, last.to)
        }
        if (game.chess.inCheck()) {
            const king = game.chess.board().flat().find((square) => square && square.type === "k" && square.color === game.turn)
            board.addMarker(MARK.check, king.square)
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

    renderMoves(game) {
        const {ui} = this
        const history = game ? game.chess.history() : []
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
                    san.className = "san" + (ply === history.length - 1 ? " last" : "")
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

    // The list scrolls to its latest move, never the page, so the board stays in view on a phone.
    scrollMoves() {
        this.ui.moves.scrollTop = this.ui.moves.scrollHeight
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
            const color = bar.dataset.color
            const ms = game ? game.clock.remaining(color) : 0
            bar.querySelector(".clock").textContent = game ? formatClock(ms) : "–:––"
            bar.classList.toggle("running", Boolean(game && game.clock.running === color))
            bar.classList.toggle("low", Boolean(game && ms < LOW_TIME_MS))
        }
    }

    renderStatus({game, engineReady, engineFault}) {
        let text
        let kind = ""
        if (!game) {
            text = engineFault ? `The engine could not be loaded: ${engineFault}.`
                : engineReady ? "Start a new game to play." : "Loading the engine…"
            kind = engineFault ? "fault" : ""
        } else if (game.result) {
            text = game.result.reason
            kind = game.result.score === "*" ? "fault" : "over"
        } else if (game.turn === game.human) {
            text = game.chess.inCheck() ? "Check! Your move." : "Your move."
        } else {
            text = `${ENGINE_NAME} is thinking…`
        }
        this.ui.status.textContent = text
        this.ui.status.className = `status ${kind}`
    }
}
