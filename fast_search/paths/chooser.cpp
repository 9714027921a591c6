// SPDX-License-Identifier: MIT
// The processor path FastSearch takes, chosen once at start-up from cpuid (processor.h), or the
// one a test build forces (OSTREL_FORCE_PORTABLE_PATH, _POPCOUNT_PATH, _BMI2_PATH), which the
// shipped programs never define. A forced build may not run here: its users ask FastSearchPath().
#ifndef OSTREL_LEAN

#include "fast_search/fast_search.h"
#include "fast_search/paths/paths.h"
#include "fast_search/paths/processor.h"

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
