// SPDX-License-Identifier: MIT
// ostrel-web: the engine as a module for a browser worker, driven one line at a time.
//
// There is no console here: the worker writes a line's bytes into the engine's own line buffer,
// as the console loop's reading does, and calls OstrelHandleLine with the line's full length. The
// line is handled as the console programs handle it (the 9,999-byte cut, the dropped carriage
// return) and its replies are left in a small buffer for the worker to pick up. After a quit line
// the engine, like a process that has ended, handles no more lines.
#include <cstddef>
#include <cstdio>

#include "frontend/line_handler.h"
#include "frontend/word_cursor.h"

namespace {

// One line's replies: the longest is the identification reply, 39 bytes.
constexpr int REPLY_CAPACITY = 256;

char Replies[REPLY_CAPACITY];
bool Ended = false;

}  // namespace

// Where the worker puts a line's bytes: the first OstrelLineCapacity() of them count.
extern "C" char* OstrelLineBuffer() {
    return LineBuffer;
}

extern "C" int OstrelLineCapacity() {
    return LINE_CAPACITY - 1;
}

// Handles the line in the line buffer whose full length is `length` bytes (only the first
// OstrelLineCapacity() are looked at). Returns the length of its replies, found at OstrelReplies()
// as newline-ended lines, or -1 once a quit line has ended the engine.
extern "C" int OstrelHandleLine(std::size_t length) {
    if (Ended) return -1;
    std::FILE* out = fmemopen(Replies, sizeof Replies, "w");
    if (!out) return 0;
    Ended              = !HandleLine(LineBuffer, length, out);
    const long written = std::fflush(out) == 0 ? std::ftell(out) : 0;
    std::fclose(out);
    return Ended ? -1 : static_cast<int>(written);
}

extern "C" const char* OstrelReplies() {
    return Replies;
}
