// SPDX-License-Identifier: MIT
// The tables of the bulk count at depth-2 nodes (bulk_count.h, pawn_count.h).
//
// What: the kind of piece each code is, what capturing each gains, and the squares each piece's
// loop reads (targets of knights and kings, a slider's first squares, bonus sets, the square of
// each bit), in one object.
// Why: the count reads them for every piece it visits; see BulkTables.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/piece_walk.h"
#include "search/square_sets.h"

namespace {

// The kinds of piece the bulk count tells apart, by code with the mover's colour bit as White's.
constexpr int PAWN_KIND = 0, UNMOVED_PAWN_KIND = 1, KNIGHT_KIND = 2, BISHOP_KIND = 3, ROOK_KIND = 4;
constexpr int QUEEN_KIND = 5, KING_KIND = 6, UNMOVED_KING_KIND = 7, WALKED_KIND = 8;

// More than any cut (see BULK_EVAL_FLOOR in frontier.h).
constexpr int KING_CAPTURE_GAIN = 1 << 20;

// The tables the bulk count's loop reads for every piece, in one object. The fast search is
// compiled position-independent, where reading a table by index takes a register holding the
// table's address; one address serves them all, and the loop keeps its registers for its sets.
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

constexpr BulkTables BULK = MakeBulkTables();

// The squares onto which a bonus piece's quiet move gains `cut` or more, by its origin bonus.
[[gnu::always_inline]] inline const SquareSet* QuietStops(int cut) {
    int index = cut + 6;  // the bound cut - 1, plus 7
    index     = index < 0 ? 0 : index;
    index     = index > 13 ? 13 : index;
    return &BULK.bonusAbove[index];
}

}  // namespace
