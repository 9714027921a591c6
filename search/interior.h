// SPDX-License-Identifier: MIT
// Nodes of depth 3 or more in the fast search.
//
// What: Search's node procedure, with the make and unmake instantiated per ValueCode and the two
// sides' square sets handed from parent to child, kept by the cells that the make changed. Why:
// these nodes make every move, so the make and unmake are what they cost; the sets let the child
// visit its pieces without scanning the board, and a depth-2 child count its leaves in bulk.
#pragma once

#include "board/board.h"
#include "search/frontier.h"
#include "search/make.h"
#include "search/piece_walk.h"
#include "search/search.h"
#include "search/square_sets.h"
#include "search/trace_checks.h"

namespace {

// MakeMove and UnmakeMove for a mover whose ValueCode is known at compile time: the same steps in
// the same order, without the tests that cannot hold for it.
template <int Value>
[[gnu::always_inline]] inline MoveEffect Make(const Move& move, Square epSquare) {
    const int code        = CodeOf<Value>(move.mover);
    const int Type        = code & TYPE_MASK;
    const Square origin   = move.origin;
    const Square target   = move.target;
    const PieceCode mover = move.mover;
    MoveEffect effect{0, NO_SQUARE, NO_SQUARE, NO_SQUARE, NO_SQUARE, false};
    if (Type == PAWN_TYPE) {
        if (target - origin == 32 || origin - target == 32) effect.newEpSquare = (origin + target) / 2;
    }
    if (Type == KING_TYPE) {
        if (target - origin == 2 || origin - target == 2) {
            effect.crossedSquare        = (origin + target) / 2;
            effect.rookOrigin           = target > origin ? target + 1 : target - 2;
            effect.kingOrigin           = origin;
            Board[effect.crossedSquare] = Board[effect.rookOrigin];
            Board[effect.rookOrigin]    = 0;
        }
    }
    Board[target] = mover & MOVED_MASK;
    Board[origin] = 0;
    int delta     = (move.victim & VALUE_MASK) * MATERIAL_UNIT;
    if (code <= BONUS_PIECE_LIMIT) delta += Board[target + BONUS_OFFSET] - Board[origin + BONUS_OFFSET];
    if (Type == PAWN_TYPE) {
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

template <int Value>
[[gnu::always_inline]] inline void Unmake(const Move& move, const MoveEffect& effect, Square epSquare) {
    const int Type     = CodeOf<Value>(move.mover) & TYPE_MASK;
    Board[move.origin] = move.mover;
    Board[move.target] = move.victim;
    if (Type == PAWN_TYPE) {
        if (effect.enPassantCapture) Board[epSquare ^ 16] = move.mover ^ SIDE_FLIP;
    }
    if (Type == KING_TYPE) {
        if (effect.rookOrigin != NO_SQUARE) {
            Board[effect.rookOrigin]    = Board[effect.crossedSquare];
            Board[effect.crossedSquare] = 0;
        }
    }
    SideToMove ^= SIDE_FLIP;
    EvalScore = -EvalScore - effect.delta;
}

// A node of depth 3 or more: Search's node procedure, with the piece sets handed to the child.
int Interior(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough,
             SquareSet own, SquareSet other, SquareSet pawns, SquareSet unmoved) {
    if constexpr (TRACE_CHECKS) CheckSets(own, other, pawns, unmoved, "depth 3 or more");
    ++NodeCount;
    const int side     = SideToMove;
    bool strange       = false;
    bool legal         = false;
    int result         = 0;
    const bool stopped = WalkPieces(
        own, 0, side, epSquare, castleFrom, [&](const Move& move, auto value, int) __attribute__((always_inline)) {
            constexpr int Value = decltype(value)::value;
            if (move.target == castleThrough || move.target == castleFrom || IsKing(move.victim)) {
                result = KING_CAPTURE_SCORE;
                return true;
            }
            constexpr bool MayBePawn = Value == PAWN_VALUE || Value == ANY_VALUE;
            const PieceCode behind   = MayBePawn && move.target == epSquare ? Board[epSquare ^ 16] : 0;
            const MoveEffect effect  = Make<Value>(move, epSquare);
            if constexpr (TRACE_CHECKS) NoteDeepMove(move, effect);
            // The child's sets, its own side first: the make changed the origin and target cells and,
            // for castling or en passant, the rook's or the taken pawn's.
            // A piece of one colour leaves its origin and takes the target from the other side. A piece
            // of both colours leaves other bits, and so does a pawn whose origin the unmake of its own
            // step onto the en-passant square has given to a pawn of the other side (see below; the
            // walk goes on with the pawn it read): then both cells are read again.
            const SquareSet moved = Bit(move.origin) | Bit(move.target);
            SquareSet childOwn    = other & ~Bit(move.target);
            SquareSet childOther  = own ^ moved;
            const bool pawn       = (CodeOf<Value>(move.mover) & TYPE_MASK) == PAWN_TYPE;
            if ((move.mover & (side ^ SIDE_FLIP)) || (pawn && strange)) {
                Resync(move.origin, side ^ SIDE_FLIP, childOwn, childOther);
                Resync(move.target, side ^ SIDE_FLIP, childOwn, childOther);
            }
            // The pawns: none is left on the origin or the target unless the mover is one and
            // did not promote; none is unmoved there.
            SquareSet childPawns   = pawns & ~moved;
            SquareSet childUnmoved = unmoved & ~moved;
            if (MayBePawn && IsPawnCell(move.target)) childPawns |= Bit(move.target);
            if (effect.enPassantCapture) {
                Resync(move.target ^ 16, side ^ SIDE_FLIP, childOwn, childOther);
                ResyncPawns(move.target ^ 16, childPawns, childUnmoved);
            }
            if (effect.rookOrigin != NO_SQUARE) {
                Resync(effect.rookOrigin, side ^ SIDE_FLIP, childOwn, childOther);
                Resync(effect.crossedSquare, side ^ SIDE_FLIP, childOwn, childOther);
                ResyncPawns(effect.rookOrigin, childPawns, childUnmoved);
                ResyncPawns(effect.crossedSquare, childPawns, childUnmoved);
            }
            const int score =
                depth != 3 ? -Interior(depth - 1, -beta, -alpha, ply + 1, effect.newEpSquare, effect.kingOrigin,
                                       effect.crossedSquare, childOwn, childOther, childPawns, childUnmoved)
                : effect.kingOrigin == NO_SQUARE
                    // The child's colour from this node's side, as FrontierOf would read it after the make.
                    ? -(side == BLACK
                            ? Frontier<false, false, 0>(-beta, -alpha, ply + 1, effect.newEpSquare, NO_SQUARE,
                                                        NO_SQUARE, childOwn, childOther, childPawns, childUnmoved)
                            : Frontier<false, false, 1>(-beta, -alpha, ply + 1, effect.newEpSquare, NO_SQUARE,
                                                        NO_SQUARE, childOwn, childOther, childPawns, childUnmoved))
                    : -FrontierOf<false, true>(-beta, -alpha, ply + 1, effect.newEpSquare, effect.kingOrigin,
                                               effect.crossedSquare, childOwn, childOther, childPawns, childUnmoved);
            Unmake<Value>(move, effect, epSquare);
            // The unmake puts a pawn of the other side back behind the en-passant square, whatever
            // stood there before the make; on any board a game can reach that is the pawn taken. On
            // others it may even have been the origin, which later unmakes put the mover back on.
            if (effect.enPassantCapture) {
                Resync(epSquare ^ 16, side, own, other);
                strange = true;
                if (Board[epSquare ^ 16] != behind) SetsDescribeBoard = false;
            }
            if (strange) Resync(move.origin, side, own, other);
            if (score >= LEGAL_THRESHOLD) legal = true;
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
// it changed the board.
[[gnu::always_inline]] inline int EnterFastSearch(int depth, int alpha, int beta, int ply, Square epSquare,
                                                  Square castleFrom, Square castleThrough) {
    const bool outer      = SetsDescribeBoard;
    const bool outerCodes = GameCodesOnly;
    const int side        = SideToMove;
    const SquareSet own   = PiecesOf(side);
    const SquareSet other = PiecesOf(side ^ SIDE_FLIP);
    SquareSet pawns = 0, unmoved = 0;
    SetsDescribeBoard = true;
    GameCodesOnly     = true;
    for (int bit = 0; bit < 64; ++bit) {
        const PieceCode code = Board[SquareOfBit(bit)];
        const int colours    = code & SIDE_FLIP;
        if (code != 0 && colours != WHITE && colours != BLACK) SetsDescribeBoard = false;
        const int value = code & VALUE_MASK;
        if (code != 0 && value != PAWN_VALUE && value != KING_VALUE && value != KNIGHT_VALUE && value != BISHOP_VALUE &&
            value != ROOK_VALUE && value != QUEEN_VALUE) {
            GameCodesOnly = false;
        }
        ResyncPawns(SquareOfBit(bit), pawns, unmoved);
    }
    int result = 0;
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
        result = Interior(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough, own, other, pawns, unmoved);
    }
    SetsDescribeBoard = outer && SetsDescribeBoard;
    GameCodesOnly     = outerCodes;
    return result;
}

}  // namespace
