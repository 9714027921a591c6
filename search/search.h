// SPDX-License-Identifier: MIT
// The node search: fail-hard alpha-beta over the move walk, which also plays a move for good.
#pragma once

#include "board/pieces.h"

// Mate probes nested deeper than this are not started (see Search).
inline constexpr int MAX_PROBE_NESTING = 64;

int Search(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough,
           Square execFrom, Square execTo);

// The same search specialised for speed (fast_search/), which Search hands every node of depth 2
// or more outside execute mode, except in the programs built with OSTREL_LEAN.
int FastSearch(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough);

// The mate probe of a node without a legal move: can the opponent, moving from here, capture the
// side to move's king? Counts its nodes like any search.
bool KingIsAttacked();
