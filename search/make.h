// SPDX-License-Identifier: MIT
// Making and unmaking a produced move in place, with the evaluation kept by a delta.
#pragma once

#include "board/board.h"
#include "search/move.h"

// Plays `move` on the board: castling moves the rook too, a pawn reaching its last rank becomes a
// queen, and a pawn landing on `epSquare` removes the pawn it passed. The side to move changes and
// EvalScore turns to the new side's view.
inline MoveEffect MakeMove(const Move& move, Square epSquare) {
    const Square origin   = move.origin;
    const Square target   = move.target;
    const PieceCode mover = move.mover;
    const int distance    = target > origin ? target - origin : origin - target;
    MoveEffect effect{0, NO_SQUARE, NO_SQUARE, NO_SQUARE, NO_SQUARE, false};

    if (IsPawn(mover) && distance == 32) effect.newEpSquare = (origin + target) / 2;
    if (IsKing(mover) && distance == 2) {
        effect.crossedSquare        = (origin + target) / 2;
        effect.rookOrigin           = target > origin ? target + 1 : target - 2;
        effect.kingOrigin           = origin;
        Board[effect.crossedSquare] = Board[effect.rookOrigin];
        Board[effect.rookOrigin]    = 0;
    }
    Board[target] = mover & MOVED_MASK;
    Board[origin] = 0;

    int delta = (move.victim & VALUE_MASK) * MATERIAL_UNIT;
    if ((mover & VALUE_MASK) <= BONUS_PIECE_LIMIT) {
        delta += Board[target + BONUS_OFFSET] - Board[origin + BONUS_OFFSET];
    }
    if (IsPawn(mover)) {
        if ((move.step + target + 1) & 0x80) {
            Board[target] ^= PROMOTION_MASK;
            delta += PROMOTION_GAIN;
        }
        if (target == epSquare) {
            Board[target ^ 16] = 0;
            delta += EN_PASSANT_GAIN;
            effect.enPassantCapture = true;
        }
    }
    effect.delta = delta;
    SideToMove ^= SIDE_FLIP;
    EvalScore = -EvalScore - delta;
    return effect;
}

// Takes back what MakeMove did, restoring Board, SideToMove and EvalScore exactly.
inline void UnmakeMove(const Move& move, const MoveEffect& effect, Square epSquare) {
    Board[move.origin] = move.mover;
    Board[move.target] = move.victim;
    if (effect.enPassantCapture) Board[epSquare ^ 16] = move.mover ^ SIDE_FLIP;
    if (effect.rookOrigin != NO_SQUARE) {
        Board[effect.rookOrigin]    = Board[effect.crossedSquare];
        Board[effect.crossedSquare] = 0;
    }
    SideToMove ^= SIDE_FLIP;
    EvalScore = -EvalScore - effect.delta;
}
