// SPDX-License-Identifier: MIT
// One move as the walk produces it, and what making it changed.
#pragma once

#include "board/pieces.h"

struct Move {
    Square origin;
    Square target;
    int step;          // signed direction, already negated for a black pawn
    PieceCode mover;   // as it stood on the origin, UNMOVED included
    PieceCode victim;  // what stood on the target, 0 when empty
};

// What the make step did, kept until the unmake and handed on to the child node.
struct MoveEffect {
    int delta;             // evaluation gain for the mover
    Square newEpSquare;    // square crossed by a pawn's double step, else NO_SQUARE
    Square kingOrigin;     // castling only, else NO_SQUARE
    Square crossedSquare;  // castling only: the king crossed it and the rook now stands on it
    Square rookOrigin;     // castling only
    bool enPassantCapture;
};
