// The page: a board, two clocks, the move list and the controls around one Game and the engine.

import {Chessboard, COLOR, INPUT_EVENT_TYPE, FEN} from "./vendor/cm-chessboard/src/Chessboard.js"
import {Markers, MARKER_TYPE} from "./vendor/cm-chessboard/src/extensions/markers/Markers.js"
import {PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE} from "./vendor/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js"
import {Accessibility} from "./vendor/cm-chessboard/src/extensions/accessibility/Accessibility.js"
import {Engine, EngineCancelled} from "./engine.js"
import {Game} from "./game.js"
import {PageView} from "./view.js"
import {SetupDialog} from "./setup.js"

const LOG_LINES = 400

const $ = (id) => document.getElementById(id)
const ui = {
    status: $("status"),
    moves: $("moves"),
    movesEmpty: $("moves-empty"),
    log: $("log"),
    top: $("player-top"),
    bottom: $("player-bottom"),
    newGame: $("new-game"),
    flip: $("flip"),
    resign: $("resign"),
    copyPgn: $("copy-pgn"),
    setup: $("setup"),
    setupForm: $("setup-form"),
    setupCancel: $("setup-cancel"),
    minutes: $("minutes"),
    increment: $("increment"),
    presets: $("presets"),
    pgnDialog: $("pgn-dialog"),
    pgnText: $("pgn-text"),
    toast: $("toast")
}

const board = new Chessboard($("board"), {
    position: FEN.start,
    assetsUrl: "vendor/cm-chessboard/assets/",
    style: {cssClass: "ostrel", pieces: {file: "pieces/standard.svg"}, animationDuration: 200},
    extensions: [
        {class: Markers, props: {autoMarkers: MARKER_TYPE.square}},
        {class: PromotionDialog, props: {language: "en"}},
        {class: Accessibility, props: {language: "en", keyboardMoveInput: true, brailleNotationInAlt: true,
            movePieceForm: false, boardAsTable: false, piecesAsList: false}}
    ]
})

const view = new PageView(ui, board)
let game = null
let orientation = COLOR.white
let engineBroken = null // why the engine could not run, once it could not

const logLines = []
const engine = new Engine({
    onLine: (direction, line) => {
        logLines.push(`${(performance.now() / 1000).toFixed(3).padStart(8)} ${direction === "out" ? ">" : "<"} ${line}`)
        if (logLines.length > LOG_LINES) {
            logLines.splice(0, logLines.length - LOG_LINES)
        }
        ui.log.textContent = logLines.join("\n")
    },
    onFault: (message) => {
        engineBroken = message
        if (game && !game.over) {
            game.finish("*", `Engine fault: ${message}.`, "abandoned")
        }
        render()
    }
})
// ---- Moves by the person ----

function onMoveInput(event) {
    switch (event.type) {
        case INPUT_EVENT_TYPE.moveInputStarted: {
            const moves = humanToMove() ? game.movesFrom(event.squareFrom) : []
            view.showTargets(moves)
            return moves.length > 0
        }
        case INPUT_EVENT_TYPE.validateMoveInput: {
            view.hideTargets()
            const candidates = game.movesFrom(event.squareFrom).filter((move) => move.to === event.squareTo)
            if (candidates.length === 0) {
                return false
            }
            const {squareFrom, squareTo} = event
            // The board moves the piece itself once this returns; the game's move (with castling's rook,
            // en passant's victim or the promoted piece) replaces it right after.
            if (candidates.some((move) => move.promotion)) {
                setTimeout(() => askPromotion(squareFrom, squareTo))
            } else {
                setTimeout(() => commitHumanMove(squareFrom, squareTo))
            }
            return true
        }
        case INPUT_EVENT_TYPE.moveInputCanceled:
            view.hideTargets()
            break
    }
}

function askPromotion(from, to) {
    board.disableMoveInput()
    board.showPromotionDialog(to, game.human, (result) => {
        if (result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
            commitHumanMove(from, to, result.piece.charAt(1))
        } else {
            board.setPosition(game.chess.fen(), true)
            enableInputIfHumanToMove()
        }
    })
}

function commitHumanMove(from, to, promotion) {
    const move = game && game.playHuman(from, to, promotion)
    if (!move) {
        board.setPosition(game ? game.chess.fen() : FEN.start, true)
        enableInputIfHumanToMove()
        return
    }
    afterMove(move)
}

