// SPDX-License-Identifier: MIT
// The two inlining choices the fast search makes, one spelling each for every compiler it meets.
#pragma once

// Folded into its caller, whatever the compiler's own estimate: for functions and for lambdas
// (written after a lambda's parameters).
#define OSTREL_ALWAYS_INLINE __attribute__((always_inline))

// Kept a function of its own, called with its arguments where the caller has them: GCC's noipa
// also stops it from reshaping the arguments and from lending the caller its free registers.
// Clang has no noipa (the WebAssembly and fuzz builds need no such care).
#ifdef __clang__
#define OSTREL_OUT_OF_LINE __attribute__((noinline))
#else
#define OSTREL_OUT_OF_LINE __attribute__((noinline, noipa))
#endif
