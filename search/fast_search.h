// SPDX-License-Identifier: MIT
// The node search specialised for speed, for every node outside execute mode with depth 2 or more.
//
// What: the same search as Search, with the same results, the same NodeCount at every budget test,
// the same best moves and the same board afterwards, shaped for the machine. Why: the go command
// spends 512 nodes per millisecond of its clock, so every instruction saved per node is clock
// saved. Search stays the plain reference (and all of the programs built with OSTREL_LEAN); the
// search-trace test runs both on random positions and compares every number. What makes it fast:
// - A node of depth 2 makes no move: its children are leaves, whose score after a make would be
//   -EvalScore - delta, so the node scores each move as EvalScore + delta, with delta computed from
//   the move alone, and counts the leaf itself. Far from the budget it counts the moves of every
//   piece that cannot cut in bulk, from its target set (frontier.h).
// - Each node carries the sets of squares holding each side's pieces and the pawns, kept from
//   parent to child by the cells that the make changed (interior.h), so the walk visits the pieces
//   and skips the empty squares, and the pawns are counted for the whole board at once.
// - The walk, the make and the unmake are instantiated per ValueCode, so a knight's walk has no
//   pawn or castling tests, and steps whose first square is off the board come out of a table
//   (piece_walk.h); target sets come from tables and rays (square_sets.h).
// Boards that no game reaches (pieces of both colours, an en-passant square with no pawn behind
// it) are searched exactly too, by slower paths, so that nothing depends on how Board was set up.
#pragma once

#include "board/pieces.h"

int FastSearch(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough);

// The processor path FastSearch takes ("portable", "popcount" or "bmi2", see fast_search.cpp) and
// whether this processor runs it: a test build forced onto a path may not, and then must not search.
struct FastSearchPathInfo {
    const char* name;
    bool runs;
};
FastSearchPathInfo FastSearchPath();
