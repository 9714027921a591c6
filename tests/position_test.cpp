// The position command: the start position rebuilt, each move word replayed for good, words that
// name no move passed over, an opponent's under-promotion, and a long game under a tiny budget.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "search/legality.h"
#include "search/make.h"
#include "support/engine_state.h"

namespace {

EngineState StartState() {
    ResetToStart();
    return CaptureState();
}

// The start position with `moves` made one by one by the walk's own make step, for comparison
// with what the position command builds.
EngineState MadeFromStart(const std::vector<std::string>& moves) {
    ResetToStart();
    for (const std::string& text : moves) {
        bool found      = false;
        const Square ep = LastEpSquare;
        WalkMoves(ep, LastCastleFrom, [&](const Move& move) {
            if (MoveText(move) != text) return false;
            const MoveEffect effect = MakeMove(move, ep);
            LastEpSquare            = effect.newEpSquare;
            LastCastleFrom          = effect.kingOrigin;
            LastCastleThrough       = effect.crossedSquare;
            found                   = true;
            return true;
        });
        if (!found) ADD_FAILURE() << text << " is not produced";
    }
    return CaptureState();
}

struct PositionCase {
    const char* name;
    std::string lines;                // run from a fresh engine; the last one decides
    std::vector<std::string> played;  // the moves that must stand on the board afterwards
};

void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << c.name;
}

class PositionCommand : public testing::TestWithParam<PositionCase> {};

TEST_P(PositionCommand, BuildsTheStartPositionAndPlaysTheseMoves) {
    const PositionCase& c      = GetParam();
    const EngineState expected = MadeFromStart(c.played);
    ResetEngine();
    RunLines("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 d7d5 e4d5\n");
    EXPECT_EQ(RunLines(c.lines), "");
    EXPECT_EQ(CaptureState(), expected);
}

const std::vector<std::string> CASTLED = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1"};

