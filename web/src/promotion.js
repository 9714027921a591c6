// The promotion chooser: four pieces in a column over the board, starting on the promotion square
// and running towards the board's middle, one square wide. Escape, a click elsewhere or close()
// (a new game) cancels it.

const PIECES = ["q", "r", "b", "n"]
const NAMES = {q: "Queen", r: "Rook", b: "Bishop", n: "Knight"}

export class PromotionChooser {
    // frame: the element around the board (positioned); spriteUrl: the board's piece sprite.
    constructor(frame, spriteUrl) {
        this.frame = frame
        this.spriteUrl = spriteUrl
        this.element = null
        this.finish = null
    }

    get open() {
        return this.element !== null
    }

    // Resolves with "q", "r", "b" or "n", or null when cancelled.
    choose(square, color, orientation) {
        this.close()
        const file = square.charCodeAt(0) - 97
        const rank = Number(square[1]) - 1
        const column = orientation === "w" ? file : 7 - file
        const row = orientation === "w" ? 7 - rank : rank // 0 at the top of the board
        const downwards = row === 0
        const element = document.createElement("div")
        element.className = "promotion"
        element.setAttribute("role", "dialog")
        element.setAttribute("aria-label", "Promote to")
        element.style.left = `${column * 12.5}%`
        element.style.top = `${(downwards ? row : row - 3) * 12.5}%`
        const order = downwards ? PIECES : [...PIECES].reverse()
        for (const piece of order) {
            const button = document.createElement("button")
            button.type = "button"
            button.dataset.piece = color + piece
            button.setAttribute("aria-label", NAMES[piece])
            button.innerHTML = `<svg viewBox="0 0 40 40" aria-hidden="true"><use href="${this.spriteUrl}#${color}${piece}"></use></svg>`
            element.append(button)
        }
        const shade = document.createElement("div")
        shade.className = "promotion-shade"
        this.frame.append(shade, element)
        this.element = element
        this.shade = shade
        return new Promise((resolve) => {
            this.finish = resolve
            element.addEventListener("click", (event) => {
                const button = event.target.closest("button[data-piece]")
                if (button) {
                    this.end(button.dataset.piece[1])
                }
            })
            shade.addEventListener("pointerdown", (event) => {
                event.preventDefault()
                this.end(null)
            })
            element.addEventListener("keydown", (event) => this.key(event))
            element.querySelector(`button[data-piece="${color}q"]`).focus({focusVisible: true})
        })
    }

    key(event) {
        const buttons = [...this.element.querySelectorAll("button")]
        const at = buttons.indexOf(document.activeElement)
        const step = {ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1}[event.key]
        if (step) {
            buttons[(at + step + buttons.length) % buttons.length].focus()
        } else if (event.key === "Escape") {
            this.end(null)
        } else if (event.key !== "Enter" && event.key !== " " && event.key !== "Tab") {
            return
        } else if (event.key === "Tab") {
            buttons[(at + (event.shiftKey ? -1 : 1) + buttons.length) % buttons.length].focus()
        } else {
            return // Enter and space press the focused button
        }
        event.preventDefault()
        event.stopPropagation()
    }

    end(piece) {
        const finish = this.finish
        this.element?.remove()
        this.shade?.remove()
        this.element = null
        this.shade = null
        this.finish = null
        finish?.(piece)
    }

    close() {
        this.end(null)
    }
}
