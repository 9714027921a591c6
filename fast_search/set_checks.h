// SPDX-License-Identifier: MIT
// The trace build's checks of the sets a node is handed (search/trace_checks.h): each is compared
// with the board at every node, so that a wrong update fails there and then, not only once it
// happens to change a count.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "fast_search/handed_state.h"
#include "fast_search/piece_kinds.h"
#include "fast_search/square_sets.h"
#include "search/trace_checks.h"

namespace {

// Stops the program unless `squares` holds exactly the squares whose cell satisfies `holds`.
template <class Holds>
inline void CheckSquareSet(SquareSet squares, Holds&& holds, const char* what) {
    SquareSet onBoard = 0;
    for (int bit = 0; bit < 64; ++bit) {
        if (holds(Board[bit + (bit & ~7)])) onBoard |= SquareSet{1} << bit;
    }
    if (squares == onBoard) return;
    std::printf("stale square set (%s): carried %016llx, board %016llx, side %d\n", what,
                static_cast<unsigned long long>(squares), static_cast<unsigned long long>(onBoard), SideToMove);
    std::fflush(stdout);
    std::_Exit(STALE_SET_STATUS);
}

// The same for the squares whose cell has `side`'s colour bit (a cell with both bits is in both sets).
inline void CheckSideSet(SquareSet squares, int side, const char* what) {
    CheckSquareSet(
        squares, [side](PieceCode cell) { return (cell & side) != 0; }, what);
}

// The trace build's check of the sets a node was handed (trace_checks.h); the pawn sets only
// while they are in use.
inline void CheckSets(SquareSet own, SquareSet other, SquareSet pawns, SquareSet unmoved, const char* where) {
    CheckSideSet(own, SideToMove, where);
    CheckSideSet(other, SideToMove ^ SIDE_FLIP, where);
    if (!SetsDescribeBoard) return;
    CheckSquareSet(
        pawns, [](PieceCode cell) { return (cell & VALUE_MASK) == PAWN_VALUE; }, where);
    CheckSquareSet(
        unmoved, [](PieceCode cell) { return (cell & VALUE_MASK) == PAWN_VALUE && (cell & UNMOVED); }, where);
    // The kinds hold the side to move's pieces at every depth (piece_kinds.h).
    for (int bit = 0; bit < 64; ++bit) {
        const PieceCode cell = Board[SquareOfBit(bit)];
        if ((own >> bit & 1) && Kinds.of[bit] != KindOf(cell)) {
            std::printf("stale piece kind (%s) on bit %d: carried %d, board %d\n", where, bit, Kinds.of[bit],
                        KindOf(cell));
            std::fflush(stdout);
            std::_Exit(STALE_SET_STATUS);
        }
    }
}

}  // namespace
