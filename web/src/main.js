// The page: a board, two clocks, the move list and the controls around one Game and the engine.

import {Chessboard, COLOR, INPUT_EVENT_TYPE, FEN} from "cm-chessboard/src/Chessboard.js"
import {BoardMarks} from "./board-marks.js"
import {Engine, EngineCancelled} from "./engine.js"
import {Game} from "./game.js"
import {PageView} from "./view.js"
import {SetupDialog} from "./setup.js"
import {PromotionChooser} from "./promotion.js"
import {KeyboardInput} from "./keyboard.js"
import {Sounds} from "./sound.js"
import {loadGame, saveGame} from "./saved-game.js"

const LOG_LINES = 400

const $ = (id) => document.getElementById(id)
const ui = {
    status: $("status"),
    moves: $("moves"),
    movesEmpty: $("moves-empty"),
    log: $("log"),
    top: $("player-top"),
    bottom: $("player-bottom"),
    boardFrame: $("board-frame"),
    reviewMark: $("review-mark"),
    reviewText: $("review-text"),
    reviewLive: $("review-live"),
    newGame: $("new-game"),
    takeback: $("takeback"),
    flip: $("flip"),
    resign: $("resign"),
    copyPgn: $("copy-pgn"),
    downloadPgn: $("download-pgn"),
    mute: $("mute"),
    levelNote: $("level-note"),
    setup: $("setup"),
    setupForm: $("setup-form"),
    setupCancel: $("setup-cancel"),
    setupPlay: $("setup-play"),
    setupWarning: $("setup-warning"),
    level: $("level"),
    levelValue: $("level-value"),
    levelMeaning: $("level-meaning"),
    minutes: $("minutes"),
    increment: $("increment"),
    presets: $("presets"),
    custom: $("custom"),
    pgnDialog: $("pgn-dialog"),
    pgnText: $("pgn-text"),
    toast: $("toast"),
    announce: $("announce")
}

let storage = null
try {
    storage = window.localStorage
} catch {
    // storage switched off: games and the mute switch last only while the page is open
}

const board = new Chessboard($("board"), {
    position: FEN.start,
    assetsUrl: "assets/",
    style: {cssClass: "ostrel", pieces: {file: "pieces/standard.svg"}, animationDuration: 120},
    extensions: [{class: BoardMarks}]
})
const promotion = new PromotionChooser(ui.boardFrame, "")
const sounds = new Sounds(storage)

const keyboard = new KeyboardInput(ui.boardFrame, board.view.svg, {
    orientation: () => orientation,
    pick: (square) => {
        const moves = humanToMove() && reviewPly === null ? game.movesFrom(square) : []
        view.showTargets(moves)
        return moves.length > 0
    },
    drop: (from, to) => {
        view.hideTargets()
        const candidates = humanToMove() ? game.movesFrom(from).filter((move) => move.to === to) : []
        if (candidates.some((move) => move.promotion)) {
            askPromotion(from, to)
        } else if (candidates.length > 0) {
            commitHumanMove(from, to, undefined, true)
        }
    }
})

const view = new PageView(ui, board)
let game = null
let orientation = COLOR.white
let engineBroken = null // why the engine could not run, once it could not
let reviewPly = null // the ply shown while looking back; null when the board shows the live game
let premove = null // {from, to}: the person's move queued while the engine thinks
let held = null // the square of the piece the person has picked up, while it is in hand

const logLines = []
const engine = new Engine({
    worker: window.ostrelWorker ?? null,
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
            gameEnded()
        }
        render()
    }
})

// ---- Moves by the person ----

// The person's pieces stay movable through the whole game: on the engine's turn a move becomes a
// premove, so no click is lost when the engine's reply lands.
function onMoveInput(event) {
    if (!game || game.over || reviewPly !== null) {
        return false
    }
    const premoving = game.turn !== game.human
    switch (event.type) {
        case INPUT_EVENT_TYPE.moveInputStarted: {
            if (premoving) {
                clearPremove()
                held = board.getPiece(event.squareFrom)?.[0] === game.human ? event.squareFrom : null
                return held !== null
            }
            const moves = game.movesFrom(event.squareFrom)
            view.showTargets(moves)
            held = moves.length > 0 ? event.squareFrom : null
            return held !== null
        }
        case INPUT_EVENT_TYPE.validateMoveInput: {
            held = null
            view.hideTargets()
            const {squareFrom, squareTo} = event
            if (premoving) {
                premove = {from: squareFrom, to: squareTo}
                render()
                return false // the piece goes back to its square until the move can be played
            }
            const candidates = game.movesFrom(squareFrom).filter((move) => move.to === squareTo)
            if (candidates.length === 0) {
                return false
            }
            // The game's move goes to the board at once (with castling's rook, en passant's victim or
            // the promoted piece), and the board is told its own move failed: it then takes the next
            // click at once, where a completed move would keep it busy until its redraw, and a
            // click right after the engine's reply would be lost.
            if (candidates.some((move) => move.promotion)) {
                setTimeout(() => {
                    board.movePiece(squareFrom, squareTo, false)
                    askPromotion(squareFrom, squareTo)
                })
            } else {
                commitHumanMove(squareFrom, squareTo)
            }
            return false
        }
        case INPUT_EVENT_TYPE.moveInputCanceled:
            held = null
            view.hideTargets()
            break
    }
}

