// SPDX-License-Identifier: MIT
#include "frontend/command_loop.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "frontend/go.h"
#include "frontend/position.h"

char LineBuffer[LINE_CAPACITY];

namespace {

char* Cursor = LineBuffer;

// Reads one line without its newline; a longer line keeps its first 9,999 characters and loses the
// rest, and a carriage return before the newline is dropped. False at the end of input.
bool ReadLine(std::FILE* in) {
    int length = 0;
    int c;
    while ((c = std::getc(in)) != EOF && c != '\n') {
        if (length < LINE_CAPACITY - 1) LineBuffer[length++] = static_cast<char>(c);
    }
    if (c == EOF && length == 0) return false;
    if (length > 0 && LineBuffer[length - 1] == '\r') --length;
    LineBuffer[length] = '\0';
    Cursor             = LineBuffer;
    return true;
}

}  // namespace

void LoadLine(const char* text) {
    int length = 0;
    while (text[length] != '\0' && length < LINE_CAPACITY - 1) {
        LineBuffer[length] = text[length];
        ++length;
    }
    LineBuffer[length] = '\0';
    Cursor             = LineBuffer;
}

char* NextWord() {
    char* p = Cursor;
    while (*p == ' ') ++p;
    if (*p == '\0') {
        Cursor = p;
        return nullptr;
    }
    char* const word = p;
    while (*p != '\0' && *p != ' ') ++p;
    if (*p == ' ') *p++ = '\0';
    Cursor = p;
    return word;
}

int RunCommandLoop(std::FILE* in, std::FILE* out) {
    for (;;) {
        NodeCount = 0;
        if (!ReadLine(in)) return 0;
        NextWord();
        if (std::strncmp(LineBuffer, "uci", 4) == 0) std::fputs("id name Ostrel\nid author Vandrik\nuciok\n", out);
        if (LineBuffer[0] == 'i') std::fputs("readyok\n", out);
        if (LineBuffer[0] == 'q') return 0;
        if (LineBuffer[0] == 'p') PositionCommand();
        if (std::strncmp(LineBuffer, "go", 2) == 0) GoCommand(out);
        // A reply that cannot be written (the output was closed, or its reader has gone) ends the run
        // rather than searching on for no one. A reader that has gone usually ends us first: SIGPIPE.
        if (std::fflush(out) != 0 || std::ferror(out)) return 0;
    }
}

int RunCommandLoop() {
    return RunCommandLoop(stdin, stdout);
}
