// SPDX-License-Identifier: MIT
// The fast search compiled for processors with the POPCNT instruction (see fast_search.cpp).
// Everything the search includes comes before the target switch, so that no function shared
// with the rest of the program is compiled for this path; the search itself has internal linkage.
// Other processors (WebAssembly) have the portable path alone.
// A test build forced onto another path leaves this one out.
#if !defined(OSTREL_LEAN) && defined(__x86_64__) && !defined(OSTREL_FORCE_PORTABLE_PATH) && \
    !defined(OSTREL_FORCE_BMI2_PATH)

#include <climits>
#include <cstdint>
#include <type_traits>

#include "board/board.h"
#include "search/fast_search_paths.h"
#include "search/make.h"
#include "search/move.h"
#include "search/search.h"

#ifdef __clang__
#pragma clang attribute push(__attribute__((target("popcnt"))), apply_to = function)
#else
#pragma GCC target("popcnt")
#endif
#define OSTREL_POPCOUNT_PATH

#include "search/interior.h"

int FastSearchWithPopcount(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                           Square castleThrough) {
    return EnterFastSearch(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough);
}

#ifdef __clang__
#pragma clang attribute pop
#endif

#endif