async function askPromotion(from, to) {
    const current = game
    const piece = await promotion.choose(to, current.human, orientation)
    if (current !== game) {
        return // a new game began while the chooser was open
    }
    if (piece) {
        commitHumanMove(from, to, piece)
    } else {
        board.setPosition(game.chess.fen(), false)
    }
}

function humanToMove() {
    return game && !game.over && game.turn === game.human
}

// animate: the board has not moved the piece itself (a move made with the keyboard).
function commitHumanMove(from, to, promotionPiece, animate = false) {
    const move = game && game.playHuman(from, to, promotionPiece)
    if (!move) {
        board.setPosition(game ? game.chess.fen() : FEN.start, false)
        return
    }
    afterMove(move, animate)
}

function clearPremove() {
    if (premove) {
        premove = null
        render()
    }
}

// A click on the board that does not start a move of the person's own piece cancels the premove.
ui.boardFrame.addEventListener("pointerdown", (event) => {
    const square = event.target.getAttribute?.("data-square")
    if (premove && (!square || board.getPiece(square)?.[0] !== game?.human)) {
        clearPremove()
    }
}, true)

function playPremove() {
    const queued = premove
    premove = null
    if (!queued || !game || game.over || game.turn !== game.human) {
        return false
    }
    const candidates = game.movesFrom(queued.from).filter((move) => move.to === queued.to)
    if (candidates.length === 0) {
        return false // the engine's reply made it illegal
    }
    const move = game.playHuman(queued.from, queued.to, candidates[0].promotion ? "q" : undefined)
    afterMove(move, true)
    return true
}

// ---- Moves by the engine ----

async function engineTurn() {
    const current = game
    render()
    await engine.whenReady()
    if (current !== game || current.over || current.turn !== current.engine) {
        return
    }
    current.start()
    let word
    try {
        word = await engine.search(current.uciMoves(), current.goClocks())
    } catch (error) {
        if (!(error instanceof EngineCancelled)) {
            console.error(error)
        }
        return
    }
    if (current !== game || current.over || current.turn !== current.engine) {
        return // a new game started, a takeback, or the engine's flag fell while it thought
    }
    const move = current.playEngine(word)
    if (!move) {
        current.engineFault(word)
        gameEnded()
        render()
        return
    }
    ui.announce.textContent = `Ostrel played ${move.san}.` // for a screen reader; the board says it to the eye
    afterMove(move, true)
    if (!playPremove() && held && humanToMove()) {
        view.showTargets(game.movesFrom(held)) // picked up while the engine thought: its moves now
    }
}

// ---- After every move ----

// The board shows the move at once (the engine's sliding briefly), the clocks and list with it.
function afterMove(move, animate) {
    if (reviewPly === null) {
        board.setPosition(game.chess.fen(), animate)
    }
    sounds.play(sounds.forMove(move, game.chess))
    save()
    render()
    if (game.over) {
        gameEnded()
    } else if (game.turn === game.engine) {
        engineTurn()
    }
}

// The board takes no more moves and lets go of the keyboard.
function gameEnded() {
    premove = null
    promotion.close()
    board.disableMoveInput()
    keyboard.setEnabled(false)
    save()
}

function save() {
    if (game) {
        saveGame(storage, game)
    }
}

// ---- Drawing ----

function render() {
    view.render({game, orientation, engineReady: engine.ready, engineFault: engineBroken, reviewPly, premove})
}

// The clocks run between moves; a fallen flag ends the game even while the engine thinks.
function tick() {
    if (game && !game.over && game.clock.running) {
        const color = game.clock.running
        if (game.clock.remaining(color) <= 0) {
            game.flagFell(color)
            if (engine.thinking) {
                engine.restart()
            }
            sounds.play("end")
            gameEnded()
            render()
        } else {
            view.renderClocks(game)
        }
    }
    requestAnimationFrame(tick)
}

// ---- Looking back through the game ----

function review(ply) {
    if (!game) {
        return
    }
    const plies = game.plies
    const target = Math.max(0, Math.min(plies, ply))
    reviewPly = target === plies ? null : target
    board.setPosition(reviewPly === null ? game.chess.fen() : game.fenAt(reviewPly), false)
    view.hideTargets()
    render()
}

ui.moves.addEventListener("click", (event) => {
    const san = event.target.closest(".san")
    if (san) {
        review(Number(san.dataset.ply))
    }
})
ui.reviewLive.addEventListener("click", () => review(Infinity))

