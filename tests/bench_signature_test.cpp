// The bench signature: what the search does on the bench suite, pinned number by number. A change
// that only makes the search faster leaves every figure here as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "bench/suite.h"
#include "board/board.h"
#include "frontend/position.h"
#include "frontend/word_cursor.h"
#include "search/search.h"

namespace {

struct Signature {
    std::int64_t benchNodes;  // NodeCount after the go command's search with the bench budget
    const char* benchMove;    // its reply
    std::int64_t treeNodes;   // a full-width depth-5 root search without a budget: every node counted
    int treeResult;
    Square treeFrom;
    Square treeTo;
};

// Recorded from the plain search, in suite order.
constexpr Signature SIGNATURES[BENCH_POSITIONS] = {
    {6000001, "b1c3", 6482, 0, 1, 34},       {6000002, "f3g5", 45206, -101, 1, 34},
    {6000001, "f6e4", 43127, -96, 82, 51},   {6000001, "d2d4", 43307, -97, 19, 51},
    {6000001, "b4a3", 163721, -150, 84, 50}, {6000001, "d7c8q", 346660, 502, 99, 114},
    {6000001, "c6d6", 1960, -1341, 82, 83},  {6000001, "h5f7", 103721, 4998, 71, 101},
    {6000001, "b1c3", 35914, -4999, 0, 0},   {6000001, "g6f5", 19389, 0, 0, 0},
};
constexpr std::int64_t TOTAL_BENCH_NODES = 60000011;

void Replay(const std::string& line) {
    NodeCount = 0;
    LoadLine(line.c_str());
    NextWord();
    PositionCommand();
}

TEST(BenchSignature, EveryMoveOfTheSuiteIsPlayed) {
    // A move the engine does not produce is skipped silently, which would leave the suite on
    // some other position than its name says.
    for (const BenchPosition& position : BenchSuite) {
        SCOPED_TRACE(position.name);
        std::string line = position.position;
        LoadLine(line.c_str());
        NextWord();
        NextWord();
        NextWord();
        std::string prefix = "position startpos moves";
        int played         = 0;
        std::string words;
        while (const char* word = NextWord()) words += std::string(" ") + word;
        for (std::size_t at = 0; at < words.size();) {
            const std::size_t end = words.find(' ', at + 1);
            prefix += words.substr(at, end - at);
            at = end == std::string::npos ? words.size() : end;
            Replay(prefix);
            ++played;
            EXPECT_EQ(SideToMove, played % 2 ? BLACK : WHITE) << prefix;
        }
    }
}

TEST(BenchSignature, BenchNodesAndMovesAreUnchanged) {
    std::int64_t total = 0;
    for (int i = 0; i < BENCH_POSITIONS; ++i) {
        SCOPED_TRACE(BenchSuite[i].name);
        const BenchResult result = RunBenchPosition(BenchSuite[i], BenchSuite[i].budget);
        EXPECT_EQ(result.nodes, SIGNATURES[i].benchNodes);
        EXPECT_STREQ(result.move, SIGNATURES[i].benchMove);
        total += result.nodes;
    }
    EXPECT_EQ(total, TOTAL_BENCH_NODES);
}

TEST(BenchSignature, FullTreesAreUnchanged) {
    // A budget ends the bench searches at a fixed count, so their totals alone hide a search that
    // visits other nodes; the size of an unbounded tree does not.
    const int budget = NodeBudget;
    for (int i = 0; i < BENCH_POSITIONS; ++i) {
        SCOPED_TRACE(BenchSuite[i].name);
        Replay(BenchSuite[i].position);
        int board[BOARD_CELLS];
        std::copy(Board, Board + BOARD_CELLS, board);
        const int side = SideToMove;
        const int eval = EvalScore;
        NodeCount      = 0;
        NodeBudget     = INT_MAX;
        BestFrom = BestTo = 0;
        const int result  = Search(5, -SCORE_BOUND, SCORE_BOUND, 0, LastEpSquare, LastCastleFrom, LastCastleThrough,
                                   NO_SQUARE, NO_SQUARE);
        EXPECT_EQ(NodeCount, SIGNATURES[i].treeNodes);
        EXPECT_EQ(result, SIGNATURES[i].treeResult);
        EXPECT_EQ(BestFrom, SIGNATURES[i].treeFrom);
        EXPECT_EQ(BestTo, SIGNATURES[i].treeTo);
        EXPECT_TRUE(std::equal(Board, Board + BOARD_CELLS, board));
        EXPECT_EQ(SideToMove, side);
        EXPECT_EQ(EvalScore, eval);
    }
    NodeBudget = budget;
}

}  // namespace
