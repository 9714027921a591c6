// SPDX-License-Identifier: MIT
// The walk of the depth-3 and 4 nodes from target sets: each piece's moves in WalkMoves' order,
// taken line by line from its targets, without a ray walk; the origin emptied once for all the
// piece's moves. Pawns and pieces no game has keep WalkPawn and WalkPiece.
#pragma once

#include <type_traits>

#include "board/board.h"
#include "fast_search/attributes.h"
#include "fast_search/handed_state.h"
#include "fast_search/piece_kinds.h"
#include "fast_search/piece_walk.h"
#include "fast_search/slider_targets.h"
#include "fast_search/square_sets.h"
#include "fast_search/walk_order.h"
#include "search/move.h"

namespace {

// The board step of each of a type's lines in the walk's order (see WALK_LINES).
struct WalkSteps {
    std::int8_t of[8][8];  // by PieceType
};

constexpr WalkSteps MakeWalkSteps() {
    WalkSteps steps{};
    for (int type = 0; type < 8; ++type) {
        int d = 0;
        ForEachWalkStep(type, [&](int step) { steps.of[type][d++] = static_cast<std::int8_t>(step); });
    }
    return steps;
}

constexpr WalkSteps WALK_STEPS = MakeWalkSteps();

// The bit distance of one step along each ray (RAY_STEP's on the board).
constexpr int RAY_BITS[8] = {8, 1, 9, 7, -8, -1, -9, -7};

// The square a knight's or king's step of bit distance `line` reaches from `bit`, if among `targets`.
OSTREL_ALWAYS_INLINE inline SquareSet StepTarget(int bit, int line, SquareSet targets) {
    return targets & (line > 0 ? BitAt(bit) << line : BitAt(bit) >> -line);
}

// The moves of a knight, bishop, rook, queen or king on `bit` in walk order, from its targets;
// `visit` as for WalkPiece, with std::true_type: the origin is empty already.
template <int Value, class Visit>
OSTREL_ALWAYS_INLINE inline bool WalkTargets(int bit, SquareSet own, SquareSet other, PieceCode mover, Visit&& visit) {
    constexpr int Type = Value & TYPE_MASK;
    // A slider none of whose neighbours on its rays is free of its own side's pieces has no move:
    // that test is cheaper than its targets.
    if (Type != KNIGHT_TYPE && Type != KING_TYPE && (DIRECTIONS.of[Type][bit].firstTargets & ~own) == 0) return false;
    SquareSet targets = 0;
    if constexpr (Type == KNIGHT_TYPE) {
        targets = ATTACKS.knight[bit] & ~own;
    } else if constexpr (Type == KING_TYPE) {
        targets = ATTACKS.king[bit] & ~own;
    } else if constexpr (Type == ROOK_TYPE) {
        targets = RookTargets(bit, own | other) & ~own;
    } else if constexpr (Type == BISHOP_TYPE) {
        targets = BishopTargets(bit, own | other) & ~own;
    } else {
        static_assert(Type == QUEEN_TYPE);
        targets = (RookTargets(bit, own | other) | BishopTargets(bit, own | other)) & ~own;
    }
    if (!targets) return false;
    const Square origin   = SquareOfBit(bit);
    const int originBonus = Board[origin + BONUS_OFFSET];
    // The origin stays empty for all the piece's moves, as each make would leave it.
    Board[origin]   = 0;
    const auto move = [&](Square target, int step, PieceCode victim) OSTREL_ALWAYS_INLINE {
        if (!visit(Move{origin, target, step, mover, victim}, ValueTag<Value>{}, originBonus, std::true_type{})) {
            return false;
        }
        Board[origin] = mover;
        return true;
    };
#pragma GCC unroll 8
    for (int d = 0; d < WALK_LINES.count[Type]; ++d) {
        const int line = WALK_LINES.of[Type][d];
        const int step = WALK_STEPS.of[Type][d];
        if constexpr (Type == KNIGHT_TYPE) {
            if (StepTarget(bit, line, targets) && move(origin + step, step, Board[origin + step])) return true;
        } else if constexpr (Type == KING_TYPE) {
            if (!StepTarget(bit, RAY_BITS[line], targets)) continue;
            const Square target    = origin + step;
            const PieceCode victim = Board[target];
            if (move(target, step, victim)) return true;
            // WalkPiece's castling step after a sideways step onto an empty square, with its tests.
            if (step != 1 && step != -1) continue;
            const Square beyond = target + step;
            if (victim || !IsOnBoard(beyond) || !(mover & UNMOVED) || Board[beyond]) continue;
            const Square corner = beyond > origin ? beyond + 1 : beyond - 2;
            if (!(Board[corner] & UNMOVED) || Board[beyond - 1]) continue;
            if (move(beyond, step, 0)) return true;
        } else {
            const SquareSet onRay = targets & ATTACKS.ray[line][bit];
            if (!onRay) continue;
            // The ray's last target (its highest bit on the first four rays, its lowest on the
            // others) is the only one that may hold a piece, of the other side; the squares before
            // it are empty.
            const int lastBit    = line < 4 ? 63 - __builtin_clzll(onRay) : LowestBit(onRay);
            const Square last    = SquareOfBit(lastBit);
            const bool capture   = (other >> lastBit) & 1;
            const Square quietTo = capture ? last : last + step;
            for (Square target = origin + step; target != quietTo; target += step) {
                if (move(target, step, 0)) return true;
            }
            if (capture && move(last, step, Board[last])) return true;
        }
    }
    Board[origin] = mover;
    return false;
}

// WalkPawn for a pawn of colour `Colour` on `bit`, its captures from its attack table and
// `takeable` (the other side's pieces and the en-passant square), both diagonals tested at once.
template <int Colour, class Visit>
OSTREL_ALWAYS_INLINE inline bool WalkPawnByTargets(int bit, PieceCode mover, SquareSet takeable, Visit&& visit) {
    constexpr int Up         = Colour == 0 ? 1 : -1;
    const Square origin      = SquareOfBit(bit);
    const int originBonus    = Board[origin + BONUS_OFFSET];
    const SquareSet captures = ATTACKS.pawnCapture[Colour][bit] & takeable;
    const auto capture       = [&](int step, int line) OSTREL_ALWAYS_INLINE {
        if (!StepTarget(bit, line, captures)) return false;
        const Square target = origin + step;
        return visit(Move{origin, target, step, mover, Board[target]}, ValueTag<PAWN_VALUE>{}, originBonus);
    };
    if (captures && capture(15 * Up, 7 * Up)) return true;
    const Square ahead = origin + 16 * Up;
    if (IsOnBoard(ahead) && !Board[ahead]) {
        if (visit(Move{origin, ahead, 16 * Up, mover, 0}, ValueTag<PAWN_VALUE>{}, originBonus)) return true;
        const Square twoAhead = ahead + 16 * Up;
        if ((mover & UNMOVED) && IsOnBoard(twoAhead) && !Board[twoAhead]) {
            if (visit(Move{origin, twoAhead, 16 * Up, mover, 0}, ValueTag<PAWN_VALUE>{}, originBonus)) return true;
        }
    }
    return captures && capture(17 * Up, 9 * Up);
}

// WalkPieces for a node whose sets describe the board and that refutes no castling. `visit`'s
// fourth argument is std::true_type where the walk has emptied the origin.
template <int Colour, class Visit>
OSTREL_ALWAYS_INLINE inline bool WalkPiecesByTargets(const SquareSet& own, const SquareSet& other, Square epSquare,
                                                     Visit&& visit) {
    constexpr int side = SideBit(Colour);
    // The plain walk compares each diagonal with the en-passant square, whatever number it is.
    const SquareSet epTarget = static_cast<unsigned>(epSquare) < BOARD_CELLS && IsOnBoard(epSquare) ? Bit(epSquare) : 0;
    // Pawns and pieces no game has leave their origin to each make.
    const auto eachMake = [&](const Move& move, auto value, int originBonus)
                              OSTREL_ALWAYS_INLINE { return visit(move, value, originBonus, std::false_type{}); };
    // Every square of `own` holds a piece of the side; the set is read again after each piece, whose
    // moves may have handed a square to the other side, so no piece needs its colour tested.
    for (SquareSet rest = own; rest;) {
        const int bit         = LowestBit(rest);
        const PieceCode mover = Board[SquareOfBit(bit)];
        bool stopped          = false;
        // The kind by the bit, one load where the code takes two after it (piece_kinds.h): the
        // switch, which often guesses wrong, is decided sooner.
        switch (Kinds.of[bit]) {
            case PAWN_KIND:
            case UNMOVED_PAWN_KIND:
                stopped = WalkPawnByTargets<Colour>(bit, mover, other | (epTarget & ~own), eachMake);
                break;
#define OSTREL_WALK(KIND, VALUE)                                     \
    case KIND:                                                       \
        stopped = WalkTargets<VALUE>(bit, own, other, mover, visit); \
        break;
            case UNMOVED_KING_KIND:
                OSTREL_WALK(KING_KIND, KING_VALUE)
                OSTREL_WALK(KNIGHT_KIND, KNIGHT_VALUE)
                OSTREL_WALK(BISHOP_KIND, BISHOP_VALUE)
                OSTREL_WALK(ROOK_KIND, ROOK_VALUE)
                OSTREL_WALK(QUEEN_KIND, QUEEN_VALUE)
#undef OSTREL_WALK
            default:
                stopped = WalkPiece<ANY_VALUE>(bit, own, mover, side, epSquare, NO_SQUARE, eachMake);
        }
        if (stopped) return true;
        rest = own & (~SquareSet{0} << bit << 1);
    }
    return false;
}

}  // namespace
