// SPDX-License-Identifier: MIT
// Which of the fast search's processor paths a processor runs at its best, from what cpuid says.
#pragma once

enum class ProcessorPath { PORTABLE, POPCOUNT, BMI2 };

// What the path choice reads from cpuid: the vendor, the family and four instruction sets.
struct ProcessorId {
    bool amdDesign;  // AMD's or Hygon's (whose family 24 is AMD's Zen 1)
    int family;      // the base family, plus the extended one where the base is 15
    bool popcnt, bmi1, bmi2, lzcnt;
};

// The words of cpuid the choice reads, as the processor gives them; 0 where it lacks the leaf.
struct CpuidWords {
    unsigned highestLeaf;       // leaf 0, eax
    unsigned vendor[3];         // leaf 0: ebx, edx, ecx, the vendor's name in that order
    unsigned signature;         // leaf 1, eax: stepping, model, family, extended model and family
    unsigned features;          // leaf 1, ecx
    unsigned structured;        // leaf 7, subleaf 0, ebx (read only where highestLeaf is 7 or more)
    unsigned extendedFeatures;  // leaf 0x80000001, ecx
};

// What `words` say.
ProcessorId DecodeProcessorId(const CpuidWords& words);
// This processor's; nothing but portable on other processors than x86-64.
ProcessorId ReadProcessorId();
// Whether `processor` has every instruction `path` uses.
bool CanRun(const ProcessorId& processor, ProcessorPath path);
// The fastest path `processor` runs: BMI2 only where PEXT is fast, POPCOUNT where it has POPCNT.
ProcessorPath FastestPathFor(const ProcessorId& processor);
