// SPDX-License-Identifier: MIT
// Slider targets by lines, from tables of a few KB, on the portable and POPCNT paths. A line
// (rank, file or diagonal) holds at most one square per file or per rank, so the occupied squares
// of its six inner squares gather into a 6-bit index by a shift or one multiplication whose partial
// products never meet; the table gives the squares a slider reaches on that line, blockers included.
#pragma once

#include <cstdint>

#include "fast_search/square_sets.h"

namespace {

constexpr SquareSet FILE_B          = FILE_A << 1;
constexpr SquareSet FILE_GATHER     = 0x0080402010080400ULL;  // the a-file's ranks 2-7 into bits 58-63
constexpr SquareSet EVERY_RANK_BYTE = 0x0101010101010101ULL;

}  // namespace

// One copy of the table for every processor path, outside the unnamed namespace (as
// WALK_PRECEDENCE): the paths compute the same cells.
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

inline constexpr LineTables LINES = MakeLineTables();

namespace {
static_assert(LINES.gatherIsOneToOne);

// The squares a slider on `bit` reaches along one diagonal (`mask`, through it), blockers included:
// the diagonal's squares, one per file, gathered by file into the top bits.
OSTREL_ALWAYS_INLINE inline SquareSet DiagonalTargets(int bit, SquareSet mask, SquareSet occupied) {
    const int inner = static_cast<int>(((occupied & mask) * FILE_B) >> 58);
    return mask & (LINES.rank[bit & 7][inner] * EVERY_RANK_BYTE);
}

// Every square a rook or a bishop on `bit` reaches or attacks, own pieces included.
OSTREL_ALWAYS_INLINE inline SquareSet RookTargets(int bit, SquareSet occupied) {
    const int file            = bit & 7;
    const int rankShift       = bit & 56;
    const SquareSet alongRank = static_cast<SquareSet>(LINES.rank[file][(occupied >> (rankShift + 1)) & 63])
                                << rankShift;
    const int gathered        = static_cast<int>((((occupied >> file) & FILE_A) * FILE_GATHER) >> 58);
    const SquareSet alongFile = LINES.aFile[bit >> 3][gathered] << file;
    return alongRank | alongFile;
}
OSTREL_ALWAYS_INLINE inline SquareSet BishopTargets(int bit, SquareSet occupied) {
    return DiagonalTargets(bit, LINES.diagonal[bit], occupied) |
           DiagonalTargets(bit, LINES.antidiagonal[bit], occupied);
}

}  // namespace
