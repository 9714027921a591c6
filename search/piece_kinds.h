// SPDX-License-Identifier: MIT
// The kind of piece on each square, by square bit, kept for the piece dispatch of the nodes.
//
// What: for each bit of a square holding a piece, its kind as the bulk count tells kinds apart
// (bulk_tables.h), found by FastSearch's pass over the board and handed down by the nodes of depth
// 4 or more, each of which keeps its own copy and writes its child's (its own, with the move's
// squares mended) before each child; a depth-3 node writes none. Why: the depth-2 node's loop then
// finds a piece's kind in one load by its bit, where it read its square, its cell and the kind of
// its code one after the other (the walk of a node of depth 3 or 4 dispatches on it too); and a
// depth-3 node's moves change only its own side's pieces and take a victim, so its depth-2
// children, which visit only the other side's pieces and not the victim, find theirs as the
// depth-3 node found them. The kinds live in engine-wide state, written by the parent and read by
// the child, so that no call takes more arguments.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/bulk_tables.h"
#include "search/move.h"
#include "search/piece_walk.h"
#include "search/square_sets.h"

namespace {

struct PieceKinds {
    std::uint8_t of[64];  // by square bit; squares without a piece hold any kind
};

// While SetsDescribeBoard holds (every piece has one colour bit): at the entry of a node of depth
// 3 or more, the kind of every piece on the board; at a depth-2 node, the kind of every piece of
// its side (see above).
alignas(64) PieceKinds KINDS{};

// The kind of the piece `code`, of either colour.
[[gnu::always_inline]] inline int KindOf(PieceCode code) {
    return BULK.kind[(code & (VALUE_MASK | UNMOVED)) | WHITE];
}

// Brings `kinds` up to date with the piece `square` holds, if it holds one.
inline void ResyncKind(Square square, PieceKinds& kinds) {
    if (IsOnBoard(square) && Board[square]) kinds.of[BitOf(square)] = static_cast<std::uint8_t>(KindOf(Board[square]));
}

// The kind a mover of ValueCode `Value` has on its target after its move: a king or a pawn has
// moved, any other keeps its kind; ANY_VALUE and pawns that may promote read it from the board.
template <int Value>
constexpr int KIND_AFTER = Value == KNIGHT_VALUE   ? KNIGHT_KIND
                           : Value == BISHOP_VALUE ? BISHOP_KIND
                           : Value == ROOK_VALUE   ? ROOK_KIND
                           : Value == QUEEN_VALUE  ? QUEEN_KIND
                           : Value == KING_VALUE   ? KING_KIND
                           : Value == PAWN_VALUE   ? PAWN_KIND
                                                   : WALKED_KIND;

// Writes the child's kinds after the make of `move` (with `effect`) by a mover of ValueCode
// `Value` to KINDS, from the node's `kinds`: the mover's on its target, and a castling rook's on
// the square it crossed to. With `Plain` (as for Make) the mover is a pawn that stays one.
template <int Value, bool Plain = false>
[[gnu::always_inline]] inline void HandKindsOn(const Move& move, const MoveEffect& effect, const PieceKinds& kinds) {
    KINDS = kinds;
    if constexpr (Value == ANY_VALUE || (Value == PAWN_VALUE && !Plain)) {
        ResyncKind(move.target, KINDS);
    } else {
        KINDS.of[BitOf(move.target)] = KIND_AFTER<Value>;
    }
    if constexpr (Value == ANY_VALUE || Value == KING_VALUE) {
        if (effect.rookOrigin != NO_SQUARE) ResyncKind(effect.crossedSquare, KINDS);
    }
}

}  // namespace
