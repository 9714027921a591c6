// SPDX-License-Identifier: MIT
// The nodes of depth 3 and 4 of one side to move (Colour), on a board the sets describe and not
// after castling: most deep nodes. The side and the child's node are known at compile time,
// and SideToMove and EvalScore are written only where they change.
#pragma once

#include <cstdint>
#include <type_traits>

#include "board/board.h"
#include "fast_search/attributes.h"
#include "fast_search/deep_make.h"
#include "fast_search/depth_three_four_walk.h"
#include "fast_search/depth_two_node.h"
#include "fast_search/handed_state.h"
#include "fast_search/piece_kinds.h"
#include "fast_search/set_checks.h"
#include "fast_search/square_sets.h"
#include "search/search.h"
#include "search/trace_checks.h"

namespace {

int DeepNodePlainWalk(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough,
                      SquareSet own, SquareSet other, SquareSet pawns, SquareSet unmoved);

// A node of depth `Depth` (3 or 4) for the side `Colour`, outside castling, on a board the sets
// describe.
template <int Colour, int Depth>
int DepthThreeFourNode(int alpha, int beta, int ply, Square epSquare, SquareSet own, SquareSet other, SquareSet pawns,
                       SquareSet unmoved) {
    static_assert(Depth == 3 || Depth == 4);
    if constexpr (TRACE_CHECKS) CheckSets(own, other, pawns, unmoved, Depth == 3 ? "depth 3" : "depth 4");
    constexpr int Side        = SideBit(Colour);
    constexpr int ChildColour = 1 - Colour;
    ++NodeCount;
    const int eval            = EvalScore;
    const std::int64_t budget = NodeBudget;
    bool enPassantUnmade      = false;
    bool legal                = false;
    int result                = 0;
    SideToMove                = Side ^ SIDE_FLIP;
    // The child's window: its alpha is -beta; its beta, -alpha, is kept instead of alpha, so that
    // the tests below read the child's result as it returns (a score s here is the child's -s).
    const int childAlpha = -beta;
    int childBeta        = -alpha;
    const int childPly   = ply + 1;
    // A depth-4 node hands its children their kinds; a depth-3 node's children find theirs, and
    // read their pawn sets from DepthTwoPawns (handed_state.h).
    if constexpr (Depth == 3) DepthTwoPawns = {pawns, unmoved};
    [[maybe_unused]] const auto kinds = [] {
        if constexpr (Depth == 4) {
            return Kinds;
        } else {
            return 0;
        }
    }();
    // One child: make, search, unmake and the node's tests; true when the node stops. What does not
    // change between children is copied in, to stay in registers. `plain`, `lifted` as for Make
    // (and no en-passant capture before), `quiet`: the target is empty.
    const auto play = [&, childAlpha, childPly, epSquare, eval, budget](const Move& move, auto value, auto plain,
                                                                        auto lifted, auto quiet,
                                                                        int originBonus) OSTREL_ALWAYS_INLINE {
        constexpr int Value      = decltype(value)::value;
        constexpr bool Plain     = decltype(plain)::value;
        constexpr bool Lifted    = decltype(lifted)::value;
        constexpr bool Quiet     = decltype(quiet)::value;
        constexpr bool MayBePawn = (Value == PAWN_VALUE || Value == ANY_VALUE) && !Plain;
        const PieceCode behind   = MayBePawn && move.target == epSquare ? Board[epSquare ^ 16] : 0;
        const MoveEffect effect  = Make<Value, Plain, Lifted>(move, epSquare, originBonus);
        EvalScore                = -eval - effect.delta;
        if constexpr (TRACE_CHECKS) NoteDeepMove(move, effect);
        const bool pawn = !Plain && (CodeOf<Value>(move.mover) & TYPE_MASK) == PAWN_TYPE;
        const ChildSets sets =
            SetsAfter<Value, Plain, Quiet>(move, effect, Side, pawn && enPassantUnmade, own, other, pawns, unmoved);
        int reply = 0;
        if constexpr (Depth == 3) {
            // The child's pawn sets are the node's, in DepthTwoPawns already, unless the move
            // takes, is a pawn's or castles: then they are handed on and the node's put back.
            constexpr bool SamePawns = Quiet && Value != PAWN_VALUE && Value != ANY_VALUE;
            if (effect.kingOrigin == NO_SQUARE) {
                if constexpr (!SamePawns) DepthTwoPawns = {sets.pawns, sets.unmoved};
                reply = DepthTwoNode<false, false, ChildColour>(childAlpha, childBeta, childPly, effect.newEpSquare,
                                                                sets.own, sets.other, NO_SQUARE, NO_SQUARE);
                if constexpr (!SamePawns) DepthTwoPawns = {pawns, unmoved};
            } else {
                reply = DepthTwoNodeOfSideToMove<false, true>(childAlpha, childBeta, childPly, effect.newEpSquare,
                                                              effect.kingOrigin, effect.crossedSquare, sets.own,
                                                              sets.other, sets.pawns, sets.unmoved);
                DepthTwoPawns = {pawns, unmoved};
            }
        } else {
            HandKindsOn<Value, Plain>(move, effect, kinds);
            reply = effect.kingOrigin == NO_SQUARE && SetsDescribeBoard
                        ? DepthThreeFourNode<ChildColour, 3>(childAlpha, childBeta, childPly, effect.newEpSquare,
                                                             sets.own, sets.other, sets.pawns, sets.unmoved)
                        : DeepNodePlainWalk(3, childAlpha, childBeta, childPly, effect.newEpSquare, effect.kingOrigin,
                                            effect.crossedSquare, sets.own, sets.other, sets.pawns, sets.unmoved);
        }
        Unmake<Value, Lifted>(move, effect, epSquare);
        // As in DeepNodePlainWalk: the unmake of an en-passant capture may change the board.
        if (effect.enPassantCapture) {
            ResyncSides(epSquare ^ 16, Side, own, other);
            enPassantUnmade = true;
            if (Board[epSquare ^ 16] != behind) SetsDescribeBoard = false;
        }
        // After such a capture a pawn's own origin may have been given to the other side, and the
        // next make and unmake of that pawn give it back. Any other mover's unmake writes what its
        // origin held when the walk read it.
        if (pawn && enPassantUnmade) ResyncSides(move.origin, Side, own, other);
        // An or, not a test of the flag first: the compiler made that a chain of flag operations.
        legal |= -reply >= LEGAL_THRESHOLD;
        if (NodeCount > budget) {
            result = KING_CAPTURE_SCORE;
            return true;
        }
        if (reply < childBeta) {
            if (childPly == 1) {
                BestFrom = move.origin;
                BestTo   = move.target;
            }
            if (reply <= childAlpha) {
                result = -childAlpha;
                return true;
            }
            childBeta = reply;
        }
        return false;
    };
    const auto child = [&](const Move& move, auto value, int originBonus, auto lifted) OSTREL_ALWAYS_INLINE {
        constexpr int Value = decltype(value)::value;
        // A move onto an empty square, most of them, takes nothing: no king, and no set holds its target.
        const auto onward = [&](auto quiet) OSTREL_ALWAYS_INLINE {
            if constexpr (Value == PAWN_VALUE) {
                if (!enPassantUnmade && move.target != epSquare && !((move.step + move.target + 1) & 0x80)) {
                    return play(move, value, std::true_type{}, lifted, quiet, originBonus);
                }
            }
            return play(move, value, std::false_type{}, lifted, quiet, originBonus);
        };
        if (move.victim == 0) return onward(std::true_type{});
        if (IsKing(move.victim)) {
            result = KING_CAPTURE_SCORE;
            return true;
        }
        return onward(std::false_type{});
    };
    const bool stopped = WalkPiecesByTargets<Colour>(own, other, epSquare, child);
    SideToMove         = Side;
    EvalScore          = eval;
    if (stopped) return result;
    if (legal) return -childBeta;
    return KingIsAttacked() ? ply - MATE_SCORE : 0;
}

}  // namespace
