// The go command: clock words to node budget, the deepening's reply, and the bestmove line.
#include "frontend/go.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "search/root.h"
#include "support/engine_process.h"
#include "support/engine_state.h"

namespace {

// One word as it may follow "wtime" or "btime", with the node budget it must end up as; the
// parsing and the scaling are checked as one chain.
struct ClockCase {
    const char* text;
    int budget;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ClockCase. The quotes make the empty word and the one that starts with a tab visible in a
// failure message.
void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ClockValue : public testing::TestWithParam<ClockCase> {};

// A millisecond is worth 512 nodes: "12ms" parses as 12 and gives 12 * 512 = 6144, while "0x10"
// stops at the x and gives 0.
TEST_P(ClockValue, BecomesThisBudget) {
    EXPECT_EQ(ClockToBudget(ParseClock(GetParam().text)), GetParam().budget);
}

// The limits sit where the product leaves the int range: 4194303 * 512 = 2147483136 still fits,
// 4194304 * 512 is 2^31 and clamps to INT_MAX, and -4194304 * 512 is exactly INT_MIN. No name
// generator is given, so the cases are numbered; words such as "-50" could not serve as test
// names.
INSTANTIATE_TEST_SUITE_P(Words, ClockValue,
                         testing::Values(ClockCase{"1000", 512000}, ClockCase{"-50", -25600}, ClockCase{"12ms", 6144},
                                         ClockCase{"+7", 3584}, ClockCase{"\t7", 3584}, ClockCase{"abc", 0},
                                         ClockCase{"", 0}, ClockCase{"-", 0}, ClockCase{"0x10", 0},
                                         ClockCase{"4194303", 4194303 * 512}, ClockCase{"4194304", INT_MAX},
                                         ClockCase{"-4194304", INT_MIN}, ClockCase{"-4194305", INT_MIN},
                                         ClockCase{"99999999999999999999", INT_MAX},
                                         ClockCase{"-99999999999999999999", INT_MIN},
                                         ClockCase{"999999999999999999999999999999999999999", INT_MAX}));

// Beyond the range only a bound is asked of ParseClock: the value must lie far enough out for
// ClockToBudget to clamp it, so the parser may stop counting at any point past 4194304 or
// -4194305. As a plain TEST this runs as suite ClockValue, apart from the Words/ClockValue cases.
TEST(ClockValue, ReadsLikeTheStandardConversionWithinRange) {
    EXPECT_EQ(ParseClock("60000"), 60000);
    EXPECT_EQ(ParseClock("-50"), -50);
    EXPECT_EQ(ParseClock("12ms"), 12);
    EXPECT_EQ(ParseClock("x12"), 0);
    EXPECT_GE(ParseClock("99999999999999999999"), 4194304);
    EXPECT_LE(ParseClock("-99999999999999999999"), -4194305);
}

// Which words of a go line set NodeBudget, checked on the state the command leaves.
struct BudgetCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    // Run before the go line; it decides which side is to move and so which clock word counts.
    const char* position;
    const char* go;
    int budget;  // after the command; every case starts from 700
};

void PrintTo(const BudgetCase& c, std::ostream* os) {
    *os << c.name;
}

class GoBudget : public testing::TestWithParam<BudgetCase> {};

// Both commands go through RunLines in one call, so the go line meets the side to move that the
// position line has just set.
TEST_P(GoBudget, SetsOnlyFromTheSideToMovesClock) {
    const BudgetCase& c = GetParam();
    ResetEngine();
    // 700 is no multiple of 512, so no clock value can produce it: finding it afterwards proves
    // that the go line set nothing. It is assigned after ResetEngine so that every case starts
    // from it.
    NodeBudget                = 700;
    const std::string written = RunLines(std::string(c.position) + "\n" + c.go + "\n");
    EXPECT_EQ(NodeBudget, c.budget);
    // rfind with position 0 can match only at the start, which makes this a prefix test. Which
    // move is named does not matter here, only that every go line is answered.
    EXPECT_EQ(written.rfind("bestmove ", 0), 0u) << written;
}

constexpr const char* START    = "position startpos";
constexpr const char* AFTER_E4 = "position startpos moves e2e4";

// In "go wtime btime 5" the word btime is taken as the value of wtime and parses as 0, so the
// budget becomes 0 and the 5 belongs to no clock. In "go wtime 5 wtime 2" the second value
// replaces the first: 2 * 512 = 1024.
INSTANTIATE_TEST_SUITE_P(
    Words, GoBudget,
    testing::Values(BudgetCase{"WhiteToMove", START, "go wtime 1000 btime 3000", 512000},
                    BudgetCase{"BlackToMove", AFTER_E4, "go wtime 1000 btime 3000", 1536000},
                    BudgetCase{"OrderDoesNotMatter", START, "go btime 3000 wtime 2000", 1024000},
                    BudgetCase{"IncrementPassedOver", START, "go wtime 1000 winc 100000", 512000},
                    BudgetCase{"BlackIncrementPassedOver", AFTER_E4, "go binc 9 btime 2 movestogo 40", 1024},
                    BudgetCase{"UpperCaseIsNoClockWord", START, "go WTIME 1000", 700},
                    BudgetCase{"SixLettersIsNoClockWord", START, "go wtimes 1000", 700},
                    BudgetCase{"OtherSidesClockOnly", START, "go btime 1000", 700},
                    BudgetCase{"TrailingLetters", START, "go wtime 12ms", 6144},
                    BudgetCase{"GoAlone", START, "go", 700}, BudgetCase{"Infinite", START, "go infinite", 700},
                    BudgetCase{"Depth", START, "go depth 3", 700},
                    BudgetCase{"Movetime", START, "go movetime 1000", 700},
                    BudgetCase{"ClockWordWithoutValue", START, "go wtime", 700},
                    BudgetCase{"LastOneWins", START, "go wtime 5 wtime 2", 1024},
                    BudgetCase{"ValueWordIsUsedUp", START, "go wtime btime 5", 0},
                    BudgetCase{"NegativeClock", START, "go wtime -50", -25600},
                    BudgetCase{"GoneIsGo", START, "gone wtime 2", 1024}),
    [](const testing::TestParamInfo<BudgetCase>& info) { return info.param.name; });

// Before any position command: an empty board and no side to move, so "btime" is the clock word.
TEST(GoBudget, HugeClockOnTheEmptyBoardClampsAndAnswers) {
    // The engine's state is global and earlier tests leave theirs behind, so the empty board is
    // written out here by hand. The second go line then starts from the INT_MAX of the first, and
    // INT_MIN shows that it was replaced.
    for (int& cell : Board) cell = 0;
    SideToMove = LastEpSquare = LastCastleFrom = LastCastleThrough = EvalScore = 0;
    BestFrom = BestTo = 0;
    EXPECT_EQ(RunLines("go btime 99999999999999999999\n"), "bestmove a1a1\n");
    EXPECT_EQ(NodeBudget, INT_MAX);
    EXPECT_EQ(RunLines("go btime -99999999999999999999\n"), "bestmove a1a1\n");
    EXPECT_EQ(NodeBudget, INT_MIN);
}

// The deepening at its edges, with NodeBudget set directly.
struct RootCase {
    const char* name;
    int budget;
    // False when not even the first iteration finished within the budget.
    bool found;
    // Compared only when found is true; the other rows leave it empty.
    const char* reply;
    // NodeCount after the search. It can pass the budget, as the search gives up only once the
    // count has gone over: a budget of 20 ends at 21, one of 43 at 45.
    long nodes;
    const char* best;  // BestFrom/BestTo afterwards
};

void PrintTo(const RootCase& c, std::ostream* os) {
    *os << c.name;
}

class Deepening : public testing::TestWithParam<RootCase> {};

// A budget that is met exactly still lets the iteration finish: 21 nodes complete iteration 1, and
// 21 + 103 = 124 complete iteration 2. One node less than 21 leaves no reply, although BestFrom
// and BestTo already hold b1c3, so those two must not be read as the reply.
TEST_P(Deepening, RepliesFromTheLastFinishedIteration) {
    const RootCase& c = GetParam();
    ResetEngine();
    const EngineState before = CaptureState();
    // h8 to h8 is no move, so finding it afterwards shows that the search recorded nothing.
    BestFrom = BestTo = Sq("h8");
    NodeBudget        = c.budget;
    const Reply reply = RootSearch();
    EXPECT_EQ(reply.found, c.found);
    if (c.found) {
        EXPECT_EQ(SquareText(reply.from) + SquareText(reply.to), c.reply);
    }
    EXPECT_EQ(NodeCount, c.nodes);
    EXPECT_EQ(SquareText(BestFrom) + SquareText(BestTo), c.best);
    // The search works on the global position, and this must hold for abandoned iterations too,
    // which break off in the middle of a line of moves.
    EXPECT_EQ(CaptureState(), before);
}

// Iteration 1 costs 21 nodes and iteration 2 costs 103. With 43 nodes iteration 2 has recorded its
// first move, b1a3, before it is abandoned inside b1c3: the reply is still iteration 1's move.
INSTANTIATE_TEST_SUITE_P(Start, Deepening,
                         testing::Values(RootCase{"NoBudgetNoIteration", 0, false, "", 0, "h8h8"},
                                         RootCase{"NegativeBudgetNoIteration", INT_MIN, false, "", 0, "h8h8"},
                                         RootCase{"OneIterationFinishes", 21, true, "b1c3", 21, "b1c3"},
                                         RootCase{"OneNodeShortIsAbandoned", 20, false, "", 21, "b1c3"},
                                         RootCase{"TwoIterationsFinishExactly", 124, true, "b1c3", 124, "b1c3"},
                                         RootCase{"AbandonedIterationKeepsTheEarlierReply", 43, true, "b1c3", 45,
                                                  "b1a3"}),
                         [](const testing::TestParamInfo<RootCase>& info) { return info.param.name; });

// The pawn on e5 may take on d6 only if the root hands on the square that d7d5 passed over. The
// ASSERT comes first because the expected list depends on that square: without it only e5e6 would
// remain.
TEST(Deepening, RootSeesTheEnPassantSquare) {
    ResetEngine();
    RunLines("position startpos moves e2e4 a7a6 e4e5 d7d5\n");
    ASSERT_EQ(LastEpSquare, Sq("d6"));
    EXPECT_EQ(ProducedMoves(LastEpSquare, LastCastleFrom, Sq("e5")), (std::vector<std::string>{"e5d6", "e5e6"}));
}

// The three positions differ in what the last move left behind: nothing, the king's squares after
// castling, and an en passant square. Both clocks are given so that either side to move gets 2 *
// 512 = 1024 nodes. The state is compared after each go, so a change is pinned to the command that
// made it.
TEST(GoCommand, TwoInARowGiveTheSameReplyAndLeaveThePosition) {
    for (const char* line : {"position startpos\n", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1\n",
                             "position startpos moves e2e4 a7a6 e4e5 d7d5\n"}) {
        ResetEngine();
        RunLines(line);
        const EngineState before = CaptureState();
        const std::string first  = RunLines("go wtime 2 btime 2\n");
        EXPECT_EQ(CaptureState(), before) << line;
        EXPECT_EQ(RunLines("go wtime 2 btime 2\n"), first) << line;
        EXPECT_EQ(CaptureState(), before) << line;
    }
}

// Whole transcripts through the built program: lines in, exact bytes out.
struct Transcript {
    const char* name;
    std::string input;
    std::string output;
};

void PrintTo(const Transcript& t, std::ostream* os) {
    *os << t.name;
}

// Each case runs in a process of its own, so no state passes from one to the next, and a go before
// any position meets the engine as it starts up.
class GoReply : public testing::TestWithParam<Transcript> {};

// No input holds a quit, so status 0 also shows that the program ends properly when its input
// does.
TEST_P(GoReply, AnswersExactly) {
    const Transcript& t     = GetParam();
    const ProcessResult run = RunProgram(OSTREL_PATH, t.input);
    EXPECT_EQ(run.out, t.output);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// White is to move and mated, so no legal reply exists.
const std::string FOOLS_MATE                    = "position startpos moves f2f3 e7e5 g2g4 d8h4\n";
// The king steps onto the diagonal of the queen on h4. The position command plays this illegal
// move all the same, which leaves Black able to take the king.
const std::string FOOLS_MATE_THEN_KING_STEPS_IN = "position startpos moves f2f3 e7e5 g2g4 d8h4 e1f2\n";
// White's pawn stands on d7 with the king on d8 blocking its way, so it promotes by taking the
// bishop on c8.
const std::string PROMOTION                     = "position startpos moves a2a4 b7b5 a4b5 c7c6 b5c6 d8b6 c6d7 e8d8\n";
// With no search the reply is f3e5 (it wins a pawn one ply deep); any search answers b1c3.
const std::string OPEN_GAME = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6\n";

// The output expected when `count` go lines in a row all answer with `move`.
std::string Replies(const std::string& move, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "bestmove " + move + "\n";
    return text;
}

// In BudgetCarriedOverAndKept the first of nine go lines sets the budget to 0 and the other eight
// hold no usable clock for White. Each must answer f3e5, since a budget changed by any of them
// would show as b1c3. LastClockWordWins tells its two lines apart in the same way. The mated case
// plays another game first, so that its b1c3 cannot be a move left over from there.
INSTANTIATE_TEST_SUITE_P(
    Lines, GoReply,
    testing::Values(
        Transcript{"StartTwoMilliseconds", "position startpos\ngo wtime 2\n", "bestmove b1c3\n"},
        Transcript{"AfterE4OneMillisecond", "position startpos moves e2e4\ngo btime 1\n", "bestmove b8c6\n"},
        Transcript{"BlackUsesBtime", "position startpos moves e2e4\ngo wtime 0 btime 1\n", "bestmove b8c6\n"},
        Transcript{"WhiteUsesWtime", "position startpos\ngo btime 0 wtime 2\n", "bestmove b1c3\n"},
        Transcript{"Promotion", PROMOTION + "go wtime 2\n", "bestmove d7c8q\n"},
        Transcript{"BlackPromotion",
                   "position startpos moves b2b4 a7a5 h2h3 a5b4 h3h4 b4b3 h4h5 b3c2 h5h6\ngo btime 1\n",
                   "bestmove c2d1q\n"},
        Transcript{"MatedSideStillNamesTheFirstIterationsMove",
                   "position startpos moves e2e4\ngo btime 1\n" + FOOLS_MATE + "go wtime 1\n",
                   "bestmove b8c6\nbestmove b1c3\n"},
        Transcript{"EnPassantAtTheRoot", "position startpos moves e2e4 c7c5 e4e5 d8a5 a2a3 d7d5\ngo wtime 1\n",
                   "bestmove e5d6\n"},
        Transcript{"TwoInARow", "position startpos\ngo wtime 2\ngo wtime 2\n", Replies("b1c3", 2)},
        Transcript{"BudgetCarriedOverAndKept",
                   OPEN_GAME + "go wtime 0\ngo\ngo infinite\ngo depth 3\ngo movetime 1000\ngo WTIME 2\n"
                               "go wtimes 2\ngo wtime\ngo btime 2\n",
                   Replies("f3e5", 9)},
        Transcript{"LastClockWordWins", OPEN_GAME + "go wtime 2 wtime 0\ngo wtime 0 wtime 2\n",
                   "bestmove f3e5\nbestmove b1c3\n"},
        // No iteration finishes: the legal move of best one-ply score, the first in walk order among
        // equals (b1c3 and g1f3 both gain 3); with no legal move the first produced one.
        Transcript{"ZeroClockBestOnePlyMove", OPEN_GAME + "go wtime 0\n", "bestmove f3e5\n"},
        Transcript{"ZeroClockFirstAmongEquals", "position startpos\ngo wtime 0\n", "bestmove b1c3\n"},
        Transcript{"NegativeClockBestOnePlyMove", "position startpos\ngo wtime -50\n", "bestmove b1c3\n"},
        Transcript{"HugeNegativeClockDoesNotWrap", "position startpos\ngo wtime -99999999999999999999\n",
                   "bestmove b1c3\n"},
        Transcript{"ZeroClockForBlack", "position startpos moves e2e4\ngo btime 0\n", "bestmove b8c6\n"},
        Transcript{"ZeroClockInCheckSkipsIllegalMoves", "position startpos moves e2e4 f7f5 d1h5\ngo btime 0\n",
                   "bestmove g7g6\n"},
        Transcript{"ZeroClockMatedFirstProducedMove", FOOLS_MATE + "go wtime 0\n", "bestmove b1a3\n"},
        // Every iteration meets the capture of the king, so none finishes, whatever the clock; h4f2
        // would take the king and is no move, so h4g4 (a pawn) is the best one.
        Transcript{"KingCapturableNeverTakesTheKing", FOOLS_MATE_THEN_KING_STEPS_IN + "go btime 5\n",
                   "bestmove h4g4\n"},
        Transcript{"PieceToTheLastRankHasNoLetter", "position startpos moves c2c3 f7f5 d1b3 h7h5\ngo wtime 0\n",
                   "bestmove b3g8\n"},
        Transcript{"GoBeforeAnyPosition", "go\nisready\n", "bestmove a1a1\nreadyok\n"},
        Transcript{"HugeClockBeforeAnyPosition", "go btime 99999999999999999999\n", "bestmove a1a1\n"}),
    [](const testing::TestParamInfo<Transcript>& info) { return info.param.name; });

}  // namespace
