// SPDX-License-Identifier: MIT
// ostrel-bench: searches the bench suite and reports nodes, best moves and speed.
// The node total and the best moves must not change unless the search itself changes;
// the time and the speed are the only figures that may.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/suite.h"
#include "fast_search/fast_search.h"
#include "frontend/go.h"

// An optional number divides every budget, for slow runs such as under an instruction counter.
// "uci" prints the suite as command lines for the engine instead (a clock of budget / 512 ms for
// the side to move), to drive a program through its own front end, as profile training does.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "uci") == 0) {
        for (const BenchPosition& position : BenchSuite) {
            const int clock = position.budget / NODES_PER_MILLISECOND;
            std::printf("%s\ngo wtime %d btime %d\n", position.position, clock, clock);
        }
        std::printf("quit\n");
        return 0;
    }
    const int divisor = argc > 1 ? std::atoi(argv[1]) : 1;
    if (divisor < 1) return 1;
    const FastSearchPathInfo path = FastSearchPath();
    if (!path.runs) {
        std::printf("this processor cannot run the fast search's %s path\n", path.name);
        return 1;
    }
    std::printf("fast search path: %s\n", path.name);
    std::int64_t totalNodes = 0;
    const auto start        = std::chrono::steady_clock::now();
    std::printf("%-22s %12s  %s\n", "position", "nodes", "bestmove");
    for (const BenchPosition& position : BenchSuite) {
        const BenchResult result = RunBenchPosition(position, position.budget / divisor);
        totalNodes += result.nodes;
        std::printf("%-22s %12lld  %s\n", position.name, static_cast<long long>(result.nodes), result.move);
    }
    const auto stop      = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(stop - start).count();
    std::printf("total nodes %lld, time %.3f s, %.1f M nodes/s\n", static_cast<long long>(totalNodes), seconds,
                seconds > 0 ? static_cast<double>(totalNodes) / seconds / 1e6 : 0.0);
    return 0;
}
