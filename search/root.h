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

// The move to name when no iteration finished: the first legal move in walk order, else the first
// produced move, else the last recorded best move (always squares of the board).
Reply FallbackReply();
