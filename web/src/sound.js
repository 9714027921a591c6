// Sounds for a move, a capture, a check and the end of a game, made with WebAudio (no sound files).
// The mute switch is kept in the browser's storage across visits.

const MUTE_KEY = "ostrel.muted"

// Each sound: tones as [frequency in Hz, start in s, length in s, peak gain], and a noise tap.
const SOUNDS = {
    move: {tap: 0.35, tones: [[520, 0, 0.05, 0.12]]},
    capture: {tap: 0.6, tones: [[300, 0, 0.08, 0.2], [220, 0.03, 0.09, 0.14]]},
    check: {tap: 0.3, tones: [[660, 0, 0.09, 0.14], [880, 0.09, 0.12, 0.14]]},
    end: {tap: 0, tones: [[523, 0, 0.35, 0.12], [659, 0.1, 0.35, 0.12], [784, 0.2, 0.45, 0.12]]}
}

export class Sounds {
    constructor(storage) {
        this.storage = storage
        this.context = null
        this.played = [] // the names of the sounds asked for, for the page's test
        try {
            this.muted = storage?.getItem(MUTE_KEY) === "1"
        } catch {
            this.muted = false
        }
    }

    setMuted(muted) {
        this.muted = muted
        try {
            this.storage?.setItem(MUTE_KEY, muted ? "1" : "0")
        } catch {
            // a storage that refuses writes only loses the setting
        }
    }

    // The sound for a chess.js move and the position after it.
    forMove(move, chess) {
        if (chess.isGameOver()) {
            return "end"
        }
        return chess.inCheck() ? "check" : move.captured ? "capture" : "move"
    }

    play(name) {
        this.played.push(name)
        // A browser lets a page make sound only after the person has touched it.
        if (this.muted || typeof AudioContext === "undefined" || navigator.userActivation?.hasBeenActive === false) {
            return
        }
        this.context ??= new AudioContext()
        const context = this.context
        if (context.state === "suspended") {
            context.resume().catch(() => {})
        }
        const now = context.currentTime
        const sound = SOUNDS[name]
        for (const [frequency, start, length, peak] of sound.tones) {
            const oscillator = new OscillatorNode(context, {type: "triangle", frequency})
            const gain = new GainNode(context, {gain: 0})
            gain.gain.setValueAtTime(0, now + start)
            gain.gain.linearRampToValueAtTime(peak, now + start + 0.005)
            gain.gain.exponentialRampToValueAtTime(0.0001, now + start + length)
            oscillator.connect(gain).connect(context.destination)
            oscillator.start(now + start)
            oscillator.stop(now + start + length + 0.02)
        }
        if (sound.tap) {
            const length = 0.03
            const buffer = context.createBuffer(1, Math.ceil(context.sampleRate * length), context.sampleRate)
            const data = buffer.getChannelData(0)
            for (let i = 0; i < data.length; i++) {
                data[i] = (Math.random() * 2 - 1) * (1 - i / data.length) ** 3
            }
            const source = new AudioBufferSourceNode(context, {buffer})
            const filter = new BiquadFilterNode(context, {type: "lowpass", frequency: 1800})
            const gain = new GainNode(context, {gain: sound.tap})
            source.connect(filter).connect(gain).connect(context.destination)
            source.start(now)
        }
    }
}
