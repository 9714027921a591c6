// SPDX-License-Identifier: MIT
// Slider targets by PEXT, on the BMI2 path only (OSTREL_PEXT_PATH, set by fast_search_bmi2.cpp).
//
// What: for each square, the squares a rook (or a bishop) reaches for every occupancy of the
// squares that can block it, in one table indexed by PEXT of the occupancy under that square's
// mask: one instruction gathers the blockers into a dense index, one load gives the targets, in
// place of the line tables' shifts, multiplications and two loads per line. Why on this path only:
// PEXT is one fast instruction on the processors this path is chosen for, and a slow microcoded
// one on AMD's before Zen 3, which take the POPCNT path. The tables (107,648 sets, 841 KiB) are
// zero-initialised memory filled once at start-up by FillPextSliders when the program chooses
// this path, so they add nothing to the program file and no memory on the other paths; filling
// needs no PEXT (the subsets of a mask come in PEXT's order by the carry-rippler) but runs with
// this path's instructions, so nothing else may call it.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "search/square_sets.h"

namespace {

// A rook's or a bishop's blocker mask on each square (its rays without the origin and without
// each ray's last square, which blocks nothing beyond it) and where its targets start in the table.
struct PextLine {
    SquareSet mask;
    std::uint32_t offset;
};
struct PextLines {
    PextLine rook[64];
    PextLine bishop[64];
    std::uint32_t size;  // sets in the whole table
};

constexpr int ROOK_RAYS[4]   = {RAY_UP, RAY_RIGHT, RAY_DOWN, RAY_LEFT};
constexpr int BISHOP_RAYS[4] = {RAY_UP_RIGHT, RAY_UP_LEFT, RAY_DOWN_LEFT, RAY_DOWN_RIGHT};

// The ray without its last square: upward rays end on their highest bit, downward ones on their lowest.
constexpr SquareSet InnerRay(int ray, int bit) {
    const SquareSet squares = ATTACKS.ray[ray][bit];
    if (squares == 0) return 0;
    const SquareSet last = ray < RAY_DOWN ? SquareSet{1} << (63 - __builtin_clzll(squares)) : squares & -squares;
    return squares & ~last;
}

constexpr PextLines MakePextLines() {
    PextLines lines{};
    for (int bit = 0; bit < 64; ++bit) {
        for (int n = 0; n < 4; ++n) {
            lines.rook[bit].mask |= InnerRay(ROOK_RAYS[n], bit);
            lines.bishop[bit].mask |= InnerRay(BISHOP_RAYS[n], bit);
        }
    }
    for (int bit = 0; bit < 64; ++bit) {
        lines.rook[bit].offset = lines.size;
        lines.size += std::uint32_t{1} << __builtin_popcountll(lines.rook[bit].mask);
    }
    for (int bit = 0; bit < 64; ++bit) {
        lines.bishop[bit].offset = lines.size;
        lines.size += std::uint32_t{1} << __builtin_popcountll(lines.bishop[bit].mask);
    }
    return lines;
}

constexpr PextLines PEXT_LINES = MakePextLines();
static_assert(PEXT_LINES.size == 102400 + 5248);

SquareSet PextTargets[PEXT_LINES.size];  // filled by FillPextSliders

// The squares reached along `rays` from `bit` with `occupied` blocking, the first blocker on each included.
inline SquareSet RayTargets(const int (&rays)[4], int bit, SquareSet occupied) {
    SquareSet reached = 0;
    for (int ray : rays) {
        reached |= ATTACKS.ray[ray][bit];
        const SquareSet blockers = ATTACKS.ray[ray][bit] & occupied;
        if (blockers == 0) continue;
        const int nearest = ray < RAY_DOWN ? LowestBit(blockers) : 63 - __builtin_clzll(blockers);
        reached &= ~ATTACKS.ray[ray][nearest];
    }
    return reached;
}

// Every subset of one square's mask, in increasing order (the carry-rippler), is PEXT's order.
inline void FillPextLine(const PextLine& line, const int (&rays)[4], int bit) {
    SquareSet subset    = 0;
    std::uint32_t index = line.offset;
    do {
        PextTargets[index++] = RayTargets(rays, bit, subset);
        subset               = (subset - line.mask) & line.mask;
    } while (subset != 0);
}

// Fills the tables; called once, before the first search on this path.
inline void FillPextSliders() {
    for (int bit = 0; bit < 64; ++bit) {
        FillPextLine(PEXT_LINES.rook[bit], ROOK_RAYS, bit);
        FillPextLine(PEXT_LINES.bishop[bit], BISHOP_RAYS, bit);
    }
}

// Every square a rook or a bishop on `bit` reaches or attacks, own pieces included.
[[gnu::always_inline]] inline SquareSet RookTargets(int bit, SquareSet occupied) {
    const PextLine& line = PEXT_LINES.rook[bit];
    return PextTargets[line.offset + _pext_u64(occupied, line.mask)];
}
[[gnu::always_inline]] inline SquareSet BishopTargets(int bit, SquareSet occupied) {
    const PextLine& line = PEXT_LINES.bishop[bit];
    return PextTargets[line.offset + _pext_u64(occupied, line.mask)];
}

}  // namespace
