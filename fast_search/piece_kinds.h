// SPDX-License-Identifier: MIT
// The kinds of the pieces (Kinds, handed_state.h), by which the nodes dispatch on a piece in one
// load by its bit: how a kind is read from a code and how a node hands its child the kinds.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "fast_search/attributes.h"
#include "fast_search/bulk_count_tables.h"
#include "fast_search/handed_state.h"
#include "fast_search/piece_walk.h"
#include "fast_search/square_sets.h"
#include "search/move.h"

namespace {

// The kind of the piece `code`, of either colour.
OSTREL_ALWAYS_INLINE inline int KindOf(PieceCode code) {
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

// Writes the child's kinds to Kinds: the node's `kinds` with the mover's on its target and a
// castling rook's. `Plain` as for Make.
template <int Value, bool Plain = false>
OSTREL_ALWAYS_INLINE inline void HandKindsOn(const Move& move, const MoveEffect& effect, const PieceKinds& kinds) {
    Kinds = kinds;
    if constexpr (Value == ANY_VALUE || (Value == PAWN_VALUE && !Plain)) {
        ResyncKind(move.target, Kinds);
    } else {
        Kinds.of[BitOf(move.target)] = KIND_AFTER<Value>;
    }
    if constexpr (Value == ANY_VALUE || Value == KING_VALUE) {
        if (effect.rookOrigin != NO_SQUARE) ResyncKind(effect.crossedSquare, Kinds);
    }
}

}  // namespace
