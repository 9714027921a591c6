// SPDX-License-Identifier: MIT
#include "frontend/go.h"

#include <climits>
#include <cstdio>

#include "board/board.h"
#include "frontend/word_cursor.h"
#include "search/root.h"

namespace {

// Turns the mover's clock into a node budget, searches the current position and writes the move
// found. GoCommand picks the clock word by SideToMove, so the position must be set up first;
// ParseClock and ClockToBudget then make NodeBudget from the word after it. Without such a pair
// the budget already in NodeBudget stays in force.
constexpr long long CLOCK_LIMIT = 1LL << 40;  // far beyond any clock; keeps the arithmetic small

// "wtime" with White to move, "btime" otherwise.
bool IsOwnClockWord(const char* word) {
    const char colour = (SideToMove & WHITE) ? 'w' : 'b';
    return word[0] == colour && word[1] == 't' && word[2] == 'i' && word[3] == 'm' && word[4] == 'e' && !word[5];
}

void PrintSquare(char* out, Square square) {
    out[0] = static_cast<char>('a' + FileOf(square));
    out[1] = static_cast<char>('1' + RankOf(square));
}

}  // namespace

long long ParseClock(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    long long value = 0;
    while (*text >= '0' && *text <= '9') {
        // Once value reaches the limit, further digits are read but dropped, so it stays below
        // 1.1e13 and its product with 512 fits in 64 bits.
        if (value < CLOCK_LIMIT) value = value * 10 + (*text - '0');
        ++text;
    }
    return negative ? -value : value;
}

int ClockToBudget(long long milliseconds) {
    const long long budget = milliseconds * NODES_PER_MILLISECOND;
    // 4194304 ms would give 2^31, one more than an int holds, and becomes 2147483647.
    if (budget > INT_MAX) return INT_MAX;
    if (budget < INT_MIN) return INT_MIN;
    return static_cast<int>(budget);
}

void GoCommand(std::FILE* out) {
    while (const char* word = NextWord()) {
        if (!IsOwnClockWord(word)) continue;
        const char* value = NextWord();
        if (!value) break;
        NodeBudget = ClockToBudget(ParseClock(value));
    }
    Reply reply = LegalReply(RootSearch());
    char line[] = "bestmove a1a1q\n";
    PrintSquare(line + 9, reply.from);
    PrintSquare(line + 11, reply.to);
    const bool promotion = IsPawn(Board[reply.from]) && (RankOf(reply.to) == 0 || RankOf(reply.to) == 7);
    // Index 13 holds the template's "q"; a newline there ends the line one character earlier.
    if (!promotion) {
        line[13] = '\n';
        line[14] = '\0';
    }
    std::fputs(line, out);
}
