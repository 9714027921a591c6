// The engine in its Web Worker: one UCI line per message each way.
//
// The engine cannot be interrupted and answers every `go` with exactly one `bestmove`, in order, so
// the replies are matched to the requests by a queue. Abandoning a search (a new game while the
// engine thinks) ends the worker and starts a fresh one rather than waiting for a move no one wants.

const WORKER_URL = "engine/engine-worker.js"

export class Engine {
    // onLine(direction, line) sees every line both ways (for the log); onFault(message) any load failure.
    // worker: one the page started already (index.html starts it before the page's code loads,
    // so that the engine's download and compiling overlap the page's).
    constructor({onLine = () => {}, onFault = () => {}, worker = null} = {}) {
        this.onLine = onLine
        this.onFault = onFault
        this.firstBestmoveSeen = false
        this.readyWaiters = []
        this.start(worker)
    }

    start(worker = null) {
        this.searches = []
        this.ready = false
        this.worker = worker ?? new Worker(WORKER_URL)
        this.worker.onmessage = (event) => this.receive(String(event.data))
        this.worker.onerror = (event) => {
            event.preventDefault()
            this.fail(`the engine could not run (${event.message || "worker error"})`)
        }
        this.send("uci")
        this.send("isready")
        if (worker && window.ostrelWorkerError) {
            setTimeout(() => this.fail(`the engine could not run (${window.ostrelWorkerError})`))
        }
    }

    // Ends the worker and any search in it; pending searches are rejected as cancelled.
    restart() {
        this.worker.terminate()
        for (const search of this.searches) {
            search.reject(new EngineCancelled())
        }
        this.start()
    }

    get thinking() {
        return this.searches.length > 0
    }

    // Resolves once the engine has answered `isready` (after a restart, the new worker's).
    whenReady() {
        if (this.ready) {
            return Promise.resolve()
        }
        return new Promise((resolve) => this.readyWaiters.push(resolve))
    }

    // Asks for a move in the game from the start position; resolves with the bestmove word.
    // The clock words are the game's (its level's share of the clocks, in milliseconds).
    search(uciMoves, {wtime, btime, winc, binc}) {
        const position = uciMoves.length ? `position startpos moves ${uciMoves.join(" ")}` : "position startpos"
        const clock = (ms) => Math.max(0, Math.floor(ms))
        return new Promise((resolve, reject) => {
            this.searches.push({resolve, reject})
            this.send(position)
            this.send(`go wtime ${clock(wtime)} btime ${clock(btime)} winc ${clock(winc)} binc ${clock(binc)}`)
        })
    }

    send(line) {
        this.onLine("out", line)
        this.worker.postMessage(line)
    }

    receive(line) {
        this.onLine("in", line)
        const words = line.trim().split(/\s+/)
        if (words[0] === "readyok" && !this.ready) {
            this.ready = true
            performance.mark("ostrel-readyok")
            this.readyWaiters.splice(0).forEach((resolve) => resolve())
        } else if (words[0] === "bestmove") {
            if (!this.firstBestmoveSeen) {
                this.firstBestmoveSeen = true
                performance.mark("ostrel-first-bestmove")
            }
            const search = this.searches.shift()
            if (search) {
                search.resolve(words[1] ?? "")
            }
        }
    }

    fail(message) {
        for (const search of this.searches.splice(0)) {
            search.reject(new Error(message))
        }
        this.onFault(message)
    }
}

export class EngineCancelled extends Error {
    constructor() {
        super("search abandoned")
        this.name = "EngineCancelled"
    }
}
