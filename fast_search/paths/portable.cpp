// SPDX-License-Identifier: MIT
// The fast search compiled for any processor; the only path off x86-64 (WebAssembly).
// A test build forced onto another path leaves this one out.
#if !defined(OSTREL_LEAN) && !defined(OSTREL_FORCE_POPCOUNT_PATH) && !defined(OSTREL_FORCE_BMI2_PATH)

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

// No target switch: this path takes the instructions every processor has.

#include "fast_search/entry.h"

int FastSearchPortable(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                       Square castleThrough) {
    return FastSearchEntry(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough);
}

#endif
