// The new-game dialog: a colour and a time control (a preset or any minutes and increment), and the
// links that start a game at once (?side=b&time=5%2B3).

export class SetupDialog {
    // onStart({side: "w" | "b" | "random", baseMs, incrementMs}) is called when a game should begin.
    constructor(ui, onStart) {
        this.ui = ui
        this.onStart = onStart
        ui.presets.addEventListener("click", (event) => {
            const button = event.target.closest("button[data-time]")
            if (button) {
                const [minutes, increment] = button.dataset.time.split("+")
                ui.minutes.value = minutes
                ui.increment.value = increment
                this.syncPresets()
            }
        })
        ui.minutes.addEventListener("input", () => this.syncPresets())
        ui.increment.addEventListener("input", () => this.syncPresets())
        ui.setupForm.addEventListener("submit", (event) => {
            if (event.submitter?.value === "play") {
                this.onStart({side: new FormData(ui.setupForm).get("side"), ...this.timeControl()})
            }
        })
        ui.setupCancel.addEventListener("click", () => ui.setup.close())
    }

    open() {
        this.syncPresets()
        this.ui.setup.showModal()
    }

    timeControl() {
        return {
            baseMs: Math.round(Number(this.ui.minutes.value) * 60000),
            incrementMs: Math.round(Number(this.ui.increment.value) * 1000)
        }
    }

    // The preset that matches the two fields shows as chosen.
    syncPresets() {
        const current = `${Number(this.ui.minutes.value)}+${Number(this.ui.increment.value)}`
        for (const button of this.ui.presets.querySelectorAll("button")) {
            button.setAttribute("aria-pressed", String(button.dataset.time === current))
        }
    }

    // A query such as ?side=b&time=5%2B3 starts that game (an unescaped + reads as a space, and is
    // taken too); returns false when the address names no game.
    startFromAddress(search) {
        const params = new URLSearchParams(search)
        const side = params.get("side")
        const time = /^(\d+(?:\.\d+)?)[+ ](\d+)$/.exec(params.get("time") ?? "")
        if (!["w", "b", "random"].includes(side) || !time || Number(time[1]) <= 0) {
            return false
        }
        this.ui.minutes.value = time[1]
        this.ui.increment.value = time[2]
        this.onStart({side, ...this.timeControl()})
        return true
    }
}
