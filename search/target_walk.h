// SPDX-License-Identifier: MIT
// The deep nodes' walk from target sets: each piece's moves in WalkMoves' order, without a ray walk.
//
// What: the moves of the side's pieces as WalkPieces produces them, for nodes whose sets describe
// the board and that refute no castling (sided_node.h). A knight's, bishop's, rook's, queen's or
// king's targets come from the attack tables (sliders' from the line or PEXT tables), and its moves
// are taken from them line by line in the walk's order (WALK_LINES: each ray nearest square first,
// a knight's steps one by one), so that no cell is read to find where a ray ends. The sets tell
// every square's state, so the squares of a ray before its last target are empty: only the last
// one's victim, and a knight's or king's, is read from the board. The origin is emptied once for
// all the piece's moves, as each make would leave it, and written back when the piece is done or
// the node stops. Pawns and pieces no game has keep WalkPawn and WalkPiece, and their makes.
// Why: a depth-3 node makes every move of its side, and the ray walk tested each cell twice (its
// side, then whether the ray goes on) and one more cell per ray, own piece or edge. The board
// between two moves of one piece is the one the walk read: only an en-passant unmake can leave
// another board, and only pawns capture en passant, so a piece's targets, taken once, stay its
// moves.
#pragma once

#include <type_traits>

#include "board/board.h"
#include "search/move.h"
#include "search/piece_kinds.h"
#include "search/piece_walk.h"
#include "search/square_sets.h"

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

// The set of the one square a step of a knight or a king (bit distance `line`) reaches from `bit`,
// among `targets` (the piece's targets: a distance that wraps around the board's edge ends on a
// square that is none of them).
[[gnu::always_inline]] inline SquareSet StepTarget(int bit, int line, SquareSet targets) {
    return targets & (line > 0 ? BitAt(bit) << line : BitAt(bit) >> -line);
}

// The moves of a knight, bishop, rook, queen or king (ValueCode `Value`) on `bit`, in walk order,
// from its targets among `own` (its side's pieces) and `other` (the other side's); `visit` as for
// WalkPiece, with a fourth argument, std::true_type: the origin is empty already.
template <int Value, class Visit>
[[gnu::always_inline]] inline bool WalkTargets(int bit, SquareSet own, SquareSet other, PieceCode mover,
                                               Visit&& visit) {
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
    const auto move = [&](Square target, int step, PieceCode victim) __attribute__((always_inline)) {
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

// WalkPawn for a pawn of the side `Colour` (0 for White, 1 for Black) on `bit`, its captures from
// its attack table: `takeable` holds the other side's pieces and the en-passant square unless a
// piece of the pawn's side stands there (on boards no game has), so that a pawn with no capture,
// most of them, tests its two diagonals at once. A pawn of the side to move has that side's colour
// bit alone, so its direction is known.
template <int Colour, class Visit>
[[gnu::always_inline]] inline bool WalkPawnByTargets(int bit, PieceCode mover, SquareSet takeable, Visit&& visit) {
    constexpr int Up         = Colour == 0 ? 1 : -1;
    const Square origin      = SquareOfBit(bit);
    const int originBonus    = Board[origin + BONUS_OFFSET];
    const SquareSet captures = ATTACKS.pawnCapture[Colour][bit] & takeable;
    const auto capture       = [&](int step, int line) __attribute__((always_inline)) {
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

// WalkPieces for a node whose sets describe the board (`own` the side's pieces, `other` the other
// side's) and that refutes no castling: each piece's moves by WalkTargets, WalkPawn or WalkPiece,
// the set read again after each piece. `visit` has a fourth argument: std::true_type where the
// walk has emptied the origin, else std::false_type.
template <int Colour, class Visit>
[[gnu::always_inline]] inline bool WalkPiecesByTargets(const SquareSet& own, const SquareSet& other, Square epSquare,
                                                       Visit&& visit) {
    constexpr int side = Colour == 0 ? WHITE : BLACK;
    // The plain walk compares each diagonal with the en-passant square, whatever number it is.
    const SquareSet epTarget = static_cast<unsigned>(epSquare) < BOARD_CELLS && IsOnBoard(epSquare) ? Bit(epSquare) : 0;
    // Pawns and pieces no game has leave their origin to each make.
    const auto eachMake = [&](const Move& move, auto value, int originBonus) __attribute__((always_inline)) {
        return visit(move, value, originBonus, std::false_type{});
    };
    // The sets describe the board, so every square of `own` holds a piece of the side: the set is
    // read again after each piece's moves, which may have handed a square to the other side (an
    // en-passant unmake on a board no game has), so that no piece needs its colour tested.
    for (SquareSet rest = own; rest;) {
        const int bit         = LowestBit(rest);
        const PieceCode mover = Board[SquareOfBit(bit)];
        bool stopped          = false;
        // The kind by the bit, one load where the code takes two after it (piece_kinds.h): the
        // switch, which often guesses wrong, is decided sooner.
        switch (KINDS.of[bit]) {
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
