// Strength levels. The engine spends 512 nodes per millisecond of the clock it is sent, so a level
// is a share of the real clocks sent in the go line; the clocks shown are never scaled. Level 1
// sends a clock of 0, which the engine answers at once with its best one-ply move.

export const TOP_LEVEL = 8
export const NODES_PER_MS = 512
// The clock a game without clocks sends on every move, before the level's share.
export const UNTIMED_CLOCK_MS = 300000

const SHARE = [0, 1 / 4096, 1 / 1024, 1 / 256, 1 / 64, 1 / 16, 1 / 4, 1]

export function levelShare(level) {
    return SHARE[Math.min(TOP_LEVEL, Math.max(1, Math.round(level))) - 1]
}

// The go line's clock words for a level: the real remaining times (and increments) scaled, or in a
// game without clocks the level's fixed clock for both sides.
export function clockWords(level, clocks) {
    const share = levelShare(level)
    const scale = (ms) => Math.max(0, Math.floor(ms * share))
    if (!clocks) {
        const fixed = scale(UNTIMED_CLOCK_MS)
        return {wtime: fixed, btime: fixed, winc: 0, binc: 0}
    }
    return {wtime: scale(clocks.wtime), btime: scale(clocks.btime), winc: scale(clocks.winc), binc: scale(clocks.binc)}
}

// What a level means: the nodes the engine searches per move in a game without clocks.
export function untimedNodes(level) {
    return clockWords(level, null).wtime * NODES_PER_MS
}
