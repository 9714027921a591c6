// SPDX-License-Identifier: MIT
// The fast search compiled for processors with the POPCNT instruction, which the bulk count uses
// at every piece. A test build forced onto another path leaves this one out.
#if !defined(OSTREL_LEAN) && defined(__x86_64__) && !defined(OSTREL_FORCE_PORTABLE_PATH) && \
    !defined(OSTREL_FORCE_BMI2_PATH)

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
#pragma clang attribute push(__attribute__((target("popcnt"))), apply_to = function)
#else
#pragma GCC target("popcnt")
// One register-allocation region for each whole procedure, as on the BMI2 path.
#pragma GCC optimize("ira-region=one")
#endif
#define OSTREL_POPCOUNT_PATH

#include "fast_search/entry.h"

int FastSearchWithPopcount(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                           Square castleThrough) {
    return FastSearchEntry(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough);
}

#ifdef __clang__
#pragma clang attribute pop
#endif

#endif
