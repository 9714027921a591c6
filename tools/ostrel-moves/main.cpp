// ostrel-moves: the engine's command loop, except that a quit line lists the legal moves of the
// position the loop holds instead of ending the program. A rules checker feeds it
// "position startpos moves ..." followed by "quit" and compares the list with another library's.
//
// Output, one line per quit line: the legal moves in walk order, a pawn's move to the last rank
// carrying "q"; or, when there is none, "mated" or "stalemated" as the search scores it.
#include <cstdio>
#include <string>

#include "board/board.h"
#include "frontend/command_loop.h"
#include "search/legality.h"
#include "search/search.h"

namespace {

std::string MoveText(const Move& move) {
    std::string text;
    for (const Square square : {move.origin, move.target}) {
        text += static_cast<char>('a' + FileOf(square));
        text += static_cast<char>('1' + RankOf(square));
    }
    if (IsPawn(move.mover) && (RankOf(move.target) == 0 || RankOf(move.target) == 7)) text += 'q';
    return text;
}

void PrintLegalMoves() {
    std::string line;
    WalkLegalMoves(LastEpSquare, LastCastleFrom, [&](const Move& move) {
        if (!line.empty()) line += ' ';
        line += MoveText(move);
        return false;
    });
    if (line.empty()) {
        // With no legal move the search scores the node as mate or stalemate.
        NodeCount        = 0;
        const int budget = NodeBudget;
        NodeBudget       = INITIAL_NODE_BUDGET;
        const int score  = Search(3, -SCORE_BOUND, SCORE_BOUND, 1, LastEpSquare, LastCastleFrom, LastCastleThrough,
                                  NO_SQUARE, NO_SQUARE);
        NodeBudget       = budget;
        line             = score == 1 - MATE_SCORE ? "mated" : score == 0 ? "stalemated" : "unscored";
    }
    std::puts(line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main() {
    for (;;) {
        RunCommandLoop();  // returns on a quit line or at the end of input
        if (std::feof(stdin) || std::ferror(stdin)) return 0;
        PrintLegalMoves();
    }
}
