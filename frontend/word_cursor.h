// SPDX-License-Identifier: MIT
// The current line and its word cursor: the line is held in one fixed buffer and split in place at
// spaces, word by word, by every command that reads it.
#pragma once

#include <cstddef>

inline constexpr int LINE_CAPACITY = 10000;  // 9,999 characters and the terminator

extern char LineBuffer[LINE_CAPACITY];

// Makes the first `length` bytes of LineBuffer (fewer than LINE_CAPACITY) the current line and puts
// the cursor at its start.
void StartLine(std::size_t length);

// Makes `text` the current line, as if it had been read, so that a tool can run a command on it.
// Keeps the first 9,999 characters, as reading does.
void LoadLine(const char* text);

// The next space-separated word of the current line, or nullptr once the line is used up.
char* NextWord();
