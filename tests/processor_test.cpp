// Which processor path the fast search takes, from what cpuid says: PEXT only where it is fast,
// and never a path whose instructions the processor lacks.
#include "fast_search/paths/processor.h"

#include <gtest/gtest.h>

namespace {

constexpr ProcessorPath PORTABLE = ProcessorPath::PORTABLE;
constexpr ProcessorPath POPCOUNT = ProcessorPath::POPCOUNT;
constexpr ProcessorPath BMI2     = ProcessorPath::BMI2;

struct ProcessorCase {
    const char* name;
    ProcessorId processor;  // amdDesign, family, popcnt, bmi1, bmi2, lzcnt
    ProcessorPath fastest;
    bool runsBmi2Path;
};

const ProcessorCase CASES[] = {
    {"Intel Core 2", {false, 6, false, false, false, false}, PORTABLE, false},
    {"Intel Nehalem", {false, 6, true, false, false, false}, POPCOUNT, false},
    {"Intel Haswell", {false, 6, true, true, true, true}, BMI2, true},
    {"AMD K10", {true, 16, true, false, false, true}, POPCOUNT, false},
    {"AMD Excavator (slow PEXT)", {true, 21, true, true, true, true}, POPCOUNT, true},
    {"AMD Zen 2 (slow PEXT)", {true, 23, true, true, true, true}, POPCOUNT, true},
    {"Hygon Dhyana, a Zen 1 (slow PEXT)", {true, 24, true, true, true, true}, POPCOUNT, true},
    {"AMD Zen 3", {true, 25, true, true, true, true}, BMI2, true},
    {"AMD Zen 5", {true, 26, true, true, true, true}, BMI2, true},
    {"BMI2 without LZCNT (a virtual machine's mask)", {false, 6, true, true, true, false}, POPCOUNT, false},
    {"BMI2 without POPCNT (a virtual machine's mask)", {false, 6, false, true, true, true}, PORTABLE, false},
};

TEST(ProcessorPath, FastestIsTheOneItRunsAtSpeed) {
    for (const ProcessorCase& c : CASES) {
        EXPECT_EQ(FastestPathFor(c.processor), c.fastest) << c.name;
        EXPECT_TRUE(CanRun(c.processor, FastestPathFor(c.processor))) << c.name;
        // A test build forced onto the BMI2 path runs it wherever the instructions are, fast or not.
        EXPECT_EQ(CanRun(c.processor, BMI2), c.runsBmi2Path) << c.name;
        EXPECT_TRUE(CanRun(c.processor, PORTABLE)) << c.name;
    }
}

}  // namespace
