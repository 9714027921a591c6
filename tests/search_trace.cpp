// search-trace: runs many searches on random game positions and random boards with random budgets
// and windows, and prints every observable number of each: NodeCount, the result, the best move,
// the reply, and the board, side, evaluation and Last squares afterwards. Built twice, once as the
// fast program is and once with OSTREL_LEAN (the plain search alone); the two must print the same.
#include <cstdint>
#include <cstdio>
#include <string>

#include "board/board.h"
#include "frontend/command_loop.h"
#include "frontend/position.h"
#include "search/legality.h"
#include "search/root.h"
#include "search/search.h"
#include "search/trace_checks.h"
#include "search/walk.h"

namespace {

std::uint64_t RandomState;

// xorshift64*: the same numbers on every machine and in both builds.
std::uint64_t Next() {
    RandomState ^= RandomState >> 12;
    RandomState ^= RandomState << 25;
    RandomState ^= RandomState >> 27;
    return RandomState * 2685821657736338717ULL;
}
int Below(int n) {
    return static_cast<int>(Next() % static_cast<std::uint64_t>(n));
}

void AppendMove(std::string& line, Square origin, Square target) {
    const char word[] = {' ',
                         static_cast<char>('a' + FileOf(origin)),
                         static_cast<char>('1' + RankOf(origin)),
                         static_cast<char>('a' + FileOf(target)),
                         static_cast<char>('1' + RankOf(target)),
                         '\0'};
    line.append(word);
}

std::uint64_t BoardHash() {
    std::uint64_t hash = 1469598103934665603ULL;
    for (int cell : Board) hash = (hash ^ static_cast<std::uint32_t>(cell)) * 1099511628211ULL;
    return hash;
}

void PrintState(const char* what, long long result) {
    std::printf("%s nodes=%lld result=%lld best=%d-%d side=%d eval=%d last=%d,%d,%d board=%016llx\n", what,
                static_cast<long long>(NodeCount), result, BestFrom, BestTo, SideToMove, EvalScore, LastEpSquare,
                LastCastleFrom, LastCastleThrough, static_cast<unsigned long long>(BoardHash()));
}

// A game of random moves from the start position, replayed by the position command. Mostly legal
// moves, sometimes any produced move (so that kings can be left en prise), now and then a word
// the engine does not produce.
void RandomGame() {
    std::string line = "position startpos moves";
    NodeCount        = 0;
    LoadLine(line.c_str());
    NextWord();
    PositionCommand();
    const int plies = Below(90);
    for (int ply = 0; ply < plies; ++ply) {
        int count        = 0;
        const bool any   = Below(10) == 0;
        const auto tally = [&](const Move&) {
            ++count;
            return false;
        };
        if (any) {
            WalkMoves(LastEpSquare, LastCastleFrom, tally);
        } else {
            WalkLegalMoves(LastEpSquare, LastCastleFrom, tally);
        }
        if (count == 0) break;
        int pick = Below(count);
        Move chosen{};
        const auto choose = [&](const Move& move) {
            if (pick-- > 0) return false;
            chosen = move;
            return true;
        };
        if (any) {
            WalkMoves(LastEpSquare, LastCastleFrom, choose);
        } else {
            WalkLegalMoves(LastEpSquare, LastCastleFrom, choose);
        }
        AppendMove(line, chosen.origin, chosen.target);
        if (Below(40) == 0) AppendMove(line, Below(128) & 0x77, Below(128) & 0x77);
        NodeCount = 0;
        LoadLine(line.c_str());
        NextWord();
        PositionCommand();
    }
}

// A board no game reaches: random pieces, some with codes no piece has, and random Last squares.
void RandomBoard() {
    ResetToStart();
    static const int CODES[] = {0x42, 0x22, 0xc2, 0xa2, 0x44, 0x24, 0x47, 0x27, 0x48, 0x28, 0x4d, 0x2d, 0xcd,
                                0xad, 0x59, 0x39, 0x43, 0x26, 0x4a, 0x2f, 0x62, 0x6d, 0xc7, 0x50, 0x4c};
    const int density        = 2 + Below(6);
    for (Square square = 0; square < BOARD_CELLS; ++square) {
        if (!IsOnBoard(square)) continue;
        Board[square] = Below(density) == 0 ? CODES[Below(sizeof CODES / sizeof CODES[0])] : 0;
    }
    const auto anySquare = [] { return Below(3) == 0 ? NO_SQUARE : (Below(128) & 0x77); };
    LastEpSquare         = anySquare();
    LastCastleFrom       = anySquare();
    LastCastleThrough    = Below(2) ? LastCastleFrom : anySquare();
    SideToMove           = Below(2) ? WHITE : BLACK;
    EvalScore            = Below(2001) - 1000;
}

}  // namespace

// Reads the seed and the number of rounds from standard input.
int main() {
    unsigned long long seed = 1;
    int rounds              = 200;
    if (std::scanf("%llu %d", &seed, &rounds) < 1) return 1;
    RandomState = seed * 2 + 1;
    for (int round = 0; round < rounds; ++round) {
        if (Below(5) == 0) {
            RandomBoard();
        } else {
            RandomGame();
        }
        PrintState("position", 0);
        // The position itself, so that a difference can be set up again by hand.
        for (Square square = 0; square < BOARD_CELLS; ++square) {
            if (IsOnBoard(square)) std::printf("%02x%c", Board[square] & 0xff, FileOf(square) == 7 ? '\n' : ' ');
        }
        for (int search = 0; search < 4; ++search) {
            NodeCount  = Below(3) == 0 ? Below(1000) : 0;
            NodeBudget = Below(8) == 0 ? Below(50) - 10 : Below(60000);
            std::printf("budget=%d from=%lld\n", NodeBudget, static_cast<long long>(NodeCount));
            if (Below(3) == 0) {
                const Reply reply = RootSearch();
                PrintState("root", reply.found ? reply.from * 1000 + reply.to : -1);
                continue;
            }
            const int depth = 1 + Below(5);
            const int alpha = Below(19998) - 9999;
            const int beta  = alpha + 1 + Below(9999 - alpha);
            const int ply   = Below(4);
            const int result =
                Search(depth, alpha, beta, ply, LastEpSquare, LastCastleFrom, LastCastleThrough, NO_SQUARE, NO_SQUARE);
            std::printf("search depth=%d window=%d,%d ply=%d\n", depth, alpha, beta, ply);
            PrintState("  ", result);
        }
    }
    std::printf("deep moves: en passant %ld, castling %ld, promotion %ld\n", DeepMoves.enPassants, DeepMoves.castles,
                DeepMoves.promotions);
    return 0;
}
