// SPDX-License-Identifier: MIT
// The depth-2 node where every move cuts: its first move in walk order, found from the sets.
#pragma once

#include "board/board.h"
#include "fast_search/attributes.h"
#include "fast_search/bulk_count_tables.h"
#include "fast_search/depth_two_plain_walk.h"
#include "fast_search/handed_state.h"
#include "fast_search/slider_targets.h"
#include "fast_search/square_sets.h"
#include "fast_search/walk_order.h"

namespace {

// The squares `shift` bits behind those of `set`, seen from the side whose colour is `Colour`.
template <int Colour>
OSTREL_ALWAYS_INLINE inline SquareSet Behind(SquareSet set, int shift) {
    return Colour == 0 ? set >> shift : set << shift;
}

// A node where every leaf reaches beta: its first move in walk order decides, a king capture
// uncounted, any other move counted. The first piece with a move comes from the sets: pawns by
// shifts of the pawn set, a slider or king by its first neighbour free of its own side. The plain
// walk takes the node where that move lands on the en-passant square, a piece no game has comes
// first, or there is no move. A node without an en-passant square takes the copy without it, whose
// values stay in registers that need not be saved; the arguments are DepthTwoNode's, alpha unused.
template <int Colour, bool EnPassant = false>
OSTREL_OUT_OF_LINE int DepthTwoFirstMoveCut(int, int beta, int ply, Square epSquare, SquareSet own, SquareSet other) {
    if constexpr (!EnPassant) {
        if (IsOnBoard(epSquare)) return DepthTwoFirstMoveCut<Colour, true>(0, beta, ply, epSquare, own, other);
    }
    constexpr int Up      = Colour == 0 ? 1 : -1;
    const SquareSet pawns = DepthTwoPawns.pawns & own;
    const SquareSet prey  = EnPassant ? other | Bit(epSquare) : other;
    // The squares from which a pawn steps ahead, captures toward the a-file (Black's: the h-file)
    // or captures the other way; a pawn's first move is the first of these it has.
    const SquareSet steps         = Behind<Colour>(~(own | other), 8);
    const SquareSet firstCaptures = Behind<Colour>(prey & ~(Colour == 0 ? FILE_H : FILE_A), 7);
    const SquareSet lastCaptures  = Behind<Colour>(prey & ~(Colour == 0 ? FILE_A : FILE_H), 9);
    int targetBit                 = 0;
    for (SquareSet rest = (own ^ pawns) | (pawns & (steps | firstCaptures | lastCaptures));; rest &= rest - 1) {
        if (!rest) goto walk;
        const int bit = LowestBit(rest);
        if ((pawns >> bit) & 1) {
            if (!((firstCaptures >> bit) & 1) && ((steps >> bit) & 1)) {
                // Onto an empty square: no king to capture.
                if (EnPassant && BULK.squareOf[bit + 8 * Up] == epSquare) goto walk;
                NodeCount += 2;
                return beta;
            }
            targetBit = bit + (((firstCaptures >> bit) & 1) ? 7 * Up : 9 * Up);
            break;
        }
        // A slider or a king moves first onto the first of its neighbours free of its own pieces;
        // a king's castling comes after its step on the same ray, which is a move.
        SquareSet targets = 0;
        switch (Kinds.of[bit]) {  // handed_state.h
            case KNIGHT_KIND:
                targets = BULK.knight[bit] & ~own;
                if (!targets) continue;
                targetBit = FirstTarget<KNIGHT_TYPE>(bit, targets);
                goto found;
            case BISHOP_KIND:
                targets = BULK.diagonalNeighbours[bit] & ~own;
                break;
            case ROOK_KIND:
                targets = BULK.lineNeighbours[bit] & ~own;
                break;
            case QUEEN_KIND:
            case KING_KIND:
            case UNMOVED_KING_KIND:
                targets = BULK.king[bit] & ~own;
                break;
            default:
                goto walk;
        }
        if (!targets) continue;
        // A bishop's, a rook's and a king's lines are the queen's, in the same order.
        targetBit = FirstTarget<QUEEN_TYPE>(bit, targets);
        break;
    }
found:
    if (const Square target = BULK.squareOf[targetBit]; !EnPassant || target != epSquare) {
        if (IsKing(Board[target])) {
            NodeCount += 1;
            return KING_CAPTURE_SCORE;
        }
        NodeCount += 2;
        return beta;
    }
walk:
    return DepthTwoPlainWalk<false, false>(beta - 1, beta, ply, epSquare, NO_SQUARE, NO_SQUARE, own);
}

}  // namespace
