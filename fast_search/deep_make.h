// SPDX-License-Identifier: MIT
// The make and unmake of the fast search's nodes of depth 3 or more, per ValueCode, and the sets
// they hand the child. The side to move and the evaluation are left to the caller.
#pragma once

#include "board/board.h"
#include "fast_search/attributes.h"
#include "fast_search/handed_state.h"
#include "fast_search/piece_walk.h"
#include "fast_search/square_sets.h"
#include "search/move.h"

namespace {

// MakeMove's steps on the cells, without the tests that cannot hold for the ValueCode. `Plain`: a
// pawn's move that neither promotes nor lands on `epSquare`; `Lifted`: the walk emptied the origin.
template <int Value, bool Plain = false, bool Lifted = false>
OSTREL_ALWAYS_INLINE inline MoveEffect Make(const Move& move, Square epSquare, int originBonus) {
    const int code        = CodeOf<Value>(move.mover);
    const int Type        = code & TYPE_MASK;
    const Square origin   = move.origin;
    const Square target   = move.target;
    const PieceCode mover = move.mover;
    // Plain numbers until the end, which the compiler keeps in registers.
    Square newEpSquare = NO_SQUARE, kingOrigin = NO_SQUARE, crossedSquare = NO_SQUARE, rookOrigin = NO_SQUARE;
    bool enPassantCapture = false;
    if (Type == PAWN_TYPE) {
        if (target - origin == 32 || origin - target == 32) newEpSquare = (origin + target) / 2;
    }
    if (Type == KING_TYPE) {
        if (target - origin == 2 || origin - target == 2) {
            crossedSquare        = (origin + target) / 2;
            rookOrigin           = target > origin ? target + 1 : target - 2;
            kingOrigin           = origin;
            Board[crossedSquare] = Board[rookOrigin];
            Board[rookOrigin]    = 0;
        }
    }
    Board[target] = mover & MOVED_MASK;
    if (!Lifted) Board[origin] = 0;
    int delta = (move.victim & VALUE_MASK) * MATERIAL_UNIT;
    if (code <= BONUS_PIECE_LIMIT) delta += Board[target + BONUS_OFFSET] - originBonus;
    if (Type == PAWN_TYPE && !Plain) {
        if ((move.step + target + 1) & 0x80) {
            Board[target] ^= PROMOTION_MASK;
            delta += PROMOTION_GAIN;
        }
        if (target == epSquare) {
            Board[target ^ 16] = 0;
            delta += EN_PASSANT_GAIN;
            enPassantCapture = true;
        }
    }
    return MoveEffect{delta, newEpSquare, kingOrigin, crossedSquare, rookOrigin, enPassantCapture};
}

// UnmakeMove's steps on the cells, the same way.
template <int Value, bool Lifted = false>
OSTREL_ALWAYS_INLINE inline void Unmake(const Move& move, const MoveEffect& effect, Square epSquare) {
    const int Type = CodeOf<Value>(move.mover) & TYPE_MASK;
    if (!Lifted) Board[move.origin] = move.mover;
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
}

// Resync and ResyncPawns on copies of the sets: the calls are not inlined, and sets whose address
// they took would live in memory for the whole node instead of in registers.
OSTREL_ALWAYS_INLINE inline void ResyncSides(Square square, int side, SquareSet& own, SquareSet& other) {
    SquareSet ownCopy = own, otherCopy = other;
    Resync(square, side, ownCopy, otherCopy);
    own   = ownCopy;
    other = otherCopy;
}
OSTREL_ALWAYS_INLINE inline void ResyncPawnSets(Square square, SquareSet& pawns, SquareSet& unmoved) {
    SquareSet pawnsCopy = pawns, unmovedCopy = unmoved;
    ResyncPawns(square, pawnsCopy, unmovedCopy);
    pawns   = pawnsCopy;
    unmoved = unmovedCopy;
}

// The four sets a node hands its child, the child's own side first.
struct ChildSets {
    SquareSet own;
    SquareSet other;
    SquareSet pawns;
    SquareSet unmoved;
};

// The child's sets, from the node's and the cells the make changed. `reread`: the origin and
// target are read again (a mover of both colours, or a pawn after an en-passant unmake: see
// DeepNodePlainWalk). `Plain` as for Make; `Quiet`: the target was empty.
template <int Value, bool Plain = false, bool Quiet = false>
OSTREL_ALWAYS_INLINE inline ChildSets SetsAfter(const Move& move, const MoveEffect& effect, int side, bool reread,
                                                SquareSet own, SquareSet other, SquareSet pawns, SquareSet unmoved) {
    constexpr bool MayBePawn = Value == PAWN_VALUE || Value == ANY_VALUE;
    // The walk's squares are on the board: their bits need no mask.
    const SquareSet originBit = BITS.bitOf[move.origin], targetBit = BITS.bitOf[move.target];
    const SquareSet moved = originBit | targetBit;
    const SquareSet taken = Quiet ? 0 : targetBit;
    // While the pawn sets are in use they hold exactly the board's pawns: none on the origin of a
    // mover of another ValueCode.
    const SquareSet cleared = MayBePawn ? originBit | taken : taken;
    // Plain numbers until the end, which the compiler keeps in registers.
    SquareSet childOwn     = other & ~taken;
    SquareSet childOther   = own ^ moved;
    SquareSet childPawns   = pawns & ~cleared;
    SquareSet childUnmoved = unmoved & ~cleared;
    if (reread) {
        ResyncSides(move.origin, side ^ SIDE_FLIP, childOwn, childOther);
        ResyncSides(move.target, side ^ SIDE_FLIP, childOwn, childOther);
    }
    if (MayBePawn && (Plain || IsPawnCell(move.target))) childPawns |= targetBit;
    if (effect.enPassantCapture) {
        ResyncSides(move.target ^ 16, side ^ SIDE_FLIP, childOwn, childOther);
        ResyncPawnSets(move.target ^ 16, childPawns, childUnmoved);
    }
    if (effect.rookOrigin != NO_SQUARE) {
        ResyncSides(effect.rookOrigin, side ^ SIDE_FLIP, childOwn, childOther);
        ResyncSides(effect.crossedSquare, side ^ SIDE_FLIP, childOwn, childOther);
        ResyncPawnSets(effect.rookOrigin, childPawns, childUnmoved);
        ResyncPawnSets(effect.crossedSquare, childPawns, childUnmoved);
    }
    return ChildSets{childOwn, childOther, childPawns, childUnmoved};
}

}  // namespace
