// Which processor path the fast search takes, from what cpuid says: PEXT only where it is fast,
// and never a path whose instructions the processor lacks.
#include "fast_search/paths/processor.h"

#include <gtest/gtest.h>

#include <cstring>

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

// What cpuid says on real processors (the vendor's name, leaf 1's eax and ecx, leaf 7's ebx, leaf
// 0x80000001's ecx), decoded: the family from the base and extended family bits, never the model's,
// and each instruction set from its own bit.
struct CpuidCase {
    const char* name;
    const char* vendor;
    unsigned highestLeaf, signature, features, structured, extendedFeatures;
    int family;
    bool bmi2;
    ProcessorPath fastest;
};

const CpuidCase CPUID_CASES[] = {
    {"Intel Core 2 (Penryn)", "GenuineIntel", 0xd, 0x0001067a, 0x0008e3fd, 0x00000000, 0x00000001, 6, false, PORTABLE},
    {"Intel Haswell", "GenuineIntel", 0xd, 0x000306c3, 0x7ffafbff, 0x000027ab, 0x00000121, 6, true, BMI2},
    {"AMD Excavator", "AuthenticAMD", 0xd, 0x00660f01, 0x7ed8320b, 0x000001a9, 0x2fabbfff, 21, true, POPCOUNT},
    {"AMD Zen 2 (EPYC Rome)", "AuthenticAMD", 0x10, 0x00830f10, 0x7ed8320b, 0x219c91a9, 0x75c237ff, 23, true, POPCOUNT},
    {"Hygon Dhyana", "HygonGenuine", 0xd, 0x00900f01, 0x7ed8320b, 0x209c01a9, 0x35c233ff, 24, true, POPCOUNT},
    {"AMD Zen 3 (EPYC Milan)", "AuthenticAMD", 0x10, 0x00a00f11, 0x7ef8320b, 0x219c97a9, 0x75c237ff, 25, true, BMI2},
    {"AMD Zen 5 (EPYC Turin)", "AuthenticAMD", 0x1c, 0x00b00f21, 0xfffa3203, 0xf1bf07ab, 0x004003f3, 26, true, BMI2},
    {"Leaf 7 beyond the highest leaf", "GenuineIntel", 0x6, 0x000306c3, 0x7ffafbff, 0x000027ab, 0x00000121, 6, false,
     POPCOUNT},
    {"No cpuid leaf at all", "", 0, 0, 0, 0, 0, 0, false, PORTABLE},
};

TEST(ProcessorPath, DecodesWhatCpuidSays) {
    for (const CpuidCase& c : CPUID_CASES) {
        CpuidWords words{c.highestLeaf, {0, 0, 0}, c.signature, c.features, c.structured, c.extendedFeatures};
        std::memcpy(words.vendor, c.vendor, std::strlen(c.vendor));  // ebx, edx, ecx: four letters each
        const ProcessorId processor = DecodeProcessorId(words);
        EXPECT_EQ(processor.family, c.family) << c.name;
        EXPECT_EQ(processor.bmi2, c.bmi2) << c.name;
        EXPECT_EQ(FastestPathFor(processor), c.fastest) << c.name;
    }
}

}  // namespace
