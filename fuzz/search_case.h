// One search of a game position, and everything it leaves: compiled into the differential fuzz
// target with the fast search (RunFastCase) and into a library of its own with the plain search
// alone (OSTREL_LEAN, RunPlainCase), whose engine-wide state is apart from the target's.
#pragma once

#include <cstdint>

struct SearchCase {
    const char* positionLine;  // "position startpos moves ..."
    bool root;                 // RootSearch with the budget, else one Search call
    int budget;
    std::int64_t startCount;  // NodeCount before the search
    int depth, alpha, beta, ply;
};

struct SearchOutcome {
    std::int64_t nodes;
    int result;  // Search's, or RootSearch's reply: from * 128 + to, -1 without one
    int bestFrom, bestTo;
    int side, eval;
    int lastEp, lastCastleFrom, lastCastleThrough;
    int board[128];
};

// Each from the state a program starts with: the position replayed by the position command, then
// the search.
extern "C" SearchOutcome RunFastCase(const SearchCase& search);
extern "C" SearchOutcome RunPlainCase(const SearchCase& search);
