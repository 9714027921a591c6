// SPDX-License-Identifier: MIT
// Which processor path the fast search takes, from cpuid: BMI2 where PEXT is fast (not AMD's
// before Zen 3, nor Hygon's Zen 1: docs/fast-search.md), else POPCNT where the processor has it.
// The words are decoded apart from reading them, so that a test can hand in any processor's.
#ifndef OSTREL_LEAN

#include "fast_search/paths/processor.h"

#ifdef __x86_64__
#include <cpuid.h>
#endif

namespace {

constexpr int FAST_PEXT_AMD = 25;  // Zen 3, AMD's first family with PEXT in hardware

constexpr unsigned POPCNT_BIT = 1u << 23;  // cpuid 1, ecx
constexpr unsigned BMI1_BIT   = 1u << 3;   // cpuid 7, ebx
constexpr unsigned BMI2_BIT   = 1u << 8;   // cpuid 7, ebx
constexpr unsigned LZCNT_BIT  = 1u << 5;   // cpuid 0x80000001, ecx

bool IsVendor(const CpuidWords& words, unsigned ebx, unsigned edx, unsigned ecx) {
    return words.vendor[0] == ebx && words.vendor[1] == edx && words.vendor[2] == ecx;
}

}  // namespace

ProcessorId DecodeProcessorId(const CpuidWords& words) {
    ProcessorId processor{false, 0, false, false, false, false};
    if (words.highestLeaf == 0) return processor;
    const bool amd            = IsVendor(words, 0x68747541, 0x69746e65, 0x444d4163);  // AuthenticAMD
    const bool hygon          = IsVendor(words, 0x6f677948, 0x6e65476e, 0x656e6975);  // HygonGenuine
    processor.amdDesign       = amd || hygon;
    const unsigned eax        = words.signature;
    const unsigned baseFamily = (eax >> 8) & 0xf;
    processor.family          = static_cast<int>(baseFamily == 0xf ? baseFamily + ((eax >> 20) & 0xff) : baseFamily);
    processor.popcnt          = (words.features & POPCNT_BIT) != 0;
    const unsigned structured = words.highestLeaf >= 7 ? words.structured : 0;
    processor.bmi1            = (structured & BMI1_BIT) != 0;
    processor.bmi2            = (structured & BMI2_BIT) != 0;
    processor.lzcnt           = (words.extendedFeatures & LZCNT_BIT) != 0;
    return processor;
}

ProcessorId ReadProcessorId() {
    CpuidWords words{0, {0, 0, 0}, 0, 0, 0, 0};
#ifdef __x86_64__
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return DecodeProcessorId(words);
    words.highestLeaf = eax;
    words.vendor[0]   = ebx;
    words.vendor[1]   = edx;
    words.vendor[2]   = ecx;
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    words.signature = eax;
    words.features  = ecx;
    if (words.highestLeaf >= 7) {
        __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx);
        words.structured = ebx;
    }
    if (__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx)) words.extendedFeatures = ecx;
#endif
    return DecodeProcessorId(words);
}

bool CanRun(const ProcessorId& processor, ProcessorPath path) {
    switch (path) {
        case ProcessorPath::PORTABLE:
            return true;
        case ProcessorPath::POPCOUNT:
            return processor.popcnt;
        case ProcessorPath::BMI2:
            return processor.popcnt && processor.bmi1 && processor.bmi2 && processor.lzcnt;
    }
    return false;
}

ProcessorPath FastestPathFor(const ProcessorId& processor) {
    const bool slowPext = processor.amdDesign && processor.family < FAST_PEXT_AMD;
    if (CanRun(processor, ProcessorPath::BMI2) && !slowPext) return ProcessorPath::BMI2;
    return CanRun(processor, ProcessorPath::POPCOUNT) ? ProcessorPath::POPCOUNT : ProcessorPath::PORTABLE;
}

#endif
