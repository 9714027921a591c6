// The board model: the start position's 128 cells and the on-board test.
#include "board/board.h"

#include <gtest/gtest.h>

#include "support/engine_state.h"

namespace {

// Rank 8 first, as a board is drawn.
constexpr int START_PIECES[8][8] = {
    {0xad, 0xa7, 0xa8, 0xb9, 0xa4, 0xa8, 0xa7, 0xad},
    {0xa2, 0xa2, 0xa2, 0xa2, 0xa2, 0xa2, 0xa2, 0xa2},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0xc2, 0xc2, 0xc2, 0xc2, 0xc2, 0xc2, 0xc2, 0xc2},
    {0xcd, 0xc7, 0xc8, 0xd9, 0xc4, 0xc8, 0xc7, 0xcd},
};

// Each square's bonus is its distance from the nearer side edge plus that from the nearer of ranks
// 1 and 8, so a1 has 0 and e4 has 3 + 3 = 6.
constexpr int START_BONUSES[8][8] = {
    {0, 1, 2, 3, 3, 2, 1, 0}, {1, 2, 3, 4, 4, 3, 2, 1}, {2, 3, 4, 5, 5, 4, 3, 2}, {3, 4, 5, 6, 6, 5, 4, 3},
    {3, 4, 5, 6, 6, 5, 4, 3}, {2, 3, 4, 5, 5, 4, 3, 2}, {1, 2, 3, 4, 4, 3, 2, 1}, {0, 1, 2, 3, 3, 2, 1, 0},
};

// Both tables start at rank 8, hence row 7 - rank. A square's bonus lies 8 cells to its right, so
// the two checks together cover all 128 cells.
void ExpectStartPosition() {
    for (int rank = 0; rank < 8; ++rank) {
        for (int file = 0; file < 8; ++file) {
            const Square square = rank * 16 + file;
            EXPECT_EQ(Board[square], START_PIECES[7 - rank][file]) << SquareText(square);
            EXPECT_EQ(Board[square + 8], START_BONUSES[7 - rank][file]) << "bonus of " << SquareText(square);
        }
    }
    EXPECT_EQ(SideToMove, WHITE);
    EXPECT_EQ(EvalScore, 0);
    EXPECT_EQ(LastEpSquare, NO_SQUARE);
    EXPECT_EQ(LastCastleFrom, NO_SQUARE);
    EXPECT_EQ(LastCastleThrough, NO_SQUARE);
}

TEST(StartPosition, ResetWritesEveryCellFromTheTwoTables) {
    // No table holds -1, so a cell the reset skipped would show.
    for (int& cell : Board) cell = -1;
    SideToMove = EvalScore = LastEpSquare = LastCastleFrom = LastCastleThrough = 0;
    ResetToStart();
    ExpectStartPosition();
}

// A game that castled, took en passant and left the evaluation far from 0 must not leak into the
// next reset; nor must bonus cells scribbled on by anything.
TEST(StartPosition, ResetForgetsThePreviousGame) {
    ResetEngine();
    RunLines("position startpos moves e2e4 g8f6 e4e5 d7d5 e5d6 e7d6 g1f3 f8e7 f1c4 e8g8\n");
    // The king left e8 as 0xa4 and stands on g8 without its 0x80 bit. These three assertions prove
    // that the game left something to forget.
    ASSERT_EQ(Board[Sq("g8")], 0x24);
    ASSERT_EQ(LastCastleFrom, Sq("e8"));
    ASSERT_NE(EvalScore, 0);
    Board[Sq("e4") + 8] = 99;
    ResetToStart();
    ExpectStartPosition();
}

TEST(StartPosition, ResetLeavesTheCountersAndBestMoveAlone) {
    // A reset touches the position alone, so a caller that wants a fresh node count must clear
    // NodeCount itself.
    NodeCount  = 77;
    NodeBudget = 1234;
    BestFrom   = 5;
    BestTo     = 6;
    ResetToStart();
    EXPECT_EQ(NodeCount, 77);
    EXPECT_EQ(NodeBudget, 1234);
    EXPECT_EQ(BestFrom, 5);
    EXPECT_EQ(BestTo, 6);
}

TEST(OnBoard, EdgeValuesOfTheWalksTargetRange) {
    // The ends are a knight's longest step, 33 cells, off a corner: 0 - 33 = -33 and 119 + 33 =
    // 152. Between them, 8, 15 and 120 are bonus cells and 128 is the first number past the array.
    for (const int v : {-33, -1, 8, 15, 120, 128, 152, NO_SQUARE}) EXPECT_FALSE(IsOnBoard(v)) << v;
    for (const int v : {0, 7, 16, 112, 119}) EXPECT_TRUE(IsOnBoard(v)) << v;
}

}  // namespace
