// SPDX-License-Identifier: MIT
// The go command: the side to move's clock becomes a node budget, and the search names a move.
#pragma once

#include <cstdio>

// Milliseconds of clock to nodes of search.
inline constexpr int NODES_PER_MILLISECOND = 512;

// Reads a clock value the way the standard integer conversion does, saturating instead of overflowing.
long long ParseClock(const char* text);

// The node budget for a clock value, clamped to what a 32-bit budget can hold.
int ClockToBudget(long long milliseconds);

// Reads the go line's words, searches and writes the "bestmove" line to `out`.
void GoCommand(std::FILE* out = stdout);
