// Moves with the keyboard: Tab gives the board the focus, the arrow keys walk a square cursor and
// Enter (or space) picks a piece and then its target. The cursor shows only while the board has
// the keyboard's focus and moves are taken.

export class KeyboardInput {
    // frame: the positioned element around the board; svg: the board's own element;
    // pick(square): true when the person's piece there can move; drop(from, to): a move;
    // drop with the same square twice, or Escape, lets go of the piece.
    constructor(frame, svg, {pick, drop, orientation}) {
        this.svg = svg
        this.pick = pick
        this.drop = drop
        this.orientation = orientation
        this.enabled = false
        this.file = 4 // e1 (or e8 when Black is at the bottom) to begin with
        this.rank = 0
        this.from = null
        this.cursor = document.createElement("div")
        this.cursor.className = "key-cursor"
        this.cursor.hidden = true
        frame.append(this.cursor)
        svg.setAttribute("tabindex", "0")
        svg.setAttribute("aria-label", "Chess board: arrow keys move the cursor, Enter picks a square")
        svg.addEventListener("keydown", (event) => this.key(event))
        svg.addEventListener("focus", () => this.draw())
        svg.addEventListener("blur", () => this.draw())
    }

    setEnabled(enabled) {
        this.enabled = enabled
        if (!enabled) {
            this.from = null
            if (document.activeElement === this.svg) {
                this.svg.blur()
            }
        }
        this.draw()
    }

    key(event) {
        if (!this.enabled) {
            return
        }
        const white = this.orientation() === "w"
        const steps = {ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1]}
        if (steps[event.key]) {
            const [file, rank] = steps[event.key]
            this.file = Math.min(7, Math.max(0, this.file + (white ? file : -file)))
            this.rank = Math.min(7, Math.max(0, this.rank + (white ? rank : -rank)))
        } else if (event.key === "Enter" || event.key === " ") {
            const square = this.square()
            if (this.from && this.from !== square) {
                const from = this.from
                this.from = null
                this.drop(from, square)
            } else if (this.from) {
                this.from = null
                this.drop(square, square)
            } else if (this.pick(square)) {
                this.from = square
            }
        } else if (event.key === "Escape" && this.from) {
            this.drop(this.from, this.from)
            this.from = null
        } else {
            return
        }
        event.preventDefault()
        event.stopPropagation()
        this.draw()
    }

    square() {
        return String.fromCharCode(97 + this.file) + (this.rank + 1)
    }

    draw() {
        const shown = this.enabled && document.activeElement === this.svg && this.svg.matches(":focus-visible")
        this.cursor.hidden = !shown
        if (shown) {
            const white = this.orientation() === "w"
            this.cursor.style.left = `${(white ? this.file : 7 - this.file) * 12.5}%`
            this.cursor.style.top = `${(white ? 7 - this.rank : this.rank) * 12.5}%`
            this.cursor.classList.toggle("picked", this.from !== null)
        }
    }
}
