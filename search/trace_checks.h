// SPDX-License-Identifier: MIT
// Checks for the search-trace build only (the one that defines OSTREL_SEARCH_TRACE). Every call
// stands under `if constexpr (TRACE_CHECKS)`, so that in every other build, the shipped programs
// included, the compiler never sees it: their code is the same byte for byte as without the calls.
//
// What: a fast search hands each node sets of squares (one bit per square, bit rank * 8 + file)
// saying where pieces stand, updated from the parent's by the cells a make changed. A set left
// stale need not change a move at once (the walk passes over a square whose cell is not the side's),
// so the trace build compares every set a node is handed with the board at every node and stops the
// program at the first difference: a wrong update fails there and then, not only once it happens to
// change a count. The trace build also tallies the rare moves made at nodes of depth 3 or more, so
// that its test can show that its positions reach them where the sets are handed on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "search/move.h"

#ifdef OSTREL_SEARCH_TRACE
inline constexpr bool TRACE_CHECKS = true;
#else
inline constexpr bool TRACE_CHECKS = false;
#endif
inline constexpr int STALE_SET_STATUS = 3;   // exit status of a trace program stopped by a stale set
inline constexpr int SKIPPED_STATUS   = 77;  // of one forced onto a processor path this processor lacks

// Stops the program unless `squares` holds exactly the squares whose cell satisfies `holds`.
template <class Holds>
inline void CheckSquareSet(std::uint64_t squares, Holds&& holds, const char* what) {
    std::uint64_t onBoard = 0;
    for (int bit = 0; bit < 64; ++bit) {
        if (holds(Board[bit + (bit & ~7)])) onBoard |= std::uint64_t{1} << bit;
    }
    if (squares == onBoard) return;
    std::printf("stale square set (%s): carried %016llx, board %016llx, side %d\n", what,
                static_cast<unsigned long long>(squares), static_cast<unsigned long long>(onBoard), SideToMove);
    std::fflush(stdout);
    std::_Exit(STALE_SET_STATUS);
}

// The same for the squares whose cell has `side`'s colour bit (a cell with both bits is in both sets).
inline void CheckSideSet(std::uint64_t squares, int side, const char* what) {
    CheckSquareSet(
        squares, [side](PieceCode cell) { return (cell & side) != 0; }, what);
}

// Moves made at nodes of depth 3 or more, by kind.
struct DeepMoveTally {
    long enPassants = 0;
    long castles    = 0;
    long promotions = 0;
};

inline DeepMoveTally DeepMoves;

// Counts `move`, just made with `effect` at a node of depth 3 or more, if it is of a rare kind.
inline void NoteDeepMove(const Move& move, const MoveEffect& effect) {
    DeepMoves.enPassants += effect.enPassantCapture;
    DeepMoves.castles += effect.kingOrigin != NO_SQUARE;
    DeepMoves.promotions += IsPawn(move.mover) && (RankOf(move.target) == 0 || RankOf(move.target) == 7);
}
