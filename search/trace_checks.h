// SPDX-License-Identifier: MIT
// What the search-trace build (OSTREL_SEARCH_TRACE) adds: every call stands under
// `if constexpr (TRACE_CHECKS)`, so that every other build compiles the same code as without it.
// The trace build stops at the first stale square set (fast_search/set_checks.h) and tallies the
// rare moves made at nodes of depth 3 or more, so that its test can show its positions reach them.
#pragma once

#include "board/board.h"
#include "search/move.h"

#ifdef OSTREL_SEARCH_TRACE
inline constexpr bool TRACE_CHECKS = true;
#else
inline constexpr bool TRACE_CHECKS = false;
#endif
inline constexpr int STALE_SET_STATUS = 3;   // exit status of a trace program stopped by a stale set
inline constexpr int SKIPPED_STATUS   = 77;  // of one forced onto a processor path this processor lacks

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
