// SPDX-License-Identifier: MIT
// The walk's order as tables: each piece's steps without those that leave the board, the lines
// it walks, and the squares it visits before each target; FirstTarget and FirstStop find, from a
// piece's target set, where the walk of its moves would go first or stop.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "board/board.h"
#include "fast_search/square_sets.h"

namespace {

// Hands `each` every step of a piece of PieceType `type` in WalkMoves' order: each listed step,
// then (but for a pawn's) its negation.
template <class Each>
constexpr void ForEachWalkStep(int type, Each&& each) {
    int index = StepTable[type];
    int step  = StepTable[index];
    while (step != 0) {
        each(step);
        if (step > 0 && type != PAWN_TYPE) {
            step = -step;
        } else {
            step = StepTable[++index];
        }
    }
}

}  // namespace

// The steps a piece of one type takes from one square, in the walk's order, without those whose
// first square is off the board. Black pawns, whose steps are negated, walk by WalkPawn. One copy
// of the table for every processor path, outside the unnamed namespace (as WALK_PRECEDENCE).
struct Directions {
    SquareSet firstTargets;  // the first square of every listed step
    std::int8_t count;
    std::int8_t step[8];
};

struct DirectionTable {
    Directions of[8][64];  // by PieceType and square bit
};

constexpr DirectionTable MakeDirectionTable() {
    DirectionTable table{};
    for (int type = 0; type < 8; ++type) {
        for (int bit = 0; bit < 64; ++bit) {
            const Square origin    = SquareOfBit(bit);
            Directions& directions = table.of[type][bit];
            ForEachWalkStep(type, [&](int step) {
                if (IsOnBoard(origin + step)) {
                    directions.step[directions.count++] = static_cast<std::int8_t>(step);
                    directions.firstTargets |= Bit(origin + step);
                }
            });
        }
    }
    return table;
}

inline constexpr DirectionTable DIRECTIONS = MakeDirectionTable();

namespace {

// The ray of each step of a slider or a king, by step + 17 (RAY_STEP's inverse).
struct StepRays {
    std::int8_t of[35];
};

constexpr StepRays MakeStepRays() {
    StepRays rays{};
    for (int n = 0; n < 8; ++n) rays.of[RAY_STEP[n] + 17] = static_cast<std::int8_t>(n);
    return rays;
}

constexpr StepRays STEP_RAYS = MakeStepRays();

// The lines a piece of each type walks, in the walk's order: for a knight the bit distance of each
// step, else the ray of each step.
struct WalkLines {
    std::int8_t of[8][8];  // by PieceType
    std::int8_t count[8];
};

constexpr WalkLines MakeWalkLines() {
    WalkLines lines{};
    for (const int type : {KNIGHT_TYPE, BISHOP_TYPE, ROOK_TYPE, QUEEN_TYPE, KING_TYPE}) {
        ForEachWalkStep(type, [&](int step) {
            const int rank = step > 0 ? (step + 7) / 16 : -((-step + 7) / 16);
            const int file = step - 16 * rank;
            lines.of[type][lines.count[type]++] =
                static_cast<std::int8_t>(type == KNIGHT_TYPE ? 8 * rank + file : STEP_RAYS.of[step + 17]);
        });
    }
    return lines;
}

constexpr WalkLines WALK_LINES = MakeWalkLines();

// The first of a piece's `targets` (not empty) in walk order: the nearest on the first line that
// holds one. A knight's line is the bit distance of its step: one that wraps around the board's
// edge ends on a square no step of the knight reaches, so none of its targets.
template <int Type>
OSTREL_ALWAYS_INLINE inline int FirstTarget(int bit, SquareSet targets) {
#pragma GCC unroll 8
    for (int d = 0; d < WALK_LINES.count[Type]; ++d) {
        const int line = WALK_LINES.of[Type][d];
        if constexpr (Type == KNIGHT_TYPE) {
            const SquareSet square = targets & (line > 0 ? BitAt(bit) << line : BitAt(bit) >> -line);
            if (square) return LowestBit(square);
        } else {
            const SquareSet ray = targets & ATTACKS.ray[line][bit];
            // The first four rays go to higher bits.
            if (ray) return line < 4 ? LowestBit(ray) : 63 - __builtin_clzll(ray);
        }
    }
    __builtin_unreachable();  // every target lies on a line
}

}  // namespace

// For each origin and target, the squares a piece's walk visits before that target: [0] on the
// queen's lines (whose order a rook's, bishop's and king's keep), [1] on the knight's. One table
// for every processor path, outside the unnamed namespace.
struct WalkPrecedence {
    std::uint64_t before[2][64][64];
};

constexpr WalkPrecedence MakeWalkPrecedence() {
    WalkPrecedence table{};
    for (int bit = 0; bit < 64; ++bit) {
        std::uint64_t passed = 0;
        for (int d = 0; d < WALK_LINES.count[QUEEN_TYPE]; ++d) {
            const int line          = WALK_LINES.of[QUEEN_TYPE][d];
            const std::uint64_t ray = ATTACKS.ray[line][bit];
            std::uint64_t nearer    = 0;
            const int step          = line < 4 ? 1 : -1;
            for (int target = bit + step; target >= 0 && target < 64; target += step) {
                if (!(ray & BitAt(target))) continue;
                table.before[0][bit][target] = passed | nearer;
                nearer |= BitAt(target);
            }
            passed |= ray;
        }
        passed = 0;
        for (int d = 0; d < WALK_LINES.count[KNIGHT_TYPE]; ++d) {
            const int target = bit + WALK_LINES.of[KNIGHT_TYPE][d];
            if (target < 0 || target >= 64 || !(ATTACKS.knight[bit] & BitAt(target))) continue;
            table.before[1][bit][target] = passed;
            passed |= BitAt(target);
        }
    }
    return table;
}

inline constexpr WalkPrecedence WALK_PRECEDENCE = MakeWalkPrecedence();

namespace {

// The bit of the first of `stops` (part of `targets`, not empty) the walk reaches, with `before`
// raised by the moves before it: the stop before which the walk visits no other.
template <int Type>
OSTREL_ALWAYS_INLINE inline int FirstStop(int bit, SquareSet targets, SquareSet stops, int& before) {
    const std::uint64_t* const earlier = WALK_PRECEDENCE.before[Type == KNIGHT_TYPE][bit];
    for (SquareSet rest = stops;; rest &= rest - 1) {
        const int stop = LowestBit(rest);
        if (!(earlier[stop] & stops)) {
            before += CountOf(targets & earlier[stop]);
            return stop;
        }
    }
}

}  // namespace
