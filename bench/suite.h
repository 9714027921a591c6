// SPDX-License-Identifier: MIT
// The bench suite: fixed positions, each searched with a fixed node budget by the engine's own code.
// Its node totals and best moves are the engine's signature: any change to what the search does
// changes them, and a change that only makes it faster does not.
#pragma once

#include <cstdint>

struct BenchPosition {
    const char* name;
    const char* position;  // a whole position command line
    int budget;            // NodeBudget of the go command
};

struct BenchResult {
    std::int64_t nodes;  // NodeCount when the go command's search returned
    char move[6];        // the reply as the go command writes it, e.g. "e7e8q"
};

inline constexpr int BENCH_POSITIONS = 10;
extern const BenchPosition BenchSuite[BENCH_POSITIONS];

// Replays `position` as the position command does, then searches it as the go command does with
// NodeBudget set to `budget`. NodeBudget is left at `budget`.
BenchResult RunBenchPosition(const BenchPosition& position, int budget);
