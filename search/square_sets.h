// SPDX-License-Identifier: MIT
// Square sets and attack tables for the fast search.
//
// What: a set of squares is one 64-bit word, bit rank * 8 + file, so that lower bits come first
// in the walk's order; the tables give the squares a knight, a king or a pawn reaches from each
// square, the rays of the sliders, the squares a slider reaches along each line by its occupancy
// (a table lookup per line, no PEXT and no magic tables, so the tables stay at a few KB; the BMI2
// path has PEXT tables instead, search/pext_sliders.h), and the squares whose positional bonus
// exceeds a bound. Why:
// a depth-2 node that only needs how many moves a piece has, and whether any of them can change
// the node's score, gets both from a few operations on sets instead of a walk of every ray.
// Everything here is in an unnamed namespace: the fast search is compiled once per processor
// path (see fast_search.cpp), and each copy must keep its own instructions.
#pragma once

#include <cstdint>
#include <type_traits>

#include "board/board.h"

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
[[gnu::always_inline]] inline int LowestBit(SquareSet set) {
    return __builtin_ctzll(set);
}
// The number of squares in `set`: one instruction on the POPCNT path (OSTREL_POPCOUNT_PATH, set by
// fast_search_popcount.cpp), else a few shifts and adds inline, cheaper than the library's call.
[[gnu::always_inline]] inline int CountOf(SquareSet set) {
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

constexpr AttackTables ATTACKS = MakeAttackTables();

#ifndef OSTREL_PEXT_PATH
// Slider targets by lines, from tables of a few KB (the BMI2 path has search/pext_sliders.h instead). A line (rank,
// file or diagonal) holds at most one square per file or per rank, so the occupied squares of its six inner squares can
// be gathered into a 6-bit index by a shift or one multiplication whose partial products never meet; the table then
// gives the squares a slider reaches on that line, the first blocker on each side included.
constexpr SquareSet FILE_A_SQUARES  = 0x0101010101010101ULL;
constexpr SquareSet FILE_B_SQUARES  = 0x0202020202020202ULL;
constexpr SquareSet FILE_GATHER     = 0x0080402010080400ULL;  // the a-file's ranks 2-7 into bits 58-63
constexpr SquareSet EVERY_RANK_BYTE = 0x0101010101010101ULL;

struct LineTables {
    std::uint8_t rank[8][64];    // [file][inner files' occupancy]: files reached along a rank
    SquareSet aFile[8][64];      // [rank][gathered index]: a-file squares reached from that rank
    SquareSet diagonal[64];      // the diagonal (toward h8) through a square, the square excluded
    SquareSet antidiagonal[64];  // the diagonal toward a8, the square excluded
    bool gatherIsOneToOne;
};

constexpr LineTables MakeLineTables() {
    LineTables tables{};
    tables.gatherIsOneToOne = true;
    for (int file = 0; file < 8; ++file) {
        for (int inner = 0; inner < 64; ++inner) {
            const int occupied = inner << 1;
            int reached        = 0;
            for (int f = file + 1; f < 8; ++f) {
                reached |= 1 << f;
                if (occupied & (1 << f)) break;
            }
            for (int f = file - 1; f >= 0; --f) {
                reached |= 1 << f;
                if (occupied & (1 << f)) break;
            }
            tables.rank[file][inner] = static_cast<std::uint8_t>(reached);
        }
    }
    for (int rank = 0; rank < 8; ++rank) {
        bool filled[64] = {};
        for (int inner = 0; inner < 64; ++inner) {
            SquareSet occupied = 0;
            for (int r = 1; r < 7; ++r) {
                if (inner & (1 << (r - 1))) occupied |= SquareSet{1} << (8 * r);
            }
            SquareSet reached = 0;
            for (int r = rank + 1; r < 8; ++r) {
                reached |= SquareSet{1} << (8 * r);
                if (occupied & (SquareSet{1} << (8 * r))) break;
            }
            for (int r = rank - 1; r >= 0; --r) {
                reached |= SquareSet{1} << (8 * r);
                if (occupied & (SquareSet{1} << (8 * r))) break;
            }
            const int index = static_cast<int>((occupied * FILE_GATHER) >> 58);
            if (filled[index] && tables.aFile[rank][index] != reached) tables.gatherIsOneToOne = false;
            filled[index]             = true;
            tables.aFile[rank][index] = reached;
        }
    }
    for (int bit = 0; bit < 64; ++bit) {
        const int file = bit & 7, rank = bit >> 3;
        for (int n = 1; n < 8; ++n) {
            if (file + n < 8 && rank + n < 8) tables.diagonal[bit] |= SquareSet{1} << (bit + 9 * n);
            if (file - n >= 0 && rank - n >= 0) tables.diagonal[bit] |= SquareSet{1} << (bit - 9 * n);
            if (file - n >= 0 && rank + n < 8) tables.antidiagonal[bit] |= SquareSet{1} << (bit + 7 * n);
            if (file + n < 8 && rank - n >= 0) tables.antidiagonal[bit] |= SquareSet{1} << (bit - 7 * n);
        }
    }
    return tables;
}

constexpr LineTables LINES = MakeLineTables();
static_assert(LINES.gatherIsOneToOne);

// The squares a slider on `bit` reaches along one diagonal (`mask`, through it), blockers included:
// the diagonal's squares, one per file, gathered by file into the top bits.
[[gnu::always_inline]] inline SquareSet DiagonalTargets(int bit, SquareSet mask, SquareSet occupied) {
    const int inner = static_cast<int>(((occupied & mask) * FILE_B_SQUARES) >> 58);
    return mask & (LINES.rank[bit & 7][inner] * EVERY_RANK_BYTE);
}

// Every square a rook or a bishop on `bit` reaches or attacks, own pieces included.
[[gnu::always_inline]] inline SquareSet RookTargets(int bit, SquareSet occupied) {
    const int file            = bit & 7;
    const int rankShift       = bit & 56;
    const SquareSet alongRank = static_cast<SquareSet>(LINES.rank[file][(occupied >> (rankShift + 1)) & 63])
                                << rankShift;
    const int gathered        = static_cast<int>((((occupied >> file) & FILE_A_SQUARES) * FILE_GATHER) >> 58);
    const SquareSet alongFile = LINES.aFile[bit >> 3][gathered] << file;
    return alongRank | alongFile;
}
[[gnu::always_inline]] inline SquareSet BishopTargets(int bit, SquareSet occupied) {
    return DiagonalTargets(bit, LINES.diagonal[bit], occupied) |
           DiagonalTargets(bit, LINES.antidiagonal[bit], occupied);
}
#endif

// Whether `square` holds a pawn (by its ValueCode), for the pawn sets the fast search hands down.
[[gnu::always_inline]] inline bool IsPawnCell(Square square) {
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

#ifdef OSTREL_PEXT_PATH
#include "search/pext_sliders.h"
#endif
