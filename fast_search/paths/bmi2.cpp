// SPDX-License-Identifier: MIT
// The fast search compiled for processors with BMI2, POPCNT, BMI1 and LZCNT where PEXT is fast,
// which finds slider targets (OSTREL_PEXT_PATH). A test build forced onto another path leaves
// this one out.
#if !defined(OSTREL_LEAN) && defined(__x86_64__) && !defined(OSTREL_FORCE_PORTABLE_PATH) && \
    !defined(OSTREL_FORCE_POPCOUNT_PATH)

#include <immintrin.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <type_traits>

#include "board/board.h"
#include "fast_search/paths/paths.h"
#include "search/make.h"
#include "search/move.h"
#include "search/search.h"
#include "search/trace_checks.h"

// Everything shared with the rest of the program comes before the target switch, so that none
// of it is compiled for this path; the search itself has internal linkage.
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("popcnt,bmi,bmi2,lzcnt"))), apply_to = function)
#else
#pragma GCC target("popcnt,bmi,bmi2,lzcnt")
// Switches as trees of compares, not tables of jumps: the piece dispatch's indirect jump waits on
// a chain of loads, and the compares measured faster (docs/performance.md).
#pragma GCC optimize("no-jump-tables")
// One register-allocation region for each whole procedure: split by loops, the depth-3 node's
// hot code spilled more (docs/performance.md).
#pragma GCC optimize("ira-region=one")
#endif
#define OSTREL_POPCOUNT_PATH
#define OSTREL_PEXT_PATH

#include "fast_search/entry.h"

void PrepareBmi2Path() {
    FillPextSliders();
}

int FastSearchWithBmi2(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                       Square castleThrough) {
    return FastSearchEntry(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough);
}

#ifdef __clang__
#pragma clang attribute pop
#endif

#endif
