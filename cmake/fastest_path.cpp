// SPDX-License-Identifier: MIT
// Prints the processor path the fast search takes on this machine, for the profile's training
// build (cmake/pgo.cmake), which compiles and runs that path alone.
#include <cstdio>

#include "fast_search/paths/processor.h"

int main() {
    switch (FastestPathFor(ReadProcessorId())) {
        case ProcessorPath::BMI2:
            std::puts("bmi2");
            return 0;
        case ProcessorPath::POPCOUNT:
            std::puts("popcount");
            return 0;
        case ProcessorPath::PORTABLE:
            break;
    }
    std::puts("portable");
    return 0;
}
