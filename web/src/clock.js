// A chess clock with a Fischer increment: the side that completes a move gets the increment.
// Time is read from performance.now(), so a busy page or a background tab never loses time.

export class ChessClock {
    constructor(baseMs, incrementMs) {
        this.incrementMs = incrementMs
        this.left = {w: baseMs, b: baseMs}
        this.running = null
        this.since = 0
    }

    // Remaining time of a side now, in milliseconds (negative once it has fallen).
    remaining(color) {
        const running = this.running === color ? performance.now() - this.since : 0
        return this.left[color] - running
    }

    start(color) {
        this.settle()
        this.running = color
        this.since = performance.now()
    }

    // The mover has completed a move: its time is charged, the increment added, the other side starts.
    press(mover) {
        this.settle()
        this.left[mover] += this.incrementMs
        this.start(mover === "w" ? "b" : "w")
    }

    stop() {
        this.settle()
        this.running = null
    }

    settle() {
        if (this.running) {
            const now = performance.now()
            this.left[this.running] -= now - this.since
            this.since = now
        }
    }
}

// 5:00, 0:42, and tenths under ten seconds: 9.4.
export function formatClock(ms) {
    const clamped = Math.max(0, ms)
    if (clamped < 10000) {
        return (Math.floor(clamped / 100) / 10).toFixed(1)
    }
    const totalSeconds = Math.floor(clamped / 1000)
    const hours = Math.floor(totalSeconds / 3600)
    const minutes = Math.floor(totalSeconds / 60) % 60
    const seconds = String(totalSeconds % 60).padStart(2, "0")
    return hours ? `${hours}:${String(minutes).padStart(2, "0")}:${seconds}` : `${minutes}:${seconds}`
}
