// SPDX-License-Identifier: MIT
#include "frontend/word_cursor.h"

// Keeps one line in a fixed buffer and hands out its words as pointers into it, so loading another
// line overwrites the words returned before.
char LineBuffer[LINE_CAPACITY];

namespace {

char* Cursor = LineBuffer;

}  // namespace

void StartLine(std::size_t length) {
    LineBuffer[length] = '\0';
    Cursor             = LineBuffer;
}

void LoadLine(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0' && length < LINE_CAPACITY - 1) {
        LineBuffer[length] = text[length];
        ++length;
    }
    StartLine(length);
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
    // At the end of the line the cursor stays on the terminator, so later calls return nullptr.
    if (*p == ' ') *p++ = '\0';
    Cursor = p;
    return word;
}
