// Development only, never part of the site: a stand-in for the engine worker that answers `uci`,
// `isready` and `go` (a random legal move, at once), for working on the page with quick games. The
// page's server serves it in place of the engine: `node web/serve.js --stand-in`, or the browser
// test with `--stand-in`.
let moves = []
const queue = []
let chessModule = null
import("/stand-in/chess.js").then((module) => {
    chessModule = module
    queue.splice(0).forEach(handle)
})

self.onmessage = (event) => (chessModule ? handle(event.data) : queue.push(event.data))

function handle(line) {
    const words = String(line).trim().split(/\s+/)
    if (words[0] === "uci") {
        postMessage("id name Stand-in")
        postMessage("uciok")
    } else if (words[0] === "isready") {
        postMessage("readyok")
    } else if (words[0] === "position") {
        const at = words.indexOf("moves")
        moves = at < 0 ? [] : words.slice(at + 1)
    } else if (words[0] === "go") {
        const chess = new chessModule.Chess()
        for (const word of moves) {
            chess.move({from: word.slice(0, 2), to: word.slice(2, 4), promotion: word[4]})
        }
        const legal = chess.moves({verbose: true})
        const pick = legal[Math.floor(Math.random() * legal.length)]
        setTimeout(() => postMessage(`bestmove ${pick ? pick.from + pick.to + (pick.promotion ? "q" : "") : "a1a1"}`), 150)
    }
}
