// SPDX-License-Identifier: MIT
// One command line, handled: recognised by its first bytes and answered. The console loop and the
// browser build both feed the engine through here, so that a line means the same to each.
#pragma once

#include <cstddef>
#include <cstdio>

// Handles the line `bytes[0, length)` (without its newline) and writes its replies to `out`: the
// first 9,999 bytes count, a carriage return at their end is dropped, and a NUL byte ends the line
// for every command. `bytes` may point into LineBuffer. Returns false for a quit line.
bool HandleLine(const char* bytes, std::size_t length, std::FILE* out);
