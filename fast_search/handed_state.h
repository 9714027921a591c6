// SPDX-License-Identifier: MIT
// The engine-wide state the fast search hands from node to node, besides the arguments, and the
// functions that bring a node's square sets up to date with a cell.
//
//   variable           written by                                  read by
//   SetsDescribeBoard  FastSearchEntry, from the board; cleared    DeepNode, DepthThreeFourNode,
//                      where an en-passant unmake writes a pawn    DepthTwoNode, CastlingUnrefuted,
//                      where none stood (every node kind)          CheckSets
//   GameCodesOnly      FastSearchEntry, from the board             DepthTwoBulkCount
//   Kinds              FastSearchEntry; a node of depth 4 or more  the piece dispatch of the depth-3
//                      before each child (HandKindsOn)             and 4 walk, DepthTwoBulkCount,
//                                                                  DepthTwoFirstMoveCut; CheckSets
//   DepthTwoPawns      the caller of a depth-2 node, just before   DepthTwoBulkCount,
//                      the call (DepthTwoNodeWithPawns, a depth-3  DepthTwoFirstMoveCut, CheckSets
//                      DepthThreeFourNode)
//
// FastSearchEntry saves all four and gives them back, so that a search nested in a node (a mate
// probe) leaves the outer search's as it found them.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "fast_search/attributes.h"
#include "fast_search/square_sets.h"

namespace {

// True while every piece has exactly one colour bit, so that the two side sets tell every square's
// state, and the pawn sets hold the board's pawns (only an en-passant unmake on a board no game
// reaches can break that).
bool SetsDescribeBoard = false;

// True while every piece on the board has the ValueCode of one of the six pieces, so that any
// capture gains at least CAPTURE_FLOOR. No move makes another code.
bool GameCodesOnly = false;

struct PieceKinds {
    std::uint8_t of[64];  // by square bit; squares without a piece hold any kind
};

// While SetsDescribeBoard holds: at a node of depth 3 or more, the kind of every piece on the
// board; at a depth-2 node, the kind of every piece of its side (piece_kinds.h).
alignas(64) PieceKinds Kinds{};

// The pawn sets of the depth-2 node about to run, read by the node as it starts, before anything
// it calls can write them again: so all of the node's arguments stay in registers.
struct HandedPawns {
    SquareSet pawns;
    SquareSet unmoved;
};
HandedPawns DepthTwoPawns{};

// Brings the two side sets up to date with what `square` now holds.
inline void Resync(Square square, int side, SquareSet& own, SquareSet& other) {
    if (!IsOnBoard(square)) return;
    const SquareSet bit = Bit(square);
    own                 = (Board[square] & side) ? own | bit : own & ~bit;
    other               = (Board[square] & (side ^ SIDE_FLIP)) ? other | bit : other & ~bit;
}

// Whether `square` holds a pawn (by its ValueCode).
OSTREL_ALWAYS_INLINE inline bool IsPawnCell(Square square) {
    return (Board[square] & VALUE_MASK) == PAWN_VALUE;
}

// Brings the pawn sets up to date with what `square` now holds.
inline void ResyncPawns(Square square, SquareSet& pawns, SquareSet& unmoved) {
    if (!IsOnBoard(square)) return;
    const SquareSet bit = Bit(square);
    pawns               = IsPawnCell(square) ? pawns | bit : pawns & ~bit;
    unmoved             = IsPawnCell(square) && (Board[square] & UNMOVED) ? unmoved | bit : unmoved & ~bit;
}

}  // namespace
