// SPDX-License-Identifier: MIT
// Slider targets by PEXT, on the BMI2 path only (OSTREL_PEXT_PATH): one table indexed by PEXT of
// the occupancy under each square's blocker mask, each entry the targets gathered under the rays
// in 16 bits, spread back by PDEP. Filled once at start-up by FillPextSliders when the program
// chooses this path, with this path's instructions: nothing else may call it.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "fast_search/square_sets.h"

namespace {

// A rook's or a bishop's lines on each square: its blocker mask (its rays without each ray's last
// square, which blocks nothing beyond it), its rays, and where its entries start in the table.
struct PextLine {
    SquareSet mask;
    SquareSet reach;
    std::uint32_t offset;
};
struct PextLines {
    PextLine rook[64];
    PextLine bishop[64];
    std::uint32_t size;  // entries in the whole table
    int widestReach;     // the most squares on one slider's rays, which an entry must hold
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
            lines.rook[bit].reach |= ATTACKS.ray[ROOK_RAYS[n]][bit];
            lines.bishop[bit].reach |= ATTACKS.ray[BISHOP_RAYS[n]][bit];
        }
    }
    for (int bit = 0; bit < 64; ++bit) {
        const int rookReach   = __builtin_popcountll(lines.rook[bit].reach);
        const int bishopReach = __builtin_popcountll(lines.bishop[bit].reach);
        if (rookReach > lines.widestReach) lines.widestReach = rookReach;
        if (bishopReach > lines.widestReach) lines.widestReach = bishopReach;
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
static_assert(PEXT_LINES.widestReach <= 16);

std::uint16_t PextTargets[PEXT_LINES.size];  // filled by FillPextSliders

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

// The entries of one square: its mask's subsets in increasing order (the carry-rippler) are the
// order of their PEXT indices.
inline void FillPextLine(const PextLine& line, const int (&rays)[4], int bit) {
    SquareSet subset    = 0;
    std::uint32_t index = line.offset;
    do {
        PextTargets[index++] = static_cast<std::uint16_t>(_pext_u64(RayTargets(rays, bit, subset), line.reach));
        subset               = (subset - line.mask) & line.mask;
    } while (subset != 0);
}

// Fills the table; called once, before the first search on this path.
inline void FillPextSliders() {
    for (int bit = 0; bit < 64; ++bit) {
        FillPextLine(PEXT_LINES.rook[bit], ROOK_RAYS, bit);
        FillPextLine(PEXT_LINES.bishop[bit], BISHOP_RAYS, bit);
    }
}

// Every square a rook or a bishop on `bit` reaches or attacks, own pieces included.
OSTREL_ALWAYS_INLINE inline SquareSet RookTargets(int bit, SquareSet occupied) {
    const PextLine& line = PEXT_LINES.rook[bit];
    return _pdep_u64(PextTargets[line.offset + _pext_u64(occupied, line.mask)], line.reach);
}
OSTREL_ALWAYS_INLINE inline SquareSet BishopTargets(int bit, SquareSet occupied) {
    const PextLine& line = PEXT_LINES.bishop[bit];
    return _pdep_u64(PextTargets[line.offset + _pext_u64(occupied, line.mask)], line.reach);
}

}  // namespace
