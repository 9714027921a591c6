// The differential corpus: the command scripts that every build of the engine must answer alike.
// The scripts are generated deterministically: random games played through the engine's own move
// walk, cut into position and go lines and mixed with the command loop's odd lines and junk. The
// fixed cases add transcripts whose replies are known.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

inline constexpr int SCRIPT_COUNT = 400;

struct Coverage {
    int castles    = 0;
    int enPassants = 0;
    int promotions = 0;
    int mates      = 0;
    int stalemates = 0;
};

// Script `index` of the corpus, made from seed `index` alone; adds the rare moves and endings its game
// met to `coverage`. The game is played on this process's engine-wide board.
std::string MakeScript(int index, Coverage& coverage);

struct FixedCase {
    const char* name;
    std::string input;
    std::string output;  // what both must write; a final '*' stands for any rest
};

// Names a case in test output.
void PrintTo(const FixedCase& c, std::ostream* os);

// The fixed cases, each with the replies every build must write.
const std::vector<FixedCase>& FixedCases();

// Where two outputs part, for a readable failure.
std::string FirstDifference(const std::string& a, const std::string& b);

// Leaves the engine state of this process as a fresh program has it when it goes out of scope:
// making a script plays its game on the engine-wide board.
struct EngineStateGuard {
    ~EngineStateGuard();
};
