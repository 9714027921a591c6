// The command loop: reads one line at a time, recognises it by its first bytes and answers.
#pragma once

inline constexpr int LINE_CAPACITY = 10000;  // 9,999 characters and the terminator

extern char LineBuffer[LINE_CAPACITY];

// The next space-separated word of the current line, or nullptr once the line is used up.
char* NextWord();

// Runs the engine until "quit" or the end of input; returns the exit status.
int RunCommandLoop();
