// SPDX-License-Identifier: MIT
// The fast search's own move walk: one piece at a time, in WalkMoves' order.
//
// What: the moves of one piece exactly as WalkMoves produces them, for a piece whose ValueCode
// (and so its type and SLIDER bit) is known at compile time, on steps from a table that leaves out
// the steps whose first square is off the board. Why: the fast search walks only the squares of a
// set, and a knight's walk then has no pawn or castling tests; the depth-2 node walks move by move
// only the pieces whose moves can change its result (frontier.h).
#pragma once

#include <initializer_list>
#include <type_traits>

#include "board/board.h"
#include "search/move.h"
#include "search/square_sets.h"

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

// The steps a piece of one type takes from one square, in the walk's order, without those whose
// first square is off the board (they produce nothing). Built from StepTable exactly as
// WalkMoves reads it. Black pawns, the one piece whose steps are negated, walk by WalkPawn.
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

constexpr DirectionTable DIRECTIONS = MakeDirectionTable();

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

// The lines a piece of each type walks, in the walk's order, the same from every square (a step
// whose first square is off the board has an empty line): for a knight the bit distance of each
// step's target, else the ray of each step.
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

// The first of a knight's, bishop's, rook's, queen's or king's (PieceType `Type`) targets in walk
// order, when its moves from `bit` go to `targets` (not empty). The walk takes its steps in order,
// each ray nearest square first, so the first target is on the first line (the one target of a
// knight's step, else the ray of the step) that holds one, and the nearest on it. A king's line is
// the whole ray too: its targets on a ray are the square next to it and, sideways, its castling
// target beyond. A knight's target of a step is the origin's bit moved by the step's distance,
// where it lies among `targets`: a distance that wraps around the board's edge ends on a square no
// step of the knight reaches.
template <int Type>
[[gnu::always_inline]] inline int FirstTarget(int bit, SquareSet targets) {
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

// For each origin and target, the squares a piece's walk visits before that target (see
// FirstTarget): every square of the lines before the target's, and the nearer ones on its line.
// [0] for the queen's lines, which a rook's, a bishop's and a king's keep in the same order (their
// targets lie on their own lines only), [1] for the knight's. One table for every processor path.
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

// Where the walk of a knight, bishop, rook, queen or king (PieceType `Type`) on `bit` stops, when
// its moves go to `targets` and it stops at the first move onto one of `stops` (a part of
// `targets`, not empty): that target's bit, with `before` raised by the moves before it. The first
// stop is the one before which the walk visits no other (WALK_PRECEDENCE), most often the only one.
template <int Type>
[[gnu::always_inline]] inline int FirstStop(int bit, SquareSet targets, SquareSet stops, int& before) {
    const std::uint64_t* const earlier = WALK_PRECEDENCE.before[Type == KNIGHT_TYPE][bit];
    for (SquareSet rest = stops;; rest &= rest - 1) {
        const int stop = LowestBit(rest);
        if (!(earlier[stop] & stops)) {
            before += CountOf(targets & earlier[stop]);
            return stop;
        }
    }
}

// The moves of one piece as WalkMoves produces them, for a piece whose ValueCode (and so its type
// and SLIDER bit) is known at compile time, on the steps of DIRECTIONS: WalkMoves' ray walk with
// those known. `visit` also receives the ValueCode, as a type, and the origin's bonus. A piece none
// of whose first squares is free of pieces of its own side (`own`) produces nothing and is passed
// over at once.
template <int Value>
using ValueTag = std::integral_constant<int, Value>;

// The walks, makes and unmakes below are made for the ValueCodes of the six pieces; every other
// code (no game has one) shares one instantiation that reads it from the mover.
constexpr int ANY_VALUE = -1;

template <int Value>
constexpr int CodeOf(PieceCode mover) {
    return Value == ANY_VALUE ? mover & VALUE_MASK : Value;
}

template <int Value, class Visit>
[[gnu::always_inline]] inline bool WalkPiece(int bit, SquareSet own, PieceCode mover, int side, Square epSquare,
                                             Square castleFrom, Visit&& visit) {
    const int Type        = CodeOf<Value>(mover) & TYPE_MASK;
    const bool Slider     = (CodeOf<Value>(mover) & SLIDER) != 0;
    const Square origin   = SquareOfBit(bit);
    const int originBonus = Board[origin + BONUS_OFFSET];
    // A black pawn's code has ValueCode 2 alone, and goes to WalkPawn.
    const Directions& directions = DIRECTIONS.of[Type][bit];
    if (Type != PAWN_TYPE && (directions.firstTargets & ~own) == 0) return false;
#pragma GCC unroll 8
    for (int d = 0; d < directions.count; ++d) {
        const int step = directions.step[d];
        Square target  = origin + step;
        for (;;) {
            const PieceCode victim = Board[target];
            if (victim & side) break;
            const int distance = target > origin ? target - origin : origin - target;
            if (Type == PAWN_TYPE) {
                if (step == 16 || step == -16) {
                    if (victim) break;
                } else if (!victim && target != epSquare && target != castleFrom) {
                    break;
                }
            }
            if (Type == KING_TYPE) {
                if (distance == 2) {
                    const Square corner = target > origin ? target + 1 : target - 2;
                    if (!(mover & UNMOVED) || victim || !(Board[corner] & UNMOVED) || Board[target - 1]) break;
                }
            }
            if (visit(Move{origin, target, step, mover, victim}, ValueTag<Value>{}, originBonus)) return true;
            const bool goesOn = (Type == PAWN_TYPE && distance == 16 && (mover & UNMOVED)) ||
                                (Type == KING_TYPE && distance == 1 && !victim) || (Slider && !victim);
            if (!goesOn) break;
            target += step;
            if (!IsOnBoard(target)) break;
        }
    }
    return false;
}

// The same for a pawn (a pawn's code without SLIDER), written out: the capture toward the a-file
// (a black pawn's toward the h-file), the step ahead and the double step, the other capture.
template <bool Black, class Visit>
[[gnu::always_inline]] inline bool WalkPawn(Square origin, PieceCode mover, int side, Square epSquare,
                                            Square castleFrom, Visit&& visit) {
    constexpr int Up      = Black ? -1 : 1;
    const int originBonus = Board[origin + BONUS_OFFSET];
    const auto capture    = [&](int step) __attribute__((always_inline)) {
           const Square target = origin + step;
           if (!IsOnBoard(target)) return false;
        const PieceCode victim = Board[target];
           if (victim ? (victim & side) != 0 : target != epSquare && target != castleFrom) return false;
           return visit(Move{origin, target, step, mover, victim}, ValueTag<PAWN_VALUE>{}, originBonus);
    };
    if (capture(15 * Up)) return true;
    const Square ahead = origin + 16 * Up;
    if (IsOnBoard(ahead) && !Board[ahead]) {
        if (visit(Move{origin, ahead, 16 * Up, mover, 0}, ValueTag<PAWN_VALUE>{}, originBonus)) return true;
        const Square twoAhead = ahead + 16 * Up;
        if ((mover & UNMOVED) && IsOnBoard(twoAhead) && !Board[twoAhead]) {
            if (visit(Move{origin, twoAhead, 16 * Up, mover, 0}, ValueTag<PAWN_VALUE>{}, originBonus)) return true;
        }
    }
    return capture(17 * Up);
}

// The moves of the piece `mover` on `bit`, as WalkMoves produces them, each handed to `visit`.
// Returns true when `visit` stopped the walk.
template <class Visit>
[[gnu::always_inline]] inline bool WalkOne(int bit, PieceCode mover, const SquareSet& pieces, int side, Square epSquare,
                                           Square castleFrom, Visit&& visit) {
    const Square origin = SquareOfBit(bit);
    switch (mover & VALUE_MASK) {
        case PAWN_VALUE:
            return (mover & MOVED_MASK) == (BLACK | PAWN_VALUE)
                       ? WalkPawn<true>(origin, mover, side, epSquare, castleFrom, visit)
                       : WalkPawn<false>(origin, mover, side, epSquare, castleFrom, visit);
#define OSTREL_WALK(VALUE) \
    case VALUE:            \
        return WalkPiece<VALUE>(bit, pieces, mover, side, epSquare, castleFrom, visit);
            OSTREL_WALK(KING_VALUE)
            OSTREL_WALK(KNIGHT_VALUE)
            OSTREL_WALK(BISHOP_VALUE)
            OSTREL_WALK(ROOK_VALUE)
            OSTREL_WALK(QUEEN_VALUE)
#undef OSTREL_WALK
        default:
            return WalkPiece<ANY_VALUE>(bit, pieces, mover, side, epSquare, castleFrom, visit);
    }
}

// WalkMoves over the squares of `pieces` from bit `first` on, the set read again after each
// piece, as the walk reads the board again at each square.
template <class Visit>
[[gnu::always_inline]] inline bool WalkPieces(const SquareSet& pieces, int first, int side, Square epSquare,
                                              Square castleFrom, Visit&& visit) {
    for (SquareSet rest = first < 64 ? pieces & (~SquareSet{0} << first) : 0; rest;) {
        const int bit         = LowestBit(rest);
        rest                  = pieces & (~SquareSet{0} << bit << 1);
        const PieceCode mover = Board[SquareOfBit(bit)];
        if ((mover & side) == 0) continue;
        if (WalkOne(bit, mover, pieces, side, epSquare, castleFrom, visit)) return true;
    }
    return false;
}

}  // namespace
