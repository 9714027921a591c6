// SPDX-License-Identifier: MIT
// The depth-2 node's plain walk: every move in walk order, each leaf scored from its move.
#pragma once

#include <climits>
#include <cstdint>

#include "board/board.h"
#include "fast_search/attributes.h"
#include "fast_search/depth_two_leaves.h"
#include "fast_search/piece_walk.h"
#include "fast_search/square_sets.h"
#include "search/search.h"

namespace {

// A node of depth 2 by the plain walk: the root, after castling, near the budget, on boards the
// sets do not describe, and what DepthTwoFirstMoveCut leaves.
template <bool Root, bool Castled>
OSTREL_OUT_OF_LINE int DepthTwoPlainWalk(int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                                         Square castleThrough, SquareSet own) {
    const std::int64_t budget = NodeBudget;
    const std::int64_t left   = budget - (NodeCount + 1);
    Leaves node{left, EvalScore, alpha, beta, INT_MIN, 0, epSquare, castleFrom, castleThrough, own, Castled, false};
    const bool stopped =
        WalkPieces<false>(node.own, 0, SideToMove, epSquare, Castled ? castleFrom : NO_SQUARE, LeafVisitor<Root>(node));
    NodeCount = budget - node.left;
    if (stopped) return node.result;
    if (node.best >= LEGAL_THRESHOLD) return Root ? node.alpha : node.best > alpha ? node.best : alpha;
    return KingIsAttacked() ? ply - MATE_SCORE : 0;
}

}  // namespace
