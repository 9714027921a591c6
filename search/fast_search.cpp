// SPDX-License-Identifier: MIT
// The fast search's entry: the processor path chosen once at start-up, and the path for any x86-64.
//
// The fast search (interior.h, frontier.h, piece_walk.h, square_sets.h) is compiled once here for
// any processor and once in fast_search_popcount.cpp for processors with a population-count
// instruction, which counting leaves in bulk uses at every piece. The program asks the processor
// at start-up which one it can run; test builds of the search trace can force the portable one
// (OSTREL_FORCE_PORTABLE_PATH), which the shipped programs never define. Builds for other
// processors than x86-64 (the WebAssembly one) have the portable path alone.
#ifndef OSTREL_LEAN

#include "search/fast_search.h"

#include "search/fast_search_paths.h"
#include "search/interior.h"

int FastSearchPortable(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                       Square castleThrough) {
    return EnterFastSearch(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough);
}

namespace {

using FastSearchPath = int (*)(int, int, int, int, Square, Square, Square);

FastSearchPath ChoosePath() {
#if defined(OSTREL_FORCE_PORTABLE_PATH) || !defined(__x86_64__)
    return FastSearchPortable;
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") ? FastSearchWithPopcount : FastSearchPortable;
#endif
}

const FastSearchPath ChosenPath = ChoosePath();

}  // namespace

int FastSearch(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough) {
    return ChosenPath(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough);
}

#endif
