// SPDX-License-Identifier: MIT
// The fast search's entry: the processor path chosen once at start-up, and the path for any x86-64.
//
// The fast search (interior.h, frontier.h, piece_walk.h, square_sets.h) is compiled three times:
// here for any processor, in fast_search_popcount.cpp for processors with a population-count
// instruction, which counting leaves in bulk uses at every piece, and in fast_search_bmi2.cpp for
// processors that also have BMI1, BMI2 and LZCNT and a fast PEXT, which finds slider targets. The
// program asks the processor (cpuid, processor.cpp) at start-up which one it runs best; AMD's
// processors before Zen 3, whose PEXT is slow, take the POPCNT path. Test builds of the search
// trace and the benches can force a path (OSTREL_FORCE_PORTABLE_PATH, _POPCOUNT_PATH, _BMI2_PATH),
// which the shipped programs never define; such a build compiles the forced path alone and runs it
// even where the processor lacks it, so its users ask FastSearchPath() first. Builds for other
// processors than x86-64 (the WebAssembly one) have the portable path alone.
#ifndef OSTREL_LEAN

#include "search/fast_search.h"

#include "search/fast_search_paths.h"
#include "search/interior.h"
#include "search/processor.h"

#if !defined(OSTREL_FORCE_POPCOUNT_PATH) && !defined(OSTREL_FORCE_BMI2_PATH)
int FastSearchPortable(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                       Square castleThrough) {
    return EnterFastSearch(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough);
}
#endif

namespace {

struct ChosenPath {
    FastSearchPathInfo info;
    int (*search)(int, int, int, int, Square, Square, Square);
};

// The path this processor runs best, or the one a test build forces.
ChosenPath ChoosePath() {
#if defined(OSTREL_FORCE_PORTABLE_PATH) || !defined(__x86_64__)
    return {{"portable", true}, FastSearchPortable};
#elif defined(OSTREL_FORCE_POPCOUNT_PATH)
    return {{"popcount", CanRun(ReadProcessorId(), ProcessorPath::POPCOUNT)}, FastSearchWithPopcount};
#elif defined(OSTREL_FORCE_BMI2_PATH)
    const bool runs = CanRun(ReadProcessorId(), ProcessorPath::BMI2);
    if (runs) PrepareBmi2Path();
    return {{"bmi2", runs}, FastSearchWithBmi2};
#else
    switch (FastestPathFor(ReadProcessorId())) {
        case ProcessorPath::BMI2:
            PrepareBmi2Path();
            return {{"bmi2", true}, FastSearchWithBmi2};
        case ProcessorPath::POPCOUNT:
            return {{"popcount", true}, FastSearchWithPopcount};
        case ProcessorPath::PORTABLE:
            break;
    }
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
