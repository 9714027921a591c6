// The node search specialised for speed, for every node outside execute mode with depth 2 or more.
//
// What: the same search as Search, with the same results, the same NodeCount at every budget test,
// the same best moves and the same board afterwards, shaped for the machine. Why: the go command
// spends 512 nodes per millisecond of its clock, so every node saved from the plain code's cost is
// clock saved. Three things make it fast:
// - A node of depth 2 makes no move: its children are leaves, whose score after a make would be
//   -EvalScore - delta, so the node scores each move as EvalScore + delta, with delta computed from
//   the move alone, and counts the leaf itself. The board is never touched there.
// - Each node carries the sets of squares holding each side's pieces, kept from parent to child by
//   the cells that the make changed, so the walk visits the pieces and skips the empty squares.
// - The walk is instantiated per piece type, so a knight's walk has no pawn or castling tests.
// The programs built with OSTREL_LEAN have none of this and run Search alone.
#pragma once

#include "board/pieces.h"

int FastSearch(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough);
