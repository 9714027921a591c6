// SPDX-License-Identifier: MIT
// The command loop: reads one line at a time, has it handled and flushes the replies.
#pragma once

#include <cstdio>

// Runs the engine on `in` and `out` until "quit", the end of input or a reply that cannot be
// written; returns the exit status.
int RunCommandLoop(std::FILE* in, std::FILE* out);

// The same on standard input and output.
int RunCommandLoop();
