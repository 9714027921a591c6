// SPDX-License-Identifier: MIT
// Square sets and attack tables for the fast search.
//
// What: a set of squares is one 64-bit word, bit rank * 8 + file, so that lower bits come first
// in the walk's order; the tables give the squares a knight, a king or a pawn reaches from each
// square, the rays of the sliders, and the squares whose positional bonus exceeds a bound. Why:
// a depth-2 node that only needs how many moves a piece has, and whether any of them can change
// the node's score, gets both from a few operations on sets instead of a walk of every ray.
// Everything here is in an unnamed namespace: the fast search is compiled once per processor
// path (see fast_search.cpp), and each copy must keep its own instructions.
#pragma once

#include <cstdint>

#include "board/board.h"

namespace {

using SquareSet = std::uint64_t;

constexpr SquareSet Bit(Square square) {
    return SquareSet{1} << ((square + (square & 7)) >> 1);
}
constexpr Square SquareOfBit(int bit) {
    return bit + (bit & ~7);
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
    SquareSet bonusAbove[8];       // [b + 1]: squares whose bonus exceeds b, for b = -1 .. 6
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
        for (int bound = -1; bound < 7; ++bound) {
            if (BonusOf(origin) > bound) tables.bonusAbove[bound + 1] |= Bit(origin);
        }
    }
    return tables;
}

constexpr AttackTables ATTACKS = MakeAttackTables();

// Squares whose positional bonus exceeds `bound`, for any bound.
[[gnu::always_inline]] inline SquareSet BonusAbove(int bound) {
    if (bound >= 6) return 0;
    if (bound < 0) return ~SquareSet{0};
    return ATTACKS.bonusAbove[bound + 1];
}

// The squares of one ray up to and including the first occupied one. The ray beyond the first
// blocker is taken away by the blocker's own ray; a set bit beyond the board's end (bit 63 going
// up, bit 0 going down) stands for "no blocker", whose ray is empty.
template <int Direction>
[[gnu::always_inline]] inline SquareSet RayTargets(int bit, SquareSet occupied) {
    const SquareSet ray = ATTACKS.ray[Direction][bit];
    if constexpr (Direction < RAY_DOWN) {
        const int blocker = __builtin_ctzll((ray & occupied) | BitAt(63));
        return ray ^ ATTACKS.ray[Direction][blocker];
    } else {
        const int blocker = 63 - __builtin_clzll((ray & occupied) | 1);
        return ray ^ ATTACKS.ray[Direction][blocker];
    }
}

// Every square a rook or a bishop on `bit` reaches or attacks, own pieces included.
[[gnu::always_inline]] inline SquareSet RookTargets(int bit, SquareSet occupied) {
    return RayTargets<RAY_UP>(bit, occupied) | RayTargets<RAY_RIGHT>(bit, occupied) |
           RayTargets<RAY_DOWN>(bit, occupied) | RayTargets<RAY_LEFT>(bit, occupied);
}
[[gnu::always_inline]] inline SquareSet BishopTargets(int bit, SquareSet occupied) {
    return RayTargets<RAY_UP_RIGHT>(bit, occupied) | RayTargets<RAY_UP_LEFT>(bit, occupied) |
           RayTargets<RAY_DOWN_LEFT>(bit, occupied) | RayTargets<RAY_DOWN_RIGHT>(bit, occupied);
}

// The squares holding a piece of `side`, by the same test as the walk's.
inline SquareSet PiecesOf(int side) {
    SquareSet pieces = 0;
    for (int bit = 0; bit < 64; ++bit) {
        if (Board[SquareOfBit(bit)] & side) pieces |= BitAt(bit);
    }
    return pieces;
}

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
