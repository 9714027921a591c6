// SPDX-License-Identifier: MIT
// The move walk: every move of the side to move, in the engine's fixed order.
#pragma once

#include "board/board.h"
#include "search/move.h"

// Walks origins a1..h8 and each piece's rays, nearest square first, handing every produced move
// to `visit`, which returns true to stop the walk. The ray goes on only after `visit` has returned,
// so the whole search runs inside one walk with no move list. A pawn may also step diagonally onto
// an empty `castleFrom`: that lets the node refute a castling move made out of a pawn's check.
// Returns true when `visit` stopped the walk.
template <class Visit>
inline bool WalkMoves(Square epSquare, Square castleFrom, Visit&& visit) {
    const int side = SideToMove;
    Square origin  = 0;
    for (int n = 0; n < 64; ++n, origin = (origin + 9) & ~8) {
        const PieceCode mover = Board[origin];
        if ((mover & side) == 0) continue;
        const int type       = mover & TYPE_MASK;
        const bool blackPawn = (mover & MOVED_MASK) == (BLACK | PAWN_VALUE);
        int index            = StepTable[type];
        int step             = StepTable[index];
        while (step != 0) {
            if (blackPawn) step = -step;
            Square target = origin + step;
            for (;;) {
                if (!IsOnBoard(target)) break;
                const PieceCode victim = Board[target];
                if (victim & side) break;
                const int distance = target > origin ? target - origin : origin - target;
                if (type == PAWN_TYPE) {
                    if (step == 16 || step == -16) {
                        if (victim) break;
                    } else if (!victim && target != epSquare && target != castleFrom) {
                        break;
                    }
                }
                if (type == KING_TYPE && distance == 2) {
                    const Square corner = target > origin ? target + 1 : target - 2;
                    if (!(mover & UNMOVED) || victim || !(Board[corner] & UNMOVED) || Board[target - 1]) {
                        break;
                    }
                }
                if (visit(Move{origin, target, step, mover, victim})) return true;
                const bool goesOn = (distance == 16 && (mover & (UNMOVED | TYPE_MASK)) == (UNMOVED | PAWN_TYPE)) ||
                                    (distance == 1 && type == KING_TYPE && !victim) || (!victim && (mover & SLIDER));
                if (!goesOn) break;
                target += step;
            }
            if (step > 0 && type != PAWN_TYPE) {
                step = -step;
            } else {
                step = StepTable[++index];
            }
        }
    }
    return false;
}
