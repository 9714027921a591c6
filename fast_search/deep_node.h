// SPDX-License-Identifier: MIT
// The nodes of depth 3 or more: DeepNode chooses a DepthThreeFourNode where one serves, else the
// plain walk, Search's node procedure with the sets handed to the child.
#pragma once

#include "board/board.h"
#include "fast_search/attributes.h"
#include "fast_search/deep_make.h"
#include "fast_search/depth_three_four_node.h"
#include "fast_search/depth_two_node.h"
#include "fast_search/handed_state.h"
#include "fast_search/piece_kinds.h"
#include "fast_search/piece_walk.h"
#include "fast_search/set_checks.h"
#include "fast_search/square_sets.h"
#include "search/search.h"
#include "search/trace_checks.h"

namespace {

// A node of depth 3 or more: DepthThreeFourNode where it serves, else DeepNodePlainWalk.
OSTREL_ALWAYS_INLINE inline int DeepNode(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                                         Square castleThrough, SquareSet own, SquareSet other, SquareSet pawns,
                                         SquareSet unmoved) {
    // A side of neither colour (or both), on boards no game reaches, goes to DeepNodePlainWalk.
    if (depth <= 4 && SetsDescribeBoard && castleFrom == NO_SQUARE && castleThrough == NO_SQUARE) {
        if (depth == 3) {
            if (SideToMove == WHITE)
                return DepthThreeFourNode<0, 3>(alpha, beta, ply, epSquare, own, other, pawns, unmoved);
            if (SideToMove == BLACK)
                return DepthThreeFourNode<1, 3>(alpha, beta, ply, epSquare, own, other, pawns, unmoved);
        } else {
            if (SideToMove == WHITE)
                return DepthThreeFourNode<0, 4>(alpha, beta, ply, epSquare, own, other, pawns, unmoved);
            if (SideToMove == BLACK)
                return DepthThreeFourNode<1, 4>(alpha, beta, ply, epSquare, own, other, pawns, unmoved);
        }
    }
    return DeepNodePlainWalk(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough, own, other, pawns, unmoved);
}

// A node of depth 3 or more: Search's node procedure, with the piece sets handed to the child.
int DeepNodePlainWalk(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough,
                      SquareSet own, SquareSet other, SquareSet pawns, SquareSet unmoved) {
    if constexpr (TRACE_CHECKS) CheckSets(own, other, pawns, unmoved, "depth 3 or more");
    ++NodeCount;
    const PieceKinds kinds = Kinds;  // handed on to children of depth 3 or more (handed_state.h)

    const int side       = SideToMove;
    bool enPassantUnmade = false;
    bool legal           = false;
    int result           = 0;
    // The child is left to the compiler's choice: forced into each move of the walk it took 22 KB
    // a path and no time.
    const bool stopped = WalkPieces<true>(
        own, 0, side, epSquare, castleFrom,
        [&, depth, beta, ply, epSquare, castleFrom, castleThrough](const Move& move, auto value, int originBonus) {
            constexpr int Value = decltype(value)::value;
            if (move.target == castleThrough || move.target == castleFrom || IsKing(move.victim)) {
                result = KING_CAPTURE_SCORE;
                return true;
            }
            constexpr bool MayBePawn = Value == PAWN_VALUE || Value == ANY_VALUE;
            const PieceCode behind   = MayBePawn && move.target == epSquare ? Board[epSquare ^ 16] : 0;
            const MoveEffect effect  = Make<Value>(move, epSquare, originBonus);
            SideToMove ^= SIDE_FLIP;
            EvalScore = -EvalScore - effect.delta;
            if constexpr (TRACE_CHECKS) NoteDeepMove(move, effect);
            // A mover of both colours leaves other bits than its own side's, and so does a pawn whose
            // origin the unmake of its own step onto the en-passant square has given to a pawn of the
            // other side (see below; the walk goes on with the pawn it read).
            const bool pawn       = (CodeOf<Value>(move.mover) & TYPE_MASK) == PAWN_TYPE;
            const bool reread     = (move.mover & (side ^ SIDE_FLIP)) || (pawn && enPassantUnmade);
            const ChildSets child = SetsAfter<Value>(move, effect, side, reread, own, other, pawns, unmoved);
            if (depth != 3) HandKindsOn<Value>(move, effect, kinds);
            const int score =
                depth != 3 ? -DeepNode(depth - 1, -beta, -alpha, ply + 1, effect.newEpSquare, effect.kingOrigin,
                                       effect.crossedSquare, child.own, child.other, child.pawns, child.unmoved)
                : effect.kingOrigin == NO_SQUARE
                    // The child's colour, known from this node's side.
                    ? -(side == BLACK ? DepthTwoNodeWithPawns<false, false, 0>(
                                            -beta, -alpha, ply + 1, effect.newEpSquare, NO_SQUARE, NO_SQUARE, child.own,
                                            child.other, child.pawns, child.unmoved)
                                      : DepthTwoNodeWithPawns<false, false, 1>(
                                            -beta, -alpha, ply + 1, effect.newEpSquare, NO_SQUARE, NO_SQUARE, child.own,
                                            child.other, child.pawns, child.unmoved))
                    : -DepthTwoNodeOfSideToMove<false, true>(-beta, -alpha, ply + 1, effect.newEpSquare,
                                                             effect.kingOrigin, effect.crossedSquare, child.own,
                                                             child.other, child.pawns, child.unmoved);
            Unmake<Value>(move, effect, epSquare);
            SideToMove ^= SIDE_FLIP;
            EvalScore = -EvalScore - effect.delta;
            // The unmake puts a pawn of the other side back behind the en-passant square, whatever
            // stood there before the make; on any board a game can reach that is the pawn taken. On
            // others it may even have been the origin, which later unmakes put the mover back on.
            if (effect.enPassantCapture) {
                ResyncSides(epSquare ^ 16, side, own, other);
                enPassantUnmade = true;
                if (Board[epSquare ^ 16] != behind) SetsDescribeBoard = false;
            }
            if (enPassantUnmade) ResyncSides(move.origin, side, own, other);
            if (!legal && score >= LEGAL_THRESHOLD) legal = true;
            if (NodeCount > NodeBudget) {
                result = KING_CAPTURE_SCORE;
                return true;
            }
            if (score > alpha) {
                if (ply == 0) {
                    BestFrom = move.origin;
                    BestTo   = move.target;
                }
                if (score >= beta) {
                    result = beta;
                    return true;
                }
                alpha = score;
            }
            return false;
        });
    if (stopped) return result;
    if (legal) return alpha;
    return KingIsAttacked() ? ply - MATE_SCORE : 0;
}

}  // namespace
