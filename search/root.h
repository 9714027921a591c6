// SPDX-License-Identifier: MIT
// The root search: iterative deepening until the node budget is spent.
#pragma once

#include "board/pieces.h"

// Iterations stop here even with budget left; only a tree that is a bare line gets this deep.
inline constexpr int MAX_ROOT_DEPTH = 1000;

struct Reply {
    Square from;
    Square to;
    bool found;  // false when no iteration finished
};

// Searches the current position at depth 2, 3, ... while NodeCount is below NodeBudget and returns
// the best move of the last iteration that was not cut short. Leaves the position as it was.
Reply RootSearch();

// The move the go command names for the search's reply `searched`: that move when the search found
// one and it is legal; else, when the side to move has a legal move, the legal move of best one-ply
// score, the first in walk order among equals; else the searched move, or without one the first
// produced move, or the last recorded best move. Counts no nodes and leaves the position as it was.
Reply LegalReply(Reply searched);
