// SPDX-License-Identifier: MIT
// The fast search compiled for processors with BMI2 (and POPCNT, BMI1 and LZCNT), where PEXT is
// fast: every processor with BMI2 but AMD's before Zen 3 (see fast_search.cpp). Besides the wider
// instruction set (three-operand shifts, and-not, lowest-bit reset, bit counts in one instruction),
// this path finds slider targets by PEXT (search/pext_sliders.h, OSTREL_PEXT_PATH), whose tables
// are filled by PrepareBmi2Path when the program chooses this path. As in fast_search_popcount.cpp,
// everything the search includes comes before the target switch, so that no function shared with
// the rest of the program is compiled for this path; the search itself has internal linkage.
// A test build forced onto another path leaves this one out.
#if !defined(OSTREL_LEAN) && defined(__x86_64__) && !defined(OSTREL_FORCE_PORTABLE_PATH) && \
    !defined(OSTREL_FORCE_POPCOUNT_PATH)

#include <immintrin.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "board/board.h"
#include "search/fast_search_paths.h"
#include "search/make.h"
#include "search/move.h"
#include "search/search.h"

#ifdef __clang__
#pragma clang attribute push(__attribute__((target("popcnt,bmi,bmi2,lzcnt"))), apply_to = function)
#else
#pragma GCC target("popcnt,bmi,bmi2,lzcnt")
// Switches as trees of compares, not tables of jumps: the piece dispatch's indirect jump waits on
// a chain of loads (the piece's square, code and kind, then the table's entry), and the compares
// measured faster here (bench time about 3 % less, for 0.3 more instructions per node).
#pragma GCC optimize("no-jump-tables")
#endif
#define OSTREL_POPCOUNT_PATH
#define OSTREL_PEXT_PATH

#include "search/interior.h"

void PrepareBmi2Path() {
    FillPextSliders();
}

int FastSearchWithBmi2(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                       Square castleThrough) {
    return EnterFastSearch(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough);
}

#ifdef __clang__
#pragma clang attribute pop
#endif

#endif
