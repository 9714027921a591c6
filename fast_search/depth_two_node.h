// SPDX-License-Identifier: MIT
// The depth-2 node, whose children are all leaves: it chooses the bulk count, the first-move cut
// or the plain walk (docs/fast-search.md).
#pragma once

#include "board/board.h"
#include "fast_search/attributes.h"
#include "fast_search/bulk_count_tables.h"
#include "fast_search/depth_two_bulk_count.h"
#include "fast_search/depth_two_first_move_cut.h"
#include "fast_search/depth_two_plain_walk.h"
#include "fast_search/handed_state.h"
#include "fast_search/set_checks.h"
#include "fast_search/slider_targets.h"
#include "fast_search/square_sets.h"
#include "search/search.h"
#include "search/trace_checks.h"

namespace {

// More leaves than a node can have, whatever its board: 64 pieces of 27 moves would not reach it.
constexpr int BULK_MARGIN = 2048;
// A leaf scores at least EvalScore - 6 (a bonus piece stepping from a centre square to a corner):
// above this every produced move is legal in Search's sense, so counting moves tells legality.
constexpr int BULK_EVAL_FLOOR = LEGAL_THRESHOLD + 6;
// Every window lies within the root's, so that no cut (beta less the node's score) reaches a king
// capture's gain in the bulk count's table.
static_assert(KING_CAPTURE_GAIN > SCORE_BOUND - BULK_EVAL_FLOOR);

// Whether a piece of `own` may move onto `square`: a knight's step away or first on one of its
// lines holds every mover whose move of any kind ends there.
OSTREL_ALWAYS_INLINE inline bool MayMoveOnto(Square square, SquareSet own, SquareSet occupied) {
    if (!IsOnBoard(square)) return false;
    const int bit = BitOf(square);
    return ((BULK.knight[bit] | RookTargets(bit, occupied) | BishopTargets(bit, occupied)) & own) != 0;
}

// After castling, whether no move can refute it (no piece may move onto the squares the king left
// or crossed): then the node is chosen as any other. Those squares are mostly hemmed in.
OSTREL_ALWAYS_INLINE inline bool CastlingUnrefuted(SquareSet own, SquareSet other, Square castleFrom,
                                                   Square castleThrough) {
    const SquareSet occupied = own | other;
    return SetsDescribeBoard && NodeCount + BULK_MARGIN < NodeBudget && !MayMoveOnto(castleFrom, own, occupied) &&
           !MayMoveOnto(castleThrough, own, occupied);
}

// A node of depth 2: the bulk count, the first-move cut or the plain walk. Each is a function of
// its own, so that this one only chooses and its calls are jumps with the arguments in the
// registers it was given them in (the pawn sets in DepthTwoPawns).
template <bool Root, bool Castled, int Colour>
int DepthTwoNode(int alpha, int beta, int ply, Square epSquare, SquareSet own, SquareSet other, Square castleFrom,
                 Square castleThrough) {
    if constexpr (TRACE_CHECKS) CheckSets(own, other, DepthTwoPawns.pawns, DepthTwoPawns.unmoved, "depth 2");
    if constexpr (!Root && Castled) {
        if (CastlingUnrefuted(own, other, castleFrom, castleThrough)) {
            return SideToMove == WHITE
                       ? DepthTwoNode<false, false, 0>(alpha, beta, ply, epSquare, own, other, NO_SQUARE, NO_SQUARE)
                       : DepthTwoNode<false, false, 1>(alpha, beta, ply, epSquare, own, other, NO_SQUARE, NO_SQUARE);
        }
    }
    if constexpr (!Root && !Castled) {
        // More leaves left before the budget than the node can have (NodeCount + 1 + BULK_MARGIN
        // within it), and every piece of one colour.
        if (SetsDescribeBoard && NodeCount + BULK_MARGIN < NodeBudget) {
            const int eval = EvalScore;
            const int cut  = beta - eval;  // a leaf's delta of this or more cuts; none is below -6
            if (cut <= -6) return DepthTwoFirstMoveCut<Colour>(alpha, beta, ply, epSquare, own, other);
            if (eval >= BULK_EVAL_FLOOR) {
                if (cut <= 6) return DepthTwoBulkCount<Colour, QUIET_CUT>(alpha, beta, ply, epSquare, own, other);
                if (cut <= CAPTURE_FLOOR)
                    return DepthTwoBulkCount<Colour, CAPTURE_CUT>(alpha, beta, ply, epSquare, own, other);
                return DepthTwoBulkCount<Colour, LARGE_CUT>(alpha, beta, ply, epSquare, own, other);
            }
        }
    }
    return DepthTwoPlainWalk<Root, Castled>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own);
}

// A node of depth 2: its pawn sets handed on in DepthTwoPawns, the rest to DepthTwoNode.
template <bool Root, bool Castled, int Colour>
OSTREL_ALWAYS_INLINE inline int DepthTwoNodeWithPawns(int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                                                      Square castleThrough, SquareSet own, SquareSet other,
                                                      SquareSet pawnSet, SquareSet unmovedPawns) {
    DepthTwoPawns = {pawnSet, unmovedPawns};
    return DepthTwoNode<Root, Castled, Colour>(alpha, beta, ply, epSquare, own, other, castleFrom, castleThrough);
}

// DepthTwoNodeWithPawns for the side to move (Colour: 0 for White, 1 for Black).
template <bool Root, bool Castled>
OSTREL_ALWAYS_INLINE inline int DepthTwoNodeOfSideToMove(int alpha, int beta, int ply, Square epSquare,
                                                         Square castleFrom, Square castleThrough, SquareSet own,
                                                         SquareSet other, SquareSet pawns, SquareSet unmoved) {
    // Only the bulk count, which the root and a node after castling do without, needs the colour.
    if constexpr (Root || Castled) {
        return DepthTwoNodeWithPawns<Root, Castled, 0>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own,
                                                       other, pawns, unmoved);
    }
    return SideToMove == WHITE ? DepthTwoNodeWithPawns<Root, Castled, 0>(alpha, beta, ply, epSquare, castleFrom,
                                                                         castleThrough, own, other, pawns, unmoved)
                               : DepthTwoNodeWithPawns<Root, Castled, 1>(alpha, beta, ply, epSquare, castleFrom,
                                                                         castleThrough, own, other, pawns, unmoved);
}

}  // namespace
