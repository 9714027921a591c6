// The game in the browser's local storage, so that a reload (or a closed tab) goes on with it:
// the moves, both clocks and the result; a finished game stays there to be looked at.

import {Game} from "./game.js"

const GAME_KEY = "ostrel.game"

export function saveGame(storage, game) {
    try {
        storage?.setItem(GAME_KEY, JSON.stringify(game.snapshot()))
    } catch {
        // full or refused: the game goes on, only a reload loses it
    }
}

export function loadGame(storage) {
    try {
        const text = storage?.getItem(GAME_KEY)
        return text ? Game.restore(JSON.parse(text)) : null
    } catch {
        return null
    }
}
