// SPDX-License-Identifier: MIT
// The fast search's entry: the processor path chosen once at start-up, and the path for any x86-64.
//
// The fast search (interior.h, frontier.h, piece_walk.h, square_sets.h) is compiled three times:
// here for any processor, in fast_search_popcount.cpp for processors with a population-count
// instruction, which counting leaves in bulk uses at every piece, and in fast_search_bmi2.cpp for
// processors that also have BMI1, BMI2 and LZCNT and a fast PEXT, which finds slider targets. The
// program asks the processor (cpuid, processor.cpp) at start-up which one it runs best; AMD's
// processors before Zen 3, whose PEXT is slow, take the POPCNT path. Test builds of the search trace and
// the benches can force a path (OSTREL_FORCE_PORTABLE_PATH, _POPCOUNT_PATH, _BMI2_PATH), which the
// shipped programs never define; a forced path runs even where the processor lacks it, so its
// users ask FastSearchPath() first. Builds for other processors than x86-64 (the WebAssembly
// one) have the portable path alone.
#ifndef OSTREL_LEAN

#include "search/fast_search.h"

#include "search/fast_search_paths.h"
#include "search/interior.h"
#include "search/processor.h"

int FastSearchPortable(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                       Square castleThrough) {
    return EnterFastSearch(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough);
}

namespace {

struct ChosenPath {
    FastSearchPathInfo info;
    int (*search)(int, int, int, int, Square, Square, Square);
};

// The path this processor allows, or the one a test build forces.
ChosenPath ChoosePath() {
#if !defined(__x86_64__) || defined(OSTREL_FORCE_PORTABLE_PATH)
    return {{"portable", true}, FastSearchPortable};
#else
    const ProcessorId processor = ReadProcessorId();
#if defined(OSTREL_FORCE_POPCOUNT_PATH)
    const ProcessorPath path    = ProcessorPath::POPCOUNT;
#elif defined(OSTREL_FORCE_BMI2_PATH)
    const ProcessorPath path = ProcessorPath::BMI2;
#else
    const ProcessorPath path = FastestPathFor(processor);
#endif
    const bool runs             = CanRun(processor, path);
    if (path == ProcessorPath::BMI2) {
        if (runs) PrepareBmi2Path();
        return {{"bmi2", runs}, FastSearchWithBmi2};
    }
    if (path == ProcessorPath::POPCOUNT) return {{"popcount", runs}, FastSearchWithPopcount};
    return {{"portable", true}, FastSearchPortable};
#endif
}

const ChosenPath Chosen = ChoosePath();

}  // namespace

FastSearchPathInfo FastSearchPath() {
    return Chosen.info;
}

int FastSearch(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough) {
    return Chosen.search(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough);
}

#endif
