// The new-game dialog: a colour, a strength level and a time control (no clock, a preset or any
// minutes and increment), and the links that start a game at once (?side=b&time=5%2B3&level=4).

import {TOP_LEVEL, levelShare, untimedNodes} from "./levels.js"

// 2.4 M, 600 k, 37.5 k
function count(nodes) {
    const round = (value) => String(Number(value.toPrecision(3)))
    return nodes >= 1e6 ? `${round(nodes / 1e6)} M` : `${round(nodes / 1e3)} k`
}

export function levelMeaning(level) {
    if (level >= TOP_LEVEL) {
        return "The engine's full strength: it spends its whole clock as it would in a match."
    }
    if (levelShare(level) === 0) {
        return "The weakest: the engine plays its best move one ply deep, at once."
    }
    return `The engine is sent 1/${1 / levelShare(level)} of its clock: ${count(untimedNodes(level))} nodes a ` +
        "move without clocks, less as its clock runs down."
}

export class SetupDialog {
    // onStart({side: "w" | "b" | "random", baseMs, incrementMs, untimed, level}) begins a game;
    // gameRunning() tells whether starting one would end a game in progress.
    constructor(ui, onStart, gameRunning) {
        this.ui = ui
        this.onStart = onStart
        this.gameRunning = gameRunning
        this.untimed = true
        ui.presets.addEventListener("click", (event) => {
            const button = event.target.closest("button[data-time]")
            if (button) {
                this.untimed = button.dataset.time === "none"
                if (!this.untimed) {
                    const [minutes, increment] = button.dataset.time.split("+")
                    ui.minutes.value = minutes
                    ui.increment.value = increment
                }
                this.sync()
            }
        })
        const typed = () => {
            this.untimed = false
            this.sync()
        }
        ui.minutes.addEventListener("input", typed)
        ui.increment.addEventListener("input", typed)
        ui.level.addEventListener("input", () => this.sync())
        ui.setupForm.addEventListener("submit", (event) => {
            if (event.submitter?.value === "play") {
                this.onStart({side: new FormData(ui.setupForm).get("side"), ...this.timeControl()})
            }
        })
        ui.setupCancel.addEventListener("click", () => ui.setup.close())
    }

    open() {
        this.sync()
        const running = this.gameRunning()
        this.ui.setupWarning.hidden = !running
        this.ui.setupPlay.textContent = running ? "Resign and play" : "Play"
        this.ui.setup.showModal()
    }

    timeControl() {
        return {
            untimed: this.untimed,
            level: Number(this.ui.level.value),
            baseMs: Math.round(Number(this.ui.minutes.value) * 60000),
            incrementMs: Math.round(Number(this.ui.increment.value) * 1000)
        }
    }

    // The preset that matches the fields shows as chosen, and the level says what it means.
    sync() {
        const {ui} = this
        const current = this.untimed ? "none" : `${Number(ui.minutes.value)}+${Number(ui.increment.value)}`
        for (const button of ui.presets.querySelectorAll("button")) {
            button.setAttribute("aria-pressed", String(button.dataset.time === current))
        }
        ui.custom.classList.toggle("inactive", this.untimed)
        ui.levelValue.textContent = `level ${ui.level.value} of ${TOP_LEVEL}`
        ui.levelMeaning.textContent = levelMeaning(Number(ui.level.value))
    }

    // A query such as ?side=b&time=5%2B3 (or time=none) and an optional level=1..8 starts that game
    // (an unescaped + reads as a space, and is taken too); returns false when it names no game.
    startFromAddress(search) {
        const params = new URLSearchParams(search)
        const side = params.get("side")
        const timeText = params.get("time") ?? ""
        const time = /^(\d+(?:\.\d+)?)[+ ](\d+)$/.exec(timeText)
        const level = params.has("level") ? Number(params.get("level")) : TOP_LEVEL
        if (!["w", "b", "random"].includes(side) || !(timeText === "none" || (time && Number(time[1]) > 0)) ||
            !Number.isInteger(level) || level < 1 || level > TOP_LEVEL) {
            return false
        }
        this.untimed = timeText === "none"
        if (time) {
            this.ui.minutes.value = time[1]
            this.ui.increment.value = time[2]
        }
        this.ui.level.value = String(level)
        this.onStart({side, ...this.timeControl()})
        return true
    }
}