INSTANTIATE_TEST_SUITE_P(
    Lines, PositionCommand,
    testing::Values(
        PositionCase{"Startpos", "position startpos\n", {}},
        PositionCase{"OneMove", "position startpos moves e2e4\n", {"e2e4"}},
        PositionCase{"Castling", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1\n", CASTLED},
        PositionCase{"EnPassant",
                     "position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6\n",
                     {"e2e4", "a7a6", "e4e5", "d7d5", "e5d6"}},
        PositionCase{"IllegalFirstMoveThenNoMoveForWhite", "position startpos moves e2e5 e7e5\n", {}},
        PositionCase{"WordAfterANonMoveIsStillPlayed", "position startpos moves e2e5 e2e4 e7e5\n", {"e2e4", "e7e5"}},
        PositionCase{"FenTextIsTakenAsMoveWords",
                     "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4\n",
                     {"e2e4"}},
        PositionCase{"PositionAlone", "position\n", {}}, PositionCase{"Ponderhit", "ponderhit\n", {}},
        PositionCase{"AnyWordStartingWithP", "pxyz startpos moves e2e4\n", {"e2e4"}},
        PositionCase{"ShortWordsHaveNoEffect", "position startpos moves e2 e2e e2e4 e7\n", {"e2e4"}},
        PositionCase{"OnlyFourCharactersCount", "position startpos moves e2e4e7e5 e7e5q\n", {"e2e4", "e7e5"}},
        PositionCase{"UpperCaseIsNoMove", "position startpos moves E2E4\n", {}},
        PositionCase{"WordsOffTheBoardAreNoMoves",
                     "position startpos moves aAa1 a1aA zz99 \x80\x80\x80\x80 ~~~~ a0a1 i2i4 e2e4\n",
                     {"e2e4"}},
        PositionCase{"ManySpaces", "position   startpos    moves   e2e4   \n", {"e2e4"}},
        PositionCase{"MoveIntoCheckIsPlayedAsProduced",
                     "position startpos moves f2f3 e7e5 g2g4 d8h4 e1f2\n",
                     {"f2f3", "e7e5", "g2g4", "d8h4", "e1f2"}},
        PositionCase{"SameLineTwiceSameState",
                     "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1\n"
                     "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1\n",
                     CASTLED}),
    [](const testing::TestParamInfo<PositionCase>& info) { return info.param.name; });

// The Last squares of the castling line are what the next search and the next move word see.
TEST(PositionCommand, CastlingLeavesTheKingsSquaresForTheNextMove) {
    ResetEngine();
    RunLines("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1\n");
    EXPECT_EQ(Board[Sq("g1")], 0x44);
    EXPECT_EQ(Board[Sq("f1")], 0xcd);
    EXPECT_EQ(Board[Sq("e1")], 0);
    EXPECT_EQ(Board[Sq("h1")], 0);
    EXPECT_EQ(SideToMove, BLACK);
    EXPECT_EQ(LastCastleFrom, Sq("e1"));
    EXPECT_EQ(LastCastleThrough, Sq("f1"));
    EXPECT_EQ(LastEpSquare, NO_SQUARE);

    RunLines("position startpos moves e2e4\n");
    EXPECT_EQ(Board[Sq("e4")], 0x42);
    EXPECT_EQ(Board[Sq("e2")], 0);
    EXPECT_EQ(SideToMove, BLACK);
    EXPECT_EQ(EvalScore, -2);
    EXPECT_EQ(LastEpSquare, Sq("e3"));
    EXPECT_EQ(LastCastleFrom, NO_SQUARE);
    EXPECT_EQ(LastCastleThrough, NO_SQUARE);
}

// The opponent's promotion: the fifth letter picks the piece, in its moved code, and EvalScore is
// what the make step gives for that piece. Anything but "n", "b" or "r" is a queen, as the engine's
// own promotion is.
constexpr const char* PROMOTION_LINE       = "a2a4 b7b5 a4b5 c7c6 b5c6 d8b6 c6d7 e8d8";
constexpr const char* BLACK_PROMOTION_LINE = "b2b4 a7a5 h2h3 a5b4 h3h4 b4b3 h4h5 b3c2 h5h6";

struct UnderPromotionCase {
    const char* name;
    const char* line;
    const char* move;  // a capture-promotion
    int code;          // on the target afterwards
    int gain;          // the move's delta: victim, bonus change and promotion for that piece
};

void PrintTo(const UnderPromotionCase& c, std::ostream* os) {
    *os << c.name;
}

class UnderPromotion : public testing::TestWithParam<UnderPromotionCase> {};

TEST_P(UnderPromotion, PlacesThatPieceWithItsMaterial) {
    const UnderPromotionCase& c = GetParam();
    ResetEngine();
    RunLines(std::string("position startpos moves ") + c.line + "\n");
    const int before = EvalScore;
    const int side   = SideToMove;
    const std::string target(c.move + 2, 2), origin(c.move, 2);
    RunLines(std::string("position startpos moves ") + c.line + " " + c.move + "\n");
    EXPECT_EQ(Board[Sq(target)], c.code);
    EXPECT_EQ(Board[Sq(origin)], 0);
    EXPECT_EQ(SideToMove, side ^ SIDE_FLIP);
    EXPECT_EQ(EvalScore, -before - c.gain);
    for (int s = 0; s < BOARD_CELLS; ++s) {
        if (s & 8) {
            EXPECT_EQ(Board[s], StartState().board[static_cast<size_t>(s)]);
        }
    }
}

// d7xc8 takes a bishop (400) and loses 2 of bonus; c2xd1 takes a queen (1250) at no change of bonus.
INSTANTIATE_TEST_SUITE_P(
    Letters, UnderPromotion,
    testing::Values(UnderPromotionCase{"NoLetterIsAQueen", PROMOTION_LINE, "d7c8", 0x59, 398 + 1150},
                    UnderPromotionCase{"Queen", PROMOTION_LINE, "d7c8q", 0x59, 398 + 1150},
                    UnderPromotionCase{"Knight", PROMOTION_LINE, "d7c8n", 0x47, 398 + 250},
                    UnderPromotionCase{"Bishop", PROMOTION_LINE, "d7c8b", 0x48, 398 + 300},
                    UnderPromotionCase{"Rook", PROMOTION_LINE, "d7c8r", 0x4d, 398 + 550},
                    UnderPromotionCase{"UpperCaseIsAQueen", PROMOTION_LINE, "d7c8N", 0x59, 398 + 1150},
                    UnderPromotionCase{"KingLetterIsAQueen", PROMOTION_LINE, "d7c8k", 0x59, 398 + 1150},
                    UnderPromotionCase{"PawnLetterIsAQueen", PROMOTION_LINE, "d7c8p", 0x59, 398 + 1150},
                    UnderPromotionCase{"BlackRook", BLACK_PROMOTION_LINE, "c2d1r", 0x2d, 1250 + 550},
                    UnderPromotionCase{"BlackKnight", BLACK_PROMOTION_LINE, "c2d1n", 0x27, 1250 + 250},
                    UnderPromotionCase{"BlackQueen", BLACK_PROMOTION_LINE, "c2d1q", 0x39, 1250 + 1150}),
    [](const testing::TestParamInfo<UnderPromotionCase>& info) { return info.param.name; });

// The point of the mend: the game goes on with the knight's moves, not a queen's.
TEST(UnderPromotion, TheGameGoesOnWithThatPiece) {
    ResetEngine();
    RunLines(std::string("position startpos moves ") + PROMOTION_LINE + " d7c8n d8c7 c8e7\n");
    EXPECT_EQ(Board[Sq("e7")], 0x47);
    EXPECT_EQ(Board[Sq("c8")], 0);
    EXPECT_EQ(SideToMove, BLACK);
    // As a queen the same piece cannot make that move, which is then passed over.
    RunLines(std::string("position startpos moves ") + PROMOTION_LINE + " d7c8q d8c7 c8e7\n");
    EXPECT_EQ(Board[Sq("c8")], 0x59);
    EXPECT_EQ(SideToMove, WHITE);
}

// A letter changes nothing on a move that is no promotion, or on a word that is not played.
TEST(UnderPromotion, OnlyAPlayedPromotionTakesTheLetter) {
    ResetEngine();
    RunLines("position startpos moves e2e4n\n");
    EXPECT_EQ(Board[Sq("e4")], 0x42);
    EXPECT_EQ(EvalScore, -2);
    RunLines(std::string("position startpos moves ") + PROMOTION_LINE + "\n");
    const EngineState before = CaptureState();
    RunLines(std::string("position startpos moves ") + PROMOTION_LINE + " d7d8n\n");
    EXPECT_EQ(CaptureState(), before);
}

// A game of far more plies than a 512-node budget could replay move by move.
TEST(PositionCommand, LongGameIsReplayedWholeAfterATinyBudget) {
    std::mt19937 random(160);
    std::vector<std::string> game;
    ResetEngine();
    while (game.size() < 200) {
        std::vector<std::string> legal = LegalMoves(LastEpSquare, LastCastleFrom);
        ASSERT_FALSE(legal.empty()) << "the random game ended after " << game.size() << " plies";
        game.push_back(legal[random() % legal.size()]);
        MadeFromStart(game);
    }
    const EngineState expected = MadeFromStart(game);
    std::string line           = "position startpos moves";
    for (const std::string& move : game) line += " " + move;

    ResetEngine();
    EXPECT_EQ(RunLines("position startpos\ngo wtime 1\n"), "bestmove b1c3\n");
    ASSERT_EQ(NodeBudget, 512);
    RunLines(line + "\n");
    EXPECT_EQ(CaptureState(), expected);
    EXPECT_EQ(NodeBudget, 512) << "the replay must leave the budget as the go command set it";
}

}  // namespace
