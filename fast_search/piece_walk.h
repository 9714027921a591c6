// SPDX-License-Identifier: MIT
// The fast search's own move walk: one piece at a time, in WalkMoves' order, for a piece whose
// ValueCode is known at compile time, so that a knight's walk has no pawn or castling tests.
#pragma once

#include <type_traits>

#include "board/board.h"
#include "fast_search/square_sets.h"
#include "fast_search/walk_order.h"
#include "search/move.h"

namespace {

template <int Value>
using ValueTag = std::integral_constant<int, Value>;

// The walks, makes and unmakes below are made for the ValueCodes of the six pieces; every other
// code (no game has one) shares one instantiation that reads it from the mover.
constexpr int ANY_VALUE = -1;

template <int Value>
constexpr int CodeOf(PieceCode mover) {
    return Value == ANY_VALUE ? mover & VALUE_MASK : Value;
}

// WalkMoves' ray walk for one piece of a known ValueCode, on the steps of DIRECTIONS. `visit` also
// receives the ValueCode, as a type, and the origin's bonus.
template <int Value, class Visit>
OSTREL_ALWAYS_INLINE inline bool WalkPiece(int bit, SquareSet own, PieceCode mover, int side, Square epSquare,
                                           Square castleFrom, Visit&& visit) {
    const int Type        = CodeOf<Value>(mover) & TYPE_MASK;
    const bool Slider     = (CodeOf<Value>(mover) & SLIDER) != 0;
    const Square origin   = SquareOfBit(bit);
    const int originBonus = Board[origin + BONUS_OFFSET];
    // A black pawn's code has ValueCode 2 alone, and goes to WalkPawn.
    const Directions& directions = DIRECTIONS.of[Type][bit];
    if (Type != PAWN_TYPE && (directions.firstTargets & ~own) == 0) return false;
    for (int d = 0; d < directions.count; ++d) {
        const int step = directions.step[d];
        Square target  = origin + step;
        for (;;) {
            const PieceCode victim = Board[target];
            if (victim & side) break;
            const int distance = target > origin ? target - origin : origin - target;
            if (Type == PAWN_TYPE) {
                if (step == 16 || step == -16) {
                    if (victim) break;
                } else if (!victim && target != epSquare && target != castleFrom) {
                    break;
                }
            }
            if (Type == KING_TYPE) {
                if (distance == 2) {
                    const Square corner = target > origin ? target + 1 : target - 2;
                    if (!(mover & UNMOVED) || victim || !(Board[corner] & UNMOVED) || Board[target - 1]) break;
                }
            }
            if (visit(Move{origin, target, step, mover, victim}, ValueTag<Value>{}, originBonus)) return true;
            const bool goesOn = (Type == PAWN_TYPE && distance == 16 && (mover & UNMOVED)) ||
                                (Type == KING_TYPE && distance == 1 && !victim) || (Slider && !victim);
            if (!goesOn) break;
            target += step;
            if (!IsOnBoard(target)) break;
        }
    }
    return false;
}

// The same for a pawn (a pawn's code without SLIDER), written out: the capture toward the a-file
// (a black pawn's toward the h-file), the step ahead and the double step, the other capture.
template <bool Black, class Visit>
OSTREL_ALWAYS_INLINE inline bool WalkPawn(Square origin, PieceCode mover, int side, Square epSquare, Square castleFrom,
                                          Visit&& visit) {
    constexpr int Up      = Black ? -1 : 1;
    const int originBonus = Board[origin + BONUS_OFFSET];
    const auto capture    = [&](int step) OSTREL_ALWAYS_INLINE {
        const Square target = origin + step;
        if (!IsOnBoard(target)) return false;
        const PieceCode victim = Board[target];
        if (victim ? (victim & side) != 0 : target != epSquare && target != castleFrom) return false;
        return visit(Move{origin, target, step, mover, victim}, ValueTag<PAWN_VALUE>{}, originBonus);
    };
    if (capture(15 * Up)) return true;
    const Square ahead = origin + 16 * Up;
    if (IsOnBoard(ahead) && !Board[ahead]) {
        if (visit(Move{origin, ahead, 16 * Up, mover, 0}, ValueTag<PAWN_VALUE>{}, originBonus)) return true;
        const Square twoAhead = ahead + 16 * Up;
        if ((mover & UNMOVED) && IsOnBoard(twoAhead) && !Board[twoAhead]) {
            if (visit(Move{origin, twoAhead, 16 * Up, mover, 0}, ValueTag<PAWN_VALUE>{}, originBonus)) return true;
        }
    }
    return capture(17 * Up);
}

// The moves of the piece `mover` on `bit`, as WalkMoves produces them, each handed to `visit`.
// Returns true when `visit` stopped the walk. `ByValue`: a walk for each piece's ValueCode, for
// the deep nodes' plain walk, whose children cost more than the code; the depth-2 walks share one
// for every piece but the pawn, a fifth of the code for a few instructions per move.
template <bool ByValue, class Visit>
OSTREL_ALWAYS_INLINE inline bool WalkOne(int bit, PieceCode mover, const SquareSet& pieces, int side, Square epSquare,
                                         Square castleFrom, Visit&& visit) {
    if ((mover & VALUE_MASK) == PAWN_VALUE) {
        const Square origin = SquareOfBit(bit);
        return (mover & MOVED_MASK) == (BLACK | PAWN_VALUE)
                   ? WalkPawn<true>(origin, mover, side, epSquare, castleFrom, visit)
                   : WalkPawn<false>(origin, mover, side, epSquare, castleFrom, visit);
    }
    if constexpr (ByValue) {
        switch (mover & VALUE_MASK) {
#define OSTREL_WALK(VALUE) \
    case VALUE:            \
        return WalkPiece<VALUE>(bit, pieces, mover, side, epSquare, castleFrom, visit);
            OSTREL_WALK(KING_VALUE)
            OSTREL_WALK(KNIGHT_VALUE)
            OSTREL_WALK(BISHOP_VALUE)
            OSTREL_WALK(ROOK_VALUE)
            OSTREL_WALK(QUEEN_VALUE)
#undef OSTREL_WALK
            default:
                break;
        }
    }
    return WalkPiece<ANY_VALUE>(bit, pieces, mover, side, epSquare, castleFrom, visit);
}

// WalkMoves over the squares of `pieces` from bit `first` on, the set read again after each
// piece, as the walk reads the board again at each square.
template <bool ByValue, class Visit>
OSTREL_ALWAYS_INLINE inline bool WalkPieces(const SquareSet& pieces, int first, int side, Square epSquare,
                                            Square castleFrom, Visit&& visit) {
    for (SquareSet rest = first < 64 ? pieces & (~SquareSet{0} << first) : 0; rest;) {
        const int bit         = LowestBit(rest);
        rest                  = pieces & (~SquareSet{0} << bit << 1);
        const PieceCode mover = Board[SquareOfBit(bit)];
        if ((mover & side) == 0) continue;
        if (WalkOne<ByValue>(bit, mover, pieces, side, epSquare, castleFrom, visit)) return true;
    }
    return false;
}

}  // namespace
