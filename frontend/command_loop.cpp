// SPDX-License-Identifier: MIT
#include "frontend/command_loop.h"

#include "frontend/line_handler.h"
#include "frontend/word_cursor.h"

namespace {

// Reads one line, without its newline, into LineBuffer: its first 9,999 bytes are kept and the rest
// is read and lost. Returns the number kept, or -1 at the end of input.
long ReadLine(std::FILE* in) {
    long length = 0;
    int c;
    while ((c = std::getc(in)) != EOF && c != '\n') {
        if (length < LINE_CAPACITY - 1) LineBuffer[length++] = static_cast<char>(c);
    }
    if (c == EOF && length == 0) return -1;
    return length;
}

}  // namespace

int RunCommandLoop(std::FILE* in, std::FILE* out) {
    for (;;) {
        const long length = ReadLine(in);
        if (length < 0) return 0;
        if (!HandleLine(LineBuffer, static_cast<std::size_t>(length), out)) return 0;
        // A reply that cannot be written (the output was closed, or its reader has gone) ends the run
        // rather than searching on for no one. A reader that has gone usually ends us first: SIGPIPE.
        if (std::fflush(out) != 0 || std::ferror(out)) return 0;
    }
}

int RunCommandLoop() {
    return RunCommandLoop(stdin, stdout);
}
