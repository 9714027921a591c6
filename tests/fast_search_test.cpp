// The fast search against the plain one: both trace programs run the same random searches and
// must print the same numbers, line for line.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <tuple>

#include "search/trace_checks.h"
#include "support/engine_process.h"

namespace {

std::string FirstDifference(const std::string& fast, const std::string& plain) {
    std::istringstream a(fast), b(plain);
    std::string lineA, lineB, previous;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) return "";
        if (lineA != lineB || moreA != moreB) {
            return "line " + std::to_string(line) + " after \"" + previous + "\"\n fast:  " + lineA +
                   "\n plain: " + lineB;
        }
        previous = lineA;
    }
}

// The fast search on each processor path the program can take, forced: the portable one, the one
// for POPCNT and the one for BMI2 with PEXT. A path this processor lacks is skipped, and so is one
// whose trace this build leaves out (no program named).
struct Path {
    const char* name;
    const char* program;
};
const Path PATHS[] = {{"Portable", TRACE_PORTABLE_PATH}, {"Popcount", TRACE_POPCOUNT_PATH}, {"Bmi2", TRACE_BMI2_PATH}};
void PrintTo(const Path& path, std::ostream* out) {
    *out << path.name;
}

class FastSearch : public testing::TestWithParam<std::tuple<Path, int>> {};

// The last line of `text`, where a trace program that stopped says why.
std::string LastLine(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') + 1);  // from the start when there is no newline (npos + 1 is 0)
}

TEST_P(FastSearch, CountsAndScoresLikeThePlainSearch) {
    const auto [path, seed] = GetParam();
    if (*path.program == '\0') GTEST_SKIP() << "this build leaves the " << path.name << " path's trace out";
    const std::string input  = std::to_string(seed) + " 150\n";
    const ProcessResult fast = RunProgram(path.program, input);
    if (fast.status == SKIPPED_STATUS) GTEST_SKIP() << LastLine(fast.out);
    const ProcessResult plain = RunProgram(TRACE_PLAIN_PATH, input);
    // A square set that differs from the board stops the program at that node (search/trace_checks.h).
    ASSERT_EQ(fast.status, 0) << LastLine(fast.out);
    ASSERT_EQ(plain.status, 0) << LastLine(plain.out);
    ASSERT_FALSE(plain.out.empty());
    EXPECT_EQ(FirstDifference(fast.out, plain.out), "");
    // The positions must make each rare move below the top, where the square sets are handed on.
    long enPassants = 0, castles = 0, promotions = 0;
    ASSERT_EQ(std::sscanf(LastLine(plain.out).c_str(),
                          "positions reaching at depth 3 or more: en passant %ld, castling %ld, promotion %ld",
                          &enPassants, &castles, &promotions),
              3);
    EXPECT_GT(enPassants, 0);
    EXPECT_GT(castles, 0);
    EXPECT_GT(promotions, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FastSearch, testing::Combine(testing::ValuesIn(PATHS), testing::Range(1, 9)),
                         [](const testing::TestParamInfo<std::tuple<Path, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
