// The page: a board, two clocks, the move list and the controls around one Game and the engine.

import {Chessboard, COLOR, INPUT_EVENT_TYPE, FEN} from "./vendor/cm-chessboard/src/Chessboard.js"
import {Markers, MARKER_TYPE} from "./vendor/cm-chessboard/src/extensions/markers/Markers.js"
import {PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE} from "./vendor/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js"
import {Accessibility} from "./vendor/cm-chessboard/src/extensions/accessibility/Accessibility.js"
import {Engine, EngineCancelled} from "./engine.js"
import {Game, ENGINE_NAME, PLAYER_NAME} from "./game.js"
import {formatClock} from "./clock.js"

const LOG_LINES = 400
const LOW_TIME_MS = 20000
const MARK = {
    target: MARKER_TYPE.dot,
    capture: MARKER_TYPE.bevel,
    lastMove: {class: "marker-last-move", slice: "markerSquare"},
    check: {class: "marker-check", slice: "markerCircleFilled"}
}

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
let engineBroken = null
let game = null
let orientation = COLOR.white

// ---- Moves by the person ----

function onMoveInput(event) {
    switch (event.type) {
        case INPUT_EVENT_TYPE.moveInputStarted: {
            const moves = humanToMove() ? game.movesFrom(event.squareFrom) : []
            showTargets(moves)
            return moves.length > 0
        }
        case INPUT_EVENT_TYPE.validateMoveInput: {
            board.removeMarkers(MARK.target)
            board.removeMarkers(MARK.capture)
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
            board.removeMarkers(MARK.target)
            board.removeMarkers(MARK.capture)
            break
    }
}

function showTargets(moves) {
    board.removeMarkers(MARK.target)
    board.removeMarkers(MARK.capture)
    for (const move of moves) {
        board.addMarker(move.captured ? MARK.capture : MARK.target, move.to)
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

// ---- Drawing the page from the game ----

function render() {
    renderMarkers()
    renderMoves()
    renderPlayers()
    renderClocks()
    renderStatus()
    ui.resign.disabled = !game || game.over
    ui.copyPgn.disabled = !game || game.chess.history().length === 0
    if (!game || game.over) {
        board.disableMoveInput()
    }
}

function renderMarkers() {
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

function renderMoves() {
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
        item.textContent = game.result.score.replace("1/2", "½").replace("1/2", "½")
        ui.moves.append(item)
    }
    ui.movesEmpty.hidden = history.length > 0
    ui.moves.scrollTop = ui.moves.scrollHeight // the list scrolls, never the page (the board stays in view)
}

// The top bar shows the side at the top of the board.
function renderPlayers() {
    const bottomColor = orientation === COLOR.white ? "w" : "b"
    for (const [bar, color] of [[ui.bottom, bottomColor], [ui.top, bottomColor === "w" ? "b" : "w"]]) {
        bar.dataset.color = color
        const isEngine = game ? game.engine === color : color === "b"
        bar.querySelector(".name").textContent = isEngine ? ENGINE_NAME : PLAYER_NAME
        bar.dataset.who = isEngine ? "engine" : "human"
        bar.querySelector(".thinking").hidden = !(isEngine && game && !game.over && game.turn === color)
    }
}

function renderClocks() {
    for (const bar of [ui.top, ui.bottom]) {
        const color = bar.dataset.color
        const clock = bar.querySelector(".clock")
        const ms = game ? game.clock.remaining(color) : 0
        clock.textContent = game ? formatClock(ms) : "–:––"
        bar.classList.toggle("running", Boolean(game && game.clock.running === color))
        bar.classList.toggle("low", Boolean(game && ms < LOW_TIME_MS))
    }
}

function renderStatus() {
    let text
    let kind = ""
    if (!game) {
        text = engineBroken ? `The engine could not be loaded: ${engineBroken}.`
            : engine.ready ? "Start a new game to play." : "Loading the engine…"
        kind = engineBroken ? "fault" : ""
    } else if (game.result) {
        text = game.result.reason
        kind = game.result.score === "*" ? "fault" : "over"
    } else if (game.turn === game.human) {
        text = game.chess.inCheck() ? "Check! Your move." : "Your move."
    } else {
        text = `${ENGINE_NAME} is thinking…`
    }
    ui.status.textContent = text
    ui.status.className = `status ${kind}`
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
            renderClocks()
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

function openSetup() {
    syncPresets()
    ui.setup.showModal()
}

function readTimeControl() {
    const minutes = Number(ui.minutes.value)
    const increment = Number(ui.increment.value)
    return {baseMs: Math.round(minutes * 60000), incrementMs: Math.round(increment * 1000)}
}

function syncPresets() {
    const current = `${Number(ui.minutes.value)}+${Number(ui.increment.value)}`
    for (const button of ui.presets.querySelectorAll("button")) {
        button.setAttribute("aria-pressed", String(button.dataset.time === current))
    }
}

ui.presets.addEventListener("click", (event) => {
    const button = event.target.closest("button[data-time]")
    if (button) {
        const [minutes, increment] = button.dataset.time.split("+")
        ui.minutes.value = minutes
        ui.increment.value = increment
        syncPresets()
    }
})
ui.minutes.addEventListener("input", syncPresets)
ui.increment.addEventListener("input", syncPresets)

ui.setupForm.addEventListener("submit", (event) => {
    if (event.submitter?.value !== "play") {
        return
    }
    const side = new FormData(ui.setupForm).get("side")
    startGame({side, ...readTimeControl()})
})
ui.setupCancel.addEventListener("click", () => ui.setup.close())
ui.newGame.addEventListener("click", openSetup)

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

// A link such as ?side=b&time=5%2B3 (or 5+3, read as "5 3") starts that game at once; otherwise the new-game dialog opens.
function startFromAddress() {
    const params = new URLSearchParams(location.search)
    const side = params.get("side")
    const time = /^(\d+(?:\.\d+)?)[+ ](\d+)$/.exec(params.get("time") ?? "")
    if (!["w", "b", "random"].includes(side) || !time) {
        return false
    }
    ui.minutes.value = time[1]
    ui.increment.value = time[2]
    startGame({side, ...readTimeControl()})
    return true
}

// A turned phone or a resized window keeps the latest move in view.
window.addEventListener("resize", () => { ui.moves.scrollTop = ui.moves.scrollHeight })

render()
requestAnimationFrame(tick)
engine.whenReady().then(() => {
    if (!game) {
        renderStatus()
    }
})
if (!startFromAddress()) {
    openSetup()
}
