// SPDX-License-Identifier: MIT
// The tables the depth-2 bulk count reads for every piece it visits (kinds of code, capture gains,
// targets of knights and kings, sliders' first squares, bonus sets), in one object: the fast
// search is position-independent code, and one table address leaves the loop its registers.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "fast_search/attributes.h"
#include "fast_search/square_sets.h"
#include "fast_search/walk_order.h"

namespace {

// The kinds of piece the bulk count tells apart, by code with the mover's colour bit as White's.
constexpr int PAWN_KIND = 0, UNMOVED_PAWN_KIND = 1, KNIGHT_KIND = 2, BISHOP_KIND = 3, ROOK_KIND = 4;
constexpr int QUEEN_KIND = 5, KING_KIND = 6, UNMOVED_KING_KIND = 7, WALKED_KIND = 8;

// More than any cut (see BULK_EVAL_FLOOR in depth_two_node.h).
constexpr int KING_CAPTURE_GAIN = 1 << 20;
// The least any capture gains on a board of game pieces (GameCodesOnly): a pawn, less the largest
// bonus step.
constexpr int CAPTURE_FLOOR = PAWN_VALUE * MATERIAL_UNIT - 6;

}  // namespace

// One copy of the table for every processor path, outside the unnamed namespace (as
// WALK_PRECEDENCE): the paths compute the same cells.
struct BulkTables {
    SquareSet knight[64];
    SquareSet king[64];                // one step in every direction
    SquareSet diagonalNeighbours[64];  // a bishop's first square on each of its rays
    SquareSet lineNeighbours[64];      // a rook's
    // Squares whose bonus exceeds a bound, by bound + 7 for bounds -7 .. 12: a node clamps its cut
    // to -6 .. 7 once, and then a bonus piece's quiet moves that reach it are one load away, at
    // the node's cut less one plus the piece's origin bonus.
    SquareSet bonusAbove[20];
    // What capturing a victim of each ValueCode gains, and more than any cut for a king: a king
    // capture stops the node wherever it is, so the count needs no test of its own for it.
    int captureGain[32];
    std::uint8_t squareOf[64];
    std::uint8_t bonusOf[64];  // the bonus cell of each bit's square, which no move writes
    std::uint8_t kind[256];    // by code with the mover's colour bit as White's
    // The pawns of each side (0 White) that may reach an en-passant square, by its low seven bits:
    // an en-passant square is a square of the board or NO_SQUARE, whose low bits are off it.
    SquareSet epReach[2][128];
};

constexpr BulkTables MakeBulkTables() {
    BulkTables tables{};
    for (int bit = 0; bit < 64; ++bit) {
        tables.knight[bit]             = ATTACKS.knight[bit];
        tables.king[bit]               = ATTACKS.king[bit];
        tables.diagonalNeighbours[bit] = DIRECTIONS.of[BISHOP_TYPE][bit].firstTargets;
        tables.lineNeighbours[bit]     = DIRECTIONS.of[ROOK_TYPE][bit].firstTargets;
        tables.squareOf[bit]           = static_cast<std::uint8_t>(SquareOfBit(bit));
        tables.bonusOf[bit]            = static_cast<std::uint8_t>(BonusOf(SquareOfBit(bit)));
        for (int index = 0; index < 20; ++index) {
            if (BonusOf(SquareOfBit(bit)) > index - 7) tables.bonusAbove[index] |= BitAt(bit);
        }
    }
    for (Square square = 0; square < 128; ++square) {
        if (!IsOnBoard(square)) continue;
        const int bit             = BitOf(square);
        tables.epReach[0][square] = ATTACKS.pawnCapture[1][bit] | BitAt(bit) >> 8 | BitAt(bit) >> 16;
        tables.epReach[1][square] = ATTACKS.pawnCapture[0][bit] | BitAt(bit) << 8 | BitAt(bit) << 16;
    }
    for (int value = 0; value < 32; ++value) {
        tables.captureGain[value] = (value & TYPE_MASK) == KING_TYPE ? KING_CAPTURE_GAIN : value * MATERIAL_UNIT;
    }
    for (int code = 0; code < 256; ++code) {
        int kind = WALKED_KIND;  // codes no piece has
        if (code == (WHITE | PAWN_VALUE)) kind = PAWN_KIND;
        if (code == (UNMOVED | WHITE | PAWN_VALUE)) kind = UNMOVED_PAWN_KIND;
        if (code == (WHITE | KING_VALUE)) kind = KING_KIND;
        if (code == (UNMOVED | WHITE | KING_VALUE)) kind = UNMOVED_KING_KIND;
        if ((code & MOVED_MASK) == (WHITE | KNIGHT_VALUE)) kind = KNIGHT_KIND;
        if ((code & MOVED_MASK) == (WHITE | BISHOP_VALUE)) kind = BISHOP_KIND;
        if ((code & MOVED_MASK) == (WHITE | ROOK_VALUE)) kind = ROOK_KIND;
        if ((code & MOVED_MASK) == (WHITE | QUEEN_VALUE)) kind = QUEEN_KIND;
        tables.kind[code] = static_cast<std::uint8_t>(kind);
    }
    return tables;
}

inline constexpr BulkTables BULK = MakeBulkTables();

namespace {

// The squares onto which a bonus piece's quiet move gains `cut` or more, by its origin bonus.
OSTREL_ALWAYS_INLINE inline const SquareSet* QuietStops(int cut) {
    int index = cut + 6;  // the bound cut - 1, plus 7
    index     = index < 0 ? 0 : index;
    index     = index > 13 ? 13 : index;
    return &BULK.bonusAbove[index];
}

}  // namespace
