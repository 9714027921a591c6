// SPDX-License-Identifier: MIT
#include "frontend/line_handler.h"

#include <cstring>

#include "board/board.h"
#include "frontend/go.h"
#include "frontend/position.h"
#include "frontend/word_cursor.h"

// Copies a line into LineBuffer, splits off its first word and runs the command that the buffer's
// first bytes select, with NodeCount starting from zero for each line.
bool HandleLine(const char* bytes, std::size_t length, std::FILE* out) {
    NodeCount = 0;
    if (length > LINE_CAPACITY - 1) length = LINE_CAPACITY - 1;
    std::memmove(LineBuffer, bytes, length);
    if (length > 0 && LineBuffer[length - 1] == '\r') --length;
    StartLine(length);
    NextWord();
    // Comparing four bytes takes in the word's terminator, so "ucinewgame" does not match.
    if (std::strncmp(LineBuffer, "uci", 4) == 0) std::fputs("id name Ostrel\nid author Vandrik\nuciok\n", out);
    if (LineBuffer[0] == 'i') std::fputs("readyok\n", out);
    if (LineBuffer[0] == 'q') return false;
    if (LineBuffer[0] == 'p') PositionCommand();
    if (std::strncmp(LineBuffer, "go", 2) == 0) GoCommand(out);
    return true;
}