function humanToMove() {
    return game && !game.over && game.turn === game.human
}

function enableInputIfHumanToMove() {
    board.disableMoveInput()
    if (humanToMove()) {
        board.enableMoveInput(onMoveInput, game.human)
    }
}

// ---- Moves by the engine ----

async function engineTurn() {
    const current = game
    const {clock} = current
    render()
    let word
    try {
        word = await engine.search(current.uciMoves(), {
            wtime: clock.remaining("w"), btime: clock.remaining("b"),
            winc: current.incrementMs, binc: current.incrementMs
        })
    } catch (error) {
        if (!(error instanceof EngineCancelled)) {
            console.error(error)
        }
        return
    }
    if (current !== game || current.over) {
        return // a new game started, or the engine's flag fell while it thought
    }
    const move = current.playEngine(word)
    if (!move) {
        current.engineFault(word)
        render()
        return
    }
    afterMove(move)
}

// ---- After every move ----

function afterMove(move) {
    board.setPosition(game.chess.fen(), true)
    render()
    if (!game.over && game.turn === game.engine) {
        engineTurn()
    } else {
        enableInputIfHumanToMove()
    }
}

// ---- Drawing ----

function render() {
    view.render({game, orientation, engineReady: engine.ready, engineFault: engineBroken})
    if (!game || game.over) {
        board.disableMoveInput()
    }
}

// The clocks run between moves; a fallen flag ends the game even while the engine thinks.
function tick() {
    if (game && !game.over && game.clock.running) {
        const color = game.clock.running
        if (game.clock.remaining(color) <= 0) {
            game.flagFell(color)
            render()
            if (engine.thinking) {
                engine.restart()
            }
        } else {
            view.renderClocks(game)
        }
    }
    requestAnimationFrame(tick)
}

// ---- Controls ----

function startGame({side, baseMs, incrementMs}) {
    if (engine.thinking) {
        engine.restart()
    }
    const human = side === "random" ? (Math.random() < 0.5 ? "w" : "b") : side
    game = new Game({human, baseMs, incrementMs})
    orientation = human === "w" ? COLOR.white : COLOR.black
    board.setOrientation(orientation, false)
    board.setPosition(FEN.start, false)
    render()
    if (game.turn === game.engine) {
        engineTurn()
    } else {
        enableInputIfHumanToMove()
    }
}

const setup = new SetupDialog(ui, startGame)
ui.newGame.addEventListener("click", () => setup.open())

let turning = false
ui.flip.addEventListener("click", async () => {
    if (turning) {
        return // the board takes one turn at a time
    }
    turning = true
    orientation = orientation === COLOR.white ? COLOR.black : COLOR.white
    await board.setOrientation(orientation, true)
    turning = false
    render()
})

let resignArmed = null
ui.resign.addEventListener("click", () => {
    if (!game || game.over) {
        return
    }
    if (!resignArmed) {
        ui.resign.textContent = "Really resign?"
        ui.resign.classList.add("armed")
        resignArmed = setTimeout(disarmResign, 3000)
        return
    }
    disarmResign()
    game.resign()
    if (engine.thinking) {
        engine.restart()
    }
    render()
})

function disarmResign() {
    clearTimeout(resignArmed)
    resignArmed = null
    ui.resign.textContent = "Resign"
    ui.resign.classList.remove("armed")
}

ui.copyPgn.addEventListener("click", async () => {
    const pgn = game.pgn()
    try {
        await navigator.clipboard.writeText(pgn)
        showToast("PGN copied to the clipboard.")
    } catch {
        ui.pgnText.value = pgn
        ui.pgnDialog.showModal()
        ui.pgnText.select()
    }
})

let toastTimer = null
function showToast(text) {
    ui.toast.textContent = text
    ui.toast.hidden = false
    clearTimeout(toastTimer)
    toastTimer = setTimeout(() => { ui.toast.hidden = true }, 2500)
}

// ---- Start ----

// A turned phone or a resized window keeps the latest move in view.
window.addEventListener("resize", () => view.scrollMoves())

render()
requestAnimationFrame(tick)
engine.whenReady().then(render)
if (!setup.startFromAddress(location.search)) {
    setup.open()
}
