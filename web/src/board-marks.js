// Marks on the board's squares, drawn under the pieces: the last move, a king in check, a picked
// piece's legal targets, the queued premove and the square of the piece being moved. The board
// calls back after every redraw (a resize, a turn), and the marks are drawn again.

import {Extension, EXTENSION_POINT} from "cm-chessboard/src/model/Extension.js"
import {INPUT_EVENT_TYPE} from "cm-chessboard/src/Chessboard.js"
import {Svg} from "cm-chessboard/src/lib/Svg.js"

// A kind of mark: the class it is drawn with and its shape.
export const MARK = {
    target: {class: "marker-dot", shape: "dot"},
    capture: {class: "marker-bevel", shape: "ring"},
    lastMove: {class: "marker-last-move", shape: "square"},
    check: {class: "marker-check", shape: "disc"},
    premove: {class: "marker-premove", shape: "square"},
    moving: {class: "marker-square", shape: "square"}
}

export class BoardMarks extends Extension {
    constructor(chessboard) {
        super(chessboard)
        this.marks = []
        this.group = Svg.addElement(chessboard.view.markersLayer, "g", {class: "markers"})
        chessboard.addMarker = (kind, square) => {
            this.marks.push({kind, square})
            this.draw()
        }
        chessboard.removeMarkers = (kind) => {
            this.marks = this.marks.filter((mark) => mark.kind !== kind)
            this.draw()
        }
        this.registerExtensionPoint(EXTENSION_POINT.afterRedrawBoard, () => this.draw())
        // The square of the piece in hand, while it is moved.
        this.registerExtensionPoint(EXTENSION_POINT.moveInput, (event) => {
            if (event.type === INPUT_EVENT_TYPE.moveInputStarted && event.moveInputCallbackResult) {
                chessboard.removeMarkers(MARK.moving)
                chessboard.addMarker(MARK.moving, event.squareFrom)
            } else if (event.type !== INPUT_EVENT_TYPE.movingOverSquare && event.type !== INPUT_EVENT_TYPE.moveInputStarted) {
                chessboard.removeMarkers(MARK.moving)
            }
        })
    }

    draw() {
        const view = this.chessboard.view
        if (!view || !this.group.isConnected) {
            this.group = Svg.addElement(view.markersLayer, "g", {class: "markers"})
        }
        this.group.replaceChildren()
        const size = view.squareWidth
        for (const {kind, square} of this.marks) {
            const {x, y} = view.squareToPoint(square)
            const centre = {cx: x + size / 2, cy: y + size / 2}
            const attributes = {class: `marker ${kind.class}`}
            if (kind.shape === "square") {
                Svg.addElement(this.group, "rect", {...attributes, x, y, width: size, height: size})
            } else if (kind.shape === "dot") {
                Svg.addElement(this.group, "circle", {...attributes, ...centre, r: size * 0.16})
            } else if (kind.shape === "ring") {
                Svg.addElement(this.group, "circle", {...attributes, ...centre, r: size * 0.45, fill: "none",
                    "stroke-width": size * 0.09})
            } else {
                Svg.addElement(this.group, "circle", {...attributes, ...centre, r: size * 0.5})
            }
        }
    }
}
