// SPDX-License-Identifier: MIT
// Nodes of depth 2 in the fast search: every child is a leaf.
//
// What: Search's node procedure for depth 2, with its results, NodeCount, best moves and board.
// Why: nine nodes in ten are leaves of such nodes, so this is where the time goes. Three things
// make it fast, all exact:
// - No move is made: a leaf after a make would return -EvalScore - delta, so the node scores each
//   move as EvalScore + delta with delta computed from the move alone, and counts the leaf itself.
// - NodeCount lives in a count of leaves left before the budget is exceeded, written back before
//   every return and before the mate probe, the only code here that reads it.
// - Far from the budget, leaves are counted in bulk (bulk_count.h). When more leaves are left than
//   any node can have, no leaf can exceed the budget; away from the root a leaf then changes the
//   walk only if it captures a king or reaches beta (the node stops there), and otherwise adds one
//   to the count and its score to the best. A piece none of whose moves can stop the node adds the
//   size of its target set, and its targets are kept for the best score, which only a node that
//   runs to its end needs; the pawns are counted all at once, by shifting the pawn set. Only the
//   pieces that may stop the node are walked move by move, in walk order, each after the moves of
//   the pieces before it are added. The root, nodes after castling and boards with pieces of two
//   colours or none take the plain walk.
#pragma once

#include <climits>
#include <cstdint>

#include "board/board.h"
#include "search/bulk_count.h"
#include "search/frontier_leaves.h"
#include "search/piece_walk.h"
#include "search/search.h"
#include "search/square_sets.h"
#include "search/trace_checks.h"

namespace {

// More leaves than a node can have, whatever its board: 64 pieces of 27 moves would not reach it.
constexpr int BULK_MARGIN = 2048;
// A leaf scores at least EvalScore - 6 (a bonus piece stepping from a centre square to a corner):
// above this every produced move is legal in Search's sense, so counting moves tells legality.
constexpr int BULK_EVAL_FLOOR = LEGAL_THRESHOLD + 6;

// A node of depth 2 by the plain walk, each leaf scored from its move (frontier_leaves.h): the
// root, nodes after castling, nodes near the budget or on boards the sets do not describe, and
// nodes where every move cuts (the first one decides).
template <bool Root, bool Castled>
[[gnu::noinline]] int WalkFrontier(int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                                   Square castleThrough, SquareSet own) {
    const std::int64_t budget = NodeBudget;
    const std::int64_t left   = budget - (NodeCount + 1);
    Leaves node{left, EvalScore, alpha, beta, INT_MIN, 0, epSquare, castleFrom, castleThrough, own, Castled, false};
    const bool stopped =
        WalkPieces(node.own, 0, SideToMove, epSquare, Castled ? castleFrom : NO_SQUARE, LeafVisitor<Root>(node));
    NodeCount = budget - node.left;
    if (stopped) return node.result;
    if (node.best >= LEGAL_THRESHOLD) return Root ? node.alpha : node.best > alpha ? node.best : alpha;
    return KingIsAttacked() ? ply - MATE_SCORE : 0;
}

// A node of depth 2 (see above): by the bulk count where it applies (bulk_count.h), else by the
// plain walk. Both are functions of their own, so that this one only chooses.
template <bool Root, bool Castled, int Colour>
int Frontier(int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough, SquareSet own,
             SquareSet other, SquareSet pawnSet, SquareSet unmovedPawns) {
    if constexpr (TRACE_CHECKS) CheckSets(own, other, pawnSet, unmovedPawns, "depth 2");
    if constexpr (!Root && !Castled) {
        const std::int64_t left = NodeBudget - (NodeCount + 1);  // leaves that keep NodeCount within the budget
        const int eval          = EvalScore;
        if (SetsDescribeBoard && left >= BULK_MARGIN && eval >= BULK_EVAL_FLOOR && eval - 6 < beta) {
            return CountInBulk<Colour>(alpha, beta, ply, epSquare, own, other, pawnSet, unmovedPawns);
        }
    }
    return WalkFrontier<Root, Castled>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own);
}

// Frontier for the side to move (Colour: 0 for White, 1 for Black).
template <bool Root, bool Castled>
[[gnu::always_inline]] inline int FrontierOf(int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                                             Square castleThrough, SquareSet own, SquareSet other, SquareSet pawns,
                                             SquareSet unmoved) {
    // Only the bulk count, which the root and a node after castling do without, needs the colour.
    if constexpr (Root || Castled) {
        return Frontier<Root, Castled, 0>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own, other, pawns,
                                          unmoved);
    }
    return SideToMove == WHITE ? Frontier<Root, Castled, 0>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own,
                                                            other, pawns, unmoved)
                               : Frontier<Root, Castled, 1>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own,
                                                            other, pawns, unmoved);
}

}  // namespace
