// SPDX-License-Identifier: MIT
// Square sets: one 64-bit word, bit rank * 8 + file, so that lower bits come first in the walk's
// order; and the attack tables of knights, kings, pawns and rays. Everything but the tables is in
// an unnamed namespace: each processor path compiles its own copy (paths/); the tables, the same
// on every path, are one copy for all.
#pragma once

#include <cstdint>
#include <type_traits>

#include "board/board.h"
#include "fast_search/attributes.h"

namespace {

using SquareSet = std::uint64_t;

// The bit of a square on the board: its rank's eight bits after those of the ranks below.
constexpr int BitOf(Square square) {
    return (square + (square & 7)) >> 1;
}

// A board square's bit and a bit's board square; at run time from tables, one load each.
struct BitTables {
    SquareSet bitOf[128];
    std::uint8_t squareOf[64];
};

constexpr BitTables MakeBitTables() {
    BitTables tables{};
    for (int square = 0; square < 128; ++square) {
        const int bit = BitOf(square);  // past 63 only for squares off the board
        if (bit < 64) tables.bitOf[square] = SquareSet{1} << bit;
    }
    for (int bit = 0; bit < 64; ++bit) tables.squareOf[bit] = static_cast<std::uint8_t>(bit + (bit & ~7));
    return tables;
}

constexpr BitTables BITS = MakeBitTables();

constexpr SquareSet Bit(Square square) {
    if (std::is_constant_evaluated()) return SquareSet{1} << BitOf(square);
    return BITS.bitOf[square & 127];
}
constexpr Square SquareOfBit(int bit) {
    if (std::is_constant_evaluated()) return bit + (bit & ~7);
    return BITS.squareOf[bit & 63];
}
constexpr SquareSet BitAt(int bit) {
    return SquareSet{1} << bit;
}
// The lowest set bit's index; `set` is not empty.
OSTREL_ALWAYS_INLINE inline int LowestBit(SquareSet set) {
    return __builtin_ctzll(set);
}
// The number of squares in `set`: one instruction on the POPCNT path (OSTREL_POPCOUNT_PATH, set by
// paths/popcount.cpp), else a few shifts and adds inline, cheaper than the library's call.
OSTREL_ALWAYS_INLINE inline int CountOf(SquareSet set) {
#ifdef OSTREL_POPCOUNT_PATH
    return __builtin_popcountll(set);
#else
    set = set - ((set >> 1) & 0x5555555555555555ULL);
    set = (set & 0x3333333333333333ULL) + ((set >> 2) & 0x3333333333333333ULL);
    set = (set + (set >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<int>((set * 0x0101010101010101ULL) >> 56);
#endif
}

// Ray directions: the first four go to higher bits, the last four to lower ones.
constexpr int RAY_UP = 0, RAY_RIGHT = 1, RAY_UP_RIGHT = 2, RAY_UP_LEFT = 3;
constexpr int RAY_DOWN = 4, RAY_LEFT = 5, RAY_DOWN_LEFT = 6, RAY_DOWN_RIGHT = 7;
constexpr int RAY_STEP[8] = {16, 1, 17, 15, -16, -1, -17, -15};  // as board steps

}  // namespace

// One copy of the table for every processor path, outside the unnamed namespace (as
// WALK_PRECEDENCE): the paths compute the same cells.
struct AttackTables {
    SquareSet knight[64];
    SquareSet king[64];            // one step in every direction, no castling
    SquareSet pawnCapture[2][64];  // [0] white, [1] black: the two diagonal squares ahead
    SquareSet ray[8][64];          // every square of the ray, the origin excluded
};

constexpr int BonusOf(Square square) {
    const int file = FileOf(square), rank = RankOf(square);
    return (file < 7 - file ? file : 7 - file) + (rank < 7 - rank ? rank : 7 - rank);
}

constexpr AttackTables MakeAttackTables() {
    AttackTables tables{};
    constexpr int KNIGHT_STEPS[8] = {14, -14, 18, -18, 31, -31, 33, -33};
    constexpr int KING_STEPS[8]   = {1, -1, 16, -16, 15, -15, 17, -17};
    for (int bit = 0; bit < 64; ++bit) {
        const Square origin = SquareOfBit(bit);
        for (int n = 0; n < 8; ++n) {
            if (IsOnBoard(origin + KNIGHT_STEPS[n])) tables.knight[bit] |= Bit(origin + KNIGHT_STEPS[n]);
            if (IsOnBoard(origin + KING_STEPS[n])) tables.king[bit] |= Bit(origin + KING_STEPS[n]);
            for (Square target = origin + RAY_STEP[n]; IsOnBoard(target); target += RAY_STEP[n]) {
                tables.ray[n][bit] |= Bit(target);
            }
        }
        for (int step = 15; step <= 17; step += 2) {
            if (IsOnBoard(origin + step)) tables.pawnCapture[0][bit] |= Bit(origin + step);
            if (IsOnBoard(origin - step)) tables.pawnCapture[1][bit] |= Bit(origin - step);
        }
    }
    return tables;
}

inline constexpr AttackTables ATTACKS = MakeAttackTables();

namespace {

constexpr SquareSet FILE_A = 0x0101010101010101ULL;
constexpr SquareSet FILE_H = FILE_A << 7;
constexpr SquareSet RankSet(int rank) {
    return SquareSet{0xff} << (8 * rank);
}

// The colour bit of the side whose colour index is `colour` (0 White, 1 Black).
constexpr int SideBit(int colour) {
    return colour == 0 ? WHITE : BLACK;
}

}  // namespace