document.addEventListener("keydown", (event) => {
    const target = event.target
    if (!game || event.altKey || event.ctrlKey || event.metaKey || ui.setup.open || ui.pgnDialog.open ||
        promotion.open || target.closest?.("#board, input, textarea, select, dialog")) {
        return // the board's own keyboard cursor and the form fields keep their keys
    }
    const shown = reviewPly ?? game.plies
    const to = {ArrowLeft: shown - 1, ArrowRight: shown + 1, ArrowUp: 0, Home: 0, ArrowDown: Infinity, End: Infinity}[event.key]
    if (to !== undefined) {
        event.preventDefault()
        review(to)
    }
})

// ---- Controls ----

function startGame({side, baseMs, incrementMs, untimed, level}) {
    if (engine.thinking) {
        engine.restart()
    }
    if (game && !game.over) {
        game.resign() // the dialog said so before Play
    }
    promotion.close()
    premove = null
    reviewPly = null
    const human = side === "random" ? (Math.random() < 0.5 ? "w" : "b") : side
    game = new Game({human, baseMs, incrementMs, untimed, level})
    begin()
}

// Shows the game (new or restored) and gives the move to whoever has it.
function begin() {
    orientation = game.human === "w" ? COLOR.white : COLOR.black
    board.setOrientation(orientation, false)
    board.setPosition(game.chess.fen(), false)
    board.disableMoveInput()
    keyboard.setEnabled(false)
    save()
    render()
    if (game.over) {
        return
    }
    board.enableMoveInput(onMoveInput, game.human)
    keyboard.setEnabled(true)
    if (game.turn === game.engine) {
        engineTurn()
    } else {
        engine.whenReady().then(() => {
            game.start()
            render()
        })
    }
}

const setup = new SetupDialog(ui, startGame, () => Boolean(game && !game.over && game.plies > 0))
ui.newGame.addEventListener("click", () => setup.open())

let turning = false
ui.flip.addEventListener("click", async () => {
    if (turning) {
        return // the board takes one turn at a time
    }
    turning = true
    orientation = orientation === COLOR.white ? COLOR.black : COLOR.white
    promotion.close()
    await board.setOrientation(orientation, true)
    turning = false
    render()
})

ui.takeback.addEventListener("click", () => {
    if (!game || !game.canTakeBack) {
        return
    }
    if (engine.thinking) {
        engine.restart() // the engine is sent the shorter game on its next turn
    }
    premove = null
    promotion.close()
    game.takeBack()
    reviewPly = null
    board.setPosition(game.chess.fen(), true)
    save()
    render()
})

let resignArmed = null
ui.resign.addEventListener("click", () => {
    if (!game || game.over) {
        return
    }
    if (game.canAbort) {
        game.abort()
    } else if (!resignArmed) {
        ui.resign.textContent = "Really resign?"
        ui.resign.classList.add("armed")
        resignArmed = setTimeout(disarmResign, 3000)
        return
    } else {
        disarmResign()
        game.resign()
    }
    if (engine.thinking) {
        engine.restart()
    }
    sounds.play("end")
    gameEnded()
    render()
})

function disarmResign() {
    clearTimeout(resignArmed)
    resignArmed = null
    ui.resign.classList.remove("armed")
    render()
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

ui.downloadPgn.addEventListener("click", () => {
    const date = game.startDate
    const pad = (n) => String(n).padStart(2, "0")
    const link = document.createElement("a")
    link.href = URL.createObjectURL(new Blob([game.pgn() + "\n"], {type: "application/x-chess-pgn"}))
    link.download = `ostrel-${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}-` +
        `${pad(date.getHours())}${pad(date.getMinutes())}.pgn`
    document.body.append(link)
    link.click()
    link.remove()
    setTimeout(() => URL.revokeObjectURL(link.href), 1000)
})

function renderMute() {
    ui.mute.setAttribute("aria-pressed", String(sounds.muted))
    ui.mute.title = sounds.muted ? "Sound off (click to turn on)" : "Sound on (click to mute)"
}
ui.mute.addEventListener("click", () => {
    sounds.setMuted(!sounds.muted)
    renderMute()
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
// The clocks as they stand when the page goes away, so that a reload charges the time between.
window.addEventListener("pagehide", save)

if ("serviceWorker" in navigator && location.protocol !== "file:") {
    navigator.serviceWorker.register("sw.js").catch(() => {})
}

renderMute()
render()
requestAnimationFrame(tick)
engine.whenReady().then(render)
const saved = loadGame(storage)
if (setup.startFromAddress(location.search)) {
    history.replaceState(null, "", location.pathname) // a reload goes on with this game, not a new one
} else if (saved) {
    game = saved
    begin()
    if (!game.over) {
        showToast("Your game goes on where you left it.")
    }
} else {
    setup.open()
}
