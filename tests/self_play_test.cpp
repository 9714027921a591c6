// A whole game against itself through the protocol, as a GUI would drive it: each reply is appended
// to the move list and the game is sent again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/engine_state.h"

namespace {

// "bestmove", a space, two squares and at most a "q", then the newline.
bool IsWellFormed(const std::string& reply) {
    const auto file      = [&](size_t i) { return reply[i] >= 'a' && reply[i] <= 'h'; };
    const auto rank      = [&](size_t i) { return reply[i] >= '1' && reply[i] <= '8'; };
    const bool promotion = reply.size() == 15 && reply[13] == 'q';
    return (reply.size() == 14 || promotion) && reply.rfind("bestmove ", 0) == 0 && file(9) && rank(10) && file(11) &&
           rank(12) && reply.back() == '\n';
}

TEST(SelfPlay, HundredFortyPliesWithSmallClocks) {
    ResetEngine();
    std::string moves, transcript, replies;
    for (int ply = 0; ply < 140; ++ply) {
        const std::string position = "position startpos moves" + moves + "\n";
        // Clocks of a few milliseconds that change from move to move, so that the game does not
        // settle into a repetition early; the increments change nothing.
        const std::string go = "go wtime " + std::to_string(1 + ply * 7 % 11) + " btime " +
                               std::to_string(1 + ply * 5 % 9) + (ply % 4 ? "" : " winc 10 binc 10") + "\n";
        const std::string reply = RunLines(position + go);
        // The position command played every earlier reply: the side to move alternates.
        ASSERT_EQ(SideToMove, ply % 2 ? BLACK : WHITE) << "ply " << ply << ":" << moves;
        ASSERT_TRUE(IsWellFormed(reply)) << "ply " << ply << ": " << reply;
        const std::string move               = reply.substr(9, reply.size() - 10);
        const std::vector<std::string> legal = LegalMoves(LastEpSquare, LastCastleFrom);
        ASSERT_NE(std::find(legal.begin(), legal.end(), move.substr(0, 4)), legal.end())
            << "ply " << ply << ": " << move << " is not a legal move after" << moves;
        const bool pawnToLastRank = IsPawn(Board[Sq(move.substr(0, 2))]) && (move[3] == '1' || move[3] == '8');
        EXPECT_EQ(move.size() == 5, pawnToLastRank) << "ply " << ply << ": " << move;
        moves += " " + move;
        transcript += position + go;
        replies += reply;
    }
    RunLines("position startpos moves" + moves + "\n");
    EXPECT_EQ(SideToMove, WHITE);

    // The built program, fed the whole conversation at once, answers it move for move.
    const ProcessResult run = RunProgram(OSTREL_PATH, "uci\nisready\nucinewgame\n" + transcript + "quit\n");
    EXPECT_EQ(run.out, "id name Ostrel\nid author Vandrik\nuciok\nreadyok\n" + replies);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

}  // namespace
