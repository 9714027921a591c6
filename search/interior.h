// SPDX-License-Identifier: MIT
// Nodes of depth 3 or more in the fast search.
//
// What: Search's node procedure, with the make and unmake instantiated per ValueCode and the two
// sides' square sets handed from parent to child, kept by the cells that the make changed. Why:
// these nodes make every move, so the make and unmake are what they cost; the sets let the child
// visit its pieces without scanning the board, and a depth-2 child count its leaves in bulk.
#pragma once

#include "board/board.h"
#include "search/deep_make.h"
#include "search/frontier.h"
#include "search/make.h"
#include "search/piece_walk.h"
#include "search/search.h"
#include "search/sided_node.h"
#include "search/square_sets.h"
#include "search/trace_checks.h"

namespace {

// A node of depth 3 or more: SidedNode where it serves, else Interior.
[[gnu::always_inline]] inline int Deeper(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                                         Square castleThrough, SquareSet own, SquareSet other, SquareSet pawns,
                                         SquareSet unmoved) {
    // A side of neither colour (or both) moves on odd boards only: Interior reads it from SideToMove.
    if (depth <= 4 && SetsDescribeBoard && castleFrom == NO_SQUARE && castleThrough == NO_SQUARE) {
        if (depth == 3) {
            if (SideToMove == WHITE) return SidedNode<0, 3>(alpha, beta, ply, epSquare, own, other, pawns, unmoved);
            if (SideToMove == BLACK) return SidedNode<1, 3>(alpha, beta, ply, epSquare, own, other, pawns, unmoved);
        } else {
            if (SideToMove == WHITE) return SidedNode<0, 4>(alpha, beta, ply, epSquare, own, other, pawns, unmoved);
            if (SideToMove == BLACK) return SidedNode<1, 4>(alpha, beta, ply, epSquare, own, other, pawns, unmoved);
        }
    }
    return Interior(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough, own, other, pawns, unmoved);
}

// A node of depth 3 or more: Search's node procedure, with the piece sets handed to the child.
int Interior(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough,
             SquareSet own, SquareSet other, SquareSet pawns, SquareSet unmoved) {
    if constexpr (TRACE_CHECKS) CheckSets(own, other, pawns, unmoved, "depth 3 or more");
    ++NodeCount;
    const PieceKinds kinds = KINDS;  // handed on to children of depth 3 or more (piece_kinds.h)

    const int side     = SideToMove;
    bool strange       = false;
    bool legal         = false;
    int result         = 0;
    const bool stopped = WalkPieces(
        own, 0, side, epSquare, castleFrom,
        [&, depth, beta, ply, epSquare, castleFrom,
         castleThrough ](const Move& move, auto value, int originBonus) __attribute__((always_inline)) {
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
            const bool reread     = (move.mover & (side ^ SIDE_FLIP)) || (pawn && strange);
            const ChildSets child = SetsAfter<Value>(move, effect, side, reread, own, other, pawns, unmoved);
            if (depth != 3) HandKindsOn<Value>(move, effect, kinds);
            const int score =
                depth != 3 ? -Deeper(depth - 1, -beta, -alpha, ply + 1, effect.newEpSquare, effect.kingOrigin,
                                     effect.crossedSquare, child.own, child.other, child.pawns, child.unmoved)
                : effect.kingOrigin == NO_SQUARE
                    // The child's colour from this node's side, as FrontierOf would read it after the make.
                    ? -(side == BLACK
                            ? Frontier<false, false, 0>(-beta, -alpha, ply + 1, effect.newEpSquare, NO_SQUARE,
                                                        NO_SQUARE, child.own, child.other, child.pawns, child.unmoved)
                            : Frontier<false, false, 1>(-beta, -alpha, ply + 1, effect.newEpSquare, NO_SQUARE,
                                                        NO_SQUARE, child.own, child.other, child.pawns, child.unmoved))
                    : -FrontierOf<false, true>(-beta, -alpha, ply + 1, effect.newEpSquare, effect.kingOrigin,
                                               effect.crossedSquare, child.own, child.other, child.pawns,
                                               child.unmoved);
            Unmake<Value>(move, effect, epSquare);
            SideToMove ^= SIDE_FLIP;
            EvalScore = -EvalScore - effect.delta;
            // The unmake puts a pawn of the other side back behind the en-passant square, whatever
            // stood there before the make; on any board a game can reach that is the pawn taken. On
            // others it may even have been the origin, which later unmakes put the mover back on.
            if (effect.enPassantCapture) {
                ResyncSides(epSquare ^ 16, side, own, other);
                strange = true;
                if (Board[epSquare ^ 16] != behind) SetsDescribeBoard = false;
            }
            if (strange) ResyncSides(move.origin, side, own, other);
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

// FastSearch on this path: the sets from the board, then the node of the given depth. A search
// started inside another (a mate probe) leaves the outer one's SetsDescribeBoard as it was, unless
// it changed the board, and gives the outer one's piece kinds and depth-2 pawn sets back.
[[gnu::always_inline]] inline int EnterFastSearch(int depth, int alpha, int beta, int ply, Square epSquare,
                                                  Square castleFrom, Square castleThrough) {
    const bool outer             = SetsDescribeBoard;
    const bool outerCodes        = GameCodesOnly;
    const PieceKinds outerKinds  = KINDS;
    const HandedPawns outerPawns = DEPTH_TWO_PAWNS;
    const int side               = SideToMove;
    // The sets, the kinds and the two flags in one pass over the board, passing over empty squares.
    SquareSet own = 0, other = 0, pawns = 0, unmoved = 0;
    bool describes = true, gameCodes = true;
    for (int bit = 0; bit < 64; ++bit) {
        const PieceCode code = Board[SquareOfBit(bit)];
        if (code == 0) continue;
        KINDS.of[bit]          = static_cast<std::uint8_t>(KindOf(code));
        const SquareSet square = BitAt(bit);
        if (code & side) own |= square;
        if (code & (side ^ SIDE_FLIP)) other |= square;
        const int colours = code & SIDE_FLIP;
        if (colours != WHITE && colours != BLACK) describes = false;
        const int value = code & VALUE_MASK;
        if (value == PAWN_VALUE) {
            pawns |= square;
            if (code & UNMOVED) unmoved |= square;
        } else if (value != KING_VALUE && value != KNIGHT_VALUE && value != BISHOP_VALUE && value != ROOK_VALUE &&
                   value != QUEEN_VALUE) {
            gameCodes = false;
        }
    }
    SetsDescribeBoard = describes;
    GameCodesOnly     = gameCodes;
    int result        = 0;
    if (depth == 2) {
        const bool castled = castleFrom != NO_SQUARE || castleThrough != NO_SQUARE;
        if (ply == 0) {
            result = castled ? FrontierOf<true, true>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own, other,
                                                      pawns, unmoved)
                             : FrontierOf<true, false>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own,
                                                       other, pawns, unmoved);
        } else {
            result = castled ? FrontierOf<false, true>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own,
                                                       other, pawns, unmoved)
                             : FrontierOf<false, false>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own,
                                                        other, pawns, unmoved);
        }
    } else {
        result = Deeper(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough, own, other, pawns, unmoved);
    }
    SetsDescribeBoard = outer && SetsDescribeBoard;
    GameCodesOnly     = outerCodes;
    KINDS             = outerKinds;
    DEPTH_TWO_PAWNS   = outerPawns;
    return result;
}

}  // namespace
