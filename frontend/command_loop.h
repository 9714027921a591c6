// SPDX-License-Identifier: MIT
// The command loop: reads one line at a time, recognises it by its first bytes and answers.
#pragma once

#include <cstdio>

inline constexpr int LINE_CAPACITY = 10000;  // 9,999 characters and the terminator

extern char LineBuffer[LINE_CAPACITY];

// Makes `text` the current line, as if it had been read, so that a tool can run a command on it.
// Keeps the first 9,999 characters, as reading does.
void LoadLine(const char* text);

// The next space-separated word of the current line, or nullptr once the line is used up.
char* NextWord();

// Runs the engine on `in` and `out` until "quit", the end of input or a reply that cannot be
// written; returns the exit status.
int RunCommandLoop(std::FILE* in, std::FILE* out);

// The same on standard input and output.
int RunCommandLoop();
