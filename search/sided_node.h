// SPDX-License-Identifier: MIT
// Nodes of depth 3 and 4 in the fast search: every child is a depth-2 node, or one of depth 3.
//
// What: Interior's node procedure for depth 3 and 4, for one side to move (Colour: 0 for White, 1
// for Black), on a board whose sets describe it (SetsDescribeBoard: no piece of two colours) and not
// after castling; Interior keeps the rest. Why: nine deep nodes in ten are of depth 3, most others
// of depth 4, and they make every move. Here the side and the child's procedure and colour are
// known at compile time (a depth-4 node's child after castling, or once the sets no longer describe
// the board, goes to Interior, as Deeper would send it), no mover has both colours, and the
// engine-wide state is written only where it changes: SideToMove holds the child's side for the
// whole walk and EvalScore is set once per child, both given back before the node returns (nothing
// between reads them: the walk has the side as a constant and the node keeps its own evaluation,
// which its children leave as they found it).
#pragma once

#include <cstdint>
#include <type_traits>

#include "board/board.h"
#include "search/deep_make.h"
#include "search/frontier.h"
#include "search/piece_walk.h"
#include "search/search.h"
#include "search/square_sets.h"
#include "search/target_walk.h"
#include "search/trace_checks.h"

namespace {

int Interior(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough,
             SquareSet own, SquareSet other, SquareSet pawns, SquareSet unmoved);

// A node of depth `Depth` (3 or 4) for the side `Colour`, outside castling, on a board the sets
// describe.
template <int Colour, int Depth>
int SidedNode(int alpha, int beta, int ply, Square epSquare, SquareSet own, SquareSet other, SquareSet pawns,
              SquareSet unmoved) {
    static_assert(Depth == 3 || Depth == 4);
    if constexpr (TRACE_CHECKS) CheckSets(own, other, pawns, unmoved, Depth == 3 ? "depth 3" : "depth 4");
    constexpr int Side        = Colour == 0 ? WHITE : BLACK;
    constexpr int ChildColour = 1 - Colour;
    ++NodeCount;
    const int eval            = EvalScore;
    const std::int64_t budget = NodeBudget;
    bool strange              = false;
    bool legal                = false;
    int result                = 0;
    SideToMove                = Side ^ SIDE_FLIP;
    // The child's window: its alpha is -beta; its beta, -alpha, is kept instead of alpha, so that
    // the tests below read the child's result as it returns (a score s here is the child's -s).
    const int childAlpha = -beta;
    int childBeta        = -alpha;
    const int childPly   = ply + 1;
    // A depth-4 node hands its children their kinds; a depth-3 node's children find theirs (piece_kinds.h).
    // A depth-3 node's children read their pawn sets from DEPTH_TWO_PAWNS (pawn_count.h); a search
    // nested in a child (a mate probe) gives them back as it found them (interior.h).
    if constexpr (Depth == 3) DEPTH_TWO_PAWNS = {pawns, unmoved};
    [[maybe_unused]] const auto kinds = [] {
        if constexpr (Depth == 4) {
            return KINDS;
        } else {
            return 0;
        }
    }();
    // One child: make, search, unmake, and the node's tests; true when the node stops here. What
    // does not change from child to child is copied in, which keeps more of it in registers. With
    // `plain`, the mover is a pawn whose move neither promotes nor lands on the en-passant square,
    // after no en-passant capture: that child needs none of their make, unmake and resync. With
    // `lifted`, the walk keeps the origin empty (target_walk.h); with `quiet`, the target is empty.
    const auto play = [&, childAlpha, childPly, epSquare, eval,
                       budget ](const Move& move, auto value, auto plain, auto lifted, auto quiet, int originBonus)
        __attribute__((always_inline)) {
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
            SetsAfter<Value, Plain, Quiet>(move, effect, Side, pawn && strange, own, other, pawns, unmoved);
        int reply = 0;
        if constexpr (Depth == 3) {
            // The child's pawn sets are the node's, in DEPTH_TWO_PAWNS already, unless the move
            // takes, is a pawn's or castles: then they are handed on and the node's put back.
            constexpr bool SamePawns = Quiet && Value != PAWN_VALUE && Value != ANY_VALUE;
            if (effect.kingOrigin == NO_SQUARE) {
                if constexpr (!SamePawns) DEPTH_TWO_PAWNS = {sets.pawns, sets.unmoved};
                reply = FrontierChoice<false, false, ChildColour>(childAlpha, childBeta, childPly, effect.newEpSquare,
                                                                  sets.own, sets.other, NO_SQUARE, NO_SQUARE);
                if constexpr (!SamePawns) DEPTH_TWO_PAWNS = {pawns, unmoved};
            } else {
                reply = FrontierOf<false, true>(childAlpha, childBeta, childPly, effect.newEpSquare, effect.kingOrigin,
                                                effect.crossedSquare, sets.own, sets.other, sets.pawns, sets.unmoved);
                DEPTH_TWO_PAWNS = {pawns, unmoved};
            }
        } else {
            HandKindsOn<Value, Plain>(move, effect, kinds);
            reply = effect.kingOrigin == NO_SQUARE && SetsDescribeBoard
                        ? SidedNode<ChildColour, 3>(childAlpha, childBeta, childPly, effect.newEpSquare, sets.own,
                                                    sets.other, sets.pawns, sets.unmoved)
                        : Interior(3, childAlpha, childBeta, childPly, effect.newEpSquare, effect.kingOrigin,
                                   effect.crossedSquare, sets.own, sets.other, sets.pawns, sets.unmoved);
        }
        Unmake<Value, Lifted>(move, effect, epSquare);
        // As in Interior: the unmake of an en-passant capture may change the board.
        if (effect.enPassantCapture) {
            ResyncSides(epSquare ^ 16, Side, own, other);
            strange = true;
            if (Board[epSquare ^ 16] != behind) SetsDescribeBoard = false;
        }
        // After such a capture a pawn's own origin may have been given to the other side, and the
        // next make and unmake of that pawn give it back. Any other mover's unmake writes what its
        // origin held when the walk read it.
        if (pawn && strange) ResyncSides(move.origin, Side, own, other);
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
    const auto child = [&](const Move& move, auto value, int originBonus, auto lifted) __attribute__((always_inline)) {
        constexpr int Value = decltype(value)::value;
        // A move onto an empty square, nine in ten, takes nothing: no king, and no set holds its target.
        const auto onward = [&](auto quiet) __attribute__((always_inline)) {
            if constexpr (Value == PAWN_VALUE) {
                if (!strange && move.target != epSquare && !((move.step + move.target + 1) & 0x80)) {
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
