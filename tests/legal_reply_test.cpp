// Every reply a legal move. A budget that lets only the first iteration finish (1 to 3 ms of clock)
// cannot tell a legal move from one that leaves the king attacked, as that iteration looks at no
// reply; the go command then names the legal move of best one-ply score instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/go.h"
#include "search/root.h"
#include "support/engine_process.h"
#include "support/engine_state.h"

namespace {

struct IllegalReplyCase {
    const char* name;
    const char* moves;    // from the start position
    int clock;            // milliseconds of the side to move
    const char* literal;  // what the search names at this clock: an illegal move
    const char* reply;    // what the go command answers
};

void PrintTo(const IllegalReplyCase& c, std::ostream* os) {
    *os << c.name;
}

// No row castles: in the first iteration a rook move (no bonus, score 0) always outscores castling
// (the king gives up 1 or 2 points of bonus), and every later iteration refutes castling out of or
// through check, so the search never names an illegal castling move.
const IllegalReplyCase ILLEGAL_REPLIES[] = {
    {"InCheck", "e2e4 f7f6 d1h5", 1, "b8c6", "g7g6"},
    {"PinnedPiece", "c2c4 d7d6 e2e3 g8f6 d1a4 b8d7 c4c5", 1, "d7c5", "d6c5"},
    {"KingStepsIntoCheck", "d2d3 f7f5 d1d2 g7g5 g1f3 e8f7 f3g5 f7g6 h1g1", 1, "g6g5", "b8c6"},
    {"KingInCheckTakesADefendedQueen", "e2e4 a7a5 f1c4 e7e5 d1f3 a8a7 f3h5 e8e7 h5f7", 1, "e7f7", "e7d6"},
    // e4xd3 takes the pawn that stood between the queen on a4 and the king on g4.
    {"EnPassantExposesTheKingAlongTheRank", "c2c3 e7e5 d1a4 e5e4 e1d1 e8e7 d1e1 e7f6 e1d1 f6f5 d1e1 f5g4 d2d4", 1,
     "e4d3", "b8c6"},
    // b8d7 and b8c6 both gain 3; b8d7 comes first in the walk.
    {"TieGoesToTheFirstInWalkOrder", "c2c4 d7d5 d1a4", 1, "d5c4", "b8d7"},
};

class IllegalReply : public testing::TestWithParam<IllegalReplyCase> {};

// In the test process: the search's own move is illegal, and the mend counts no nodes and leaves
// the position as it was.
TEST_P(IllegalReply, GivesWayToTheBestLegalMove) {
    const IllegalReplyCase& c = GetParam();
    ResetEngine();
    RunLines(std::string("position startpos moves ") + c.moves + "\n");
    const EngineState before = CaptureState();
    NodeCount                = 0;
    NodeBudget               = ClockToBudget(c.clock);
    const Reply searched     = RootSearch();
    ASSERT_TRUE(searched.found);
    const std::string literal = SquareText(searched.from) + SquareText(searched.to);
    EXPECT_EQ(literal, c.literal);
    const std::vector<std::string> legal = LegalMoves(LastEpSquare, LastCastleFrom);
    EXPECT_EQ(std::count(legal.begin(), legal.end(), literal), 0) << "the search's move is legal";

    const auto nodes  = NodeCount;
    const Reply reply = LegalReply(searched);
    EXPECT_EQ(SquareText(reply.from) + SquareText(reply.to), c.reply);
    EXPECT_EQ(NodeCount, nodes);
    EXPECT_EQ(CaptureState(), before);
}

TEST_P(IllegalReply, BothProgramsAnswerTheLegalMove) {
    const IllegalReplyCase& c = GetParam();
    const std::string input   = std::string("position startpos moves ") + c.moves + "\ngo wtime " +
                              std::to_string(c.clock) + " btime " + std::to_string(c.clock) + "\n";
    for (const char* path : {OSTREL_PATH, OSTREL_LEAN_PATH}) {
        const ProcessResult run = RunProgram(path, input);
        EXPECT_EQ(run.out, std::string("bestmove ") + c.reply + "\n") << path;
        EXPECT_EQ(run.err, "") << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IllegalReply, testing::ValuesIn(ILLEGAL_REPLIES),
                         [](const testing::TestParamInfo<IllegalReplyCase>& info) { return info.param.name; });

// A legal move the search names stays, whatever one-ply score it has; a mated side keeps the move
// the first iteration names, as no legal move exists.
TEST(LegalReply, LeavesEveryOtherReplyAlone) {
    ResetEngine();
    RunLines("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6\n");
    const Reply legal = LegalReply(Reply{Sq("b1"), Sq("c3"), true});  // f3e5 would score more
    EXPECT_EQ(SquareText(legal.from) + SquareText(legal.to), "b1c3");
    RunLines("position startpos moves f2f3 e7e5 g2g4 d8h4\n");
    const Reply mated = LegalReply(Reply{Sq("b1"), Sq("c3"), true});
    EXPECT_EQ(SquareText(mated.from) + SquareText(mated.to), "b1c3");
}

}  // namespace
