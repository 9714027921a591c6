// Differential fuzz target of the fast search: the fuzzer's bytes choose a game, a search of its
// last position (a budget, a depth, a window, a ply, the count it starts from, or the whole root
// search), and the fast search and the plain one must leave the same numbers: the result (or the
// reply), NodeCount, the best move, the side, the evaluation, the Last squares and every board cell.
//
// The target is built once per processor path (fuzz_fast_search_portable, _popcount, _bmi2: the
// fast search forced onto it); the plain search comes from a library of its own (search_case.h).
//
// Input: six bytes of header, then one byte per move of the game, each an index among the legal
// moves of its position in walk order (a promotion counted four times: to a queen, rook, bishop
// and knight), the game ending where the bytes or the legal moves do, or at MAX_PLIES.
//   0: bit 0 the root search; bits 1-3 the depth (2 to 6); bits 4-5 the window; bits 6-7 the ply
//   1, 2: the budget: below 32768 small (0 to 4,199, across the bulk count's margin of 2,048
//         leaves), else up to 100,000
//   3, 4: the window's place and width
//   5: the count the search starts from (0, or up to 1,016)
//
// Run (tools/check does so for a minute on each path):
//   cmake --workflow --preset fuzz
//   build/fuzz/fuzz_fast_search_bmi2 -max_len=200 build/fuzz/fast-search fuzz/fast-search-corpus
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "fast_search/fast_search.h"
#include "frontend/position.h"
#include "search/legality.h"
#include "search/search.h"
#include "search_case.h"

namespace {

constexpr int MAX_PLIES  = 160;
constexpr int HEADER     = 6;
constexpr int MAX_BUDGET = 100000;

[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string SquareText(Square square) {
    return {static_cast<char>('a' + FileOf(square)), static_cast<char>('1' + RankOf(square))};
}

// Plays the game the bytes choose on this process's board, move by move by the position command's
// own replay, and returns its position line.
std::string ChooseGame(const std::uint8_t* moves, std::size_t count) {
    std::memset(Board, 0, sizeof Board);
    ResetToStart();
    NodeCount        = 0;
    NodeBudget       = INT_MAX;
    std::string line = "position startpos moves";
    std::vector<std::string> legal;
    for (std::size_t ply = 0; ply < count && ply < MAX_PLIES; ++ply) {
        legal.clear();
        WalkLegalMoves(LastEpSquare, LastCastleFrom, [&](const Move& move) {
            if (TakesKing(move, LastCastleFrom, LastCastleThrough)) return false;
            const std::string word = SquareText(move.origin) + SquareText(move.target);
            if (IsPawn(move.mover) && (RankOf(move.target) == 0 || RankOf(move.target) == 7)) {
                for (const char* piece : {"q", "r", "b", "n"}) legal.push_back(word + piece);
            } else {
                legal.push_back(word);
            }
            return false;
        });
        if (legal.empty()) break;
        const std::string& word = legal[moves[ply] % legal.size()];
        line += " " + word;
        PlayMoveWord(word.c_str());
    }
    return line;
}

// The window the header asks for, around the position's evaluation (`eval`) for three of its four
// kinds, as the search's callers and its own children pass them: -9999 <= alpha < beta <= 9999.
void PickWindow(int kind, int place, int width, int eval, int& alpha, int& beta) {
    const auto clamp = [](int value, int low, int high) { return value < low ? low : value > high ? high : value; };
    switch (kind) {
        case 0:
            alpha = -SCORE_BOUND;
            beta  = SCORE_BOUND;
            break;
        case 1:  // near the score, where leaves fall on both sides
            alpha = clamp(eval + (place - 128) * 3, -SCORE_BOUND, SCORE_BOUND - 1);
            beta  = clamp(alpha + 1 + width * 2, alpha + 1, SCORE_BOUND);
            break;
        case 2:  // a null window near the score
            alpha = clamp(eval + place - 128, -SCORE_BOUND, SCORE_BOUND - 1);
            beta  = alpha + 1;
            break;
        default:  // any window
            alpha = (place * 256 + width) % (2 * SCORE_BOUND) - SCORE_BOUND;
            beta  = clamp(alpha + 1 + width * 40, alpha + 1, SCORE_BOUND);
            break;
    }
}

std::string Describe(const SearchCase& search, const SearchOutcome& fast, const SearchOutcome& plain) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s\n%s budget=%d from=%lld depth=%d window=%d,%d ply=%d\n"
                  " fast:  nodes=%lld result=%d best=%d-%d side=%d eval=%d last=%d,%d,%d\n"
                  " plain: nodes=%lld result=%d best=%d-%d side=%d eval=%d last=%d,%d,%d",
                  search.positionLine, search.root ? "root" : "search", search.budget,
                  static_cast<long long>(search.startCount), search.depth, search.alpha, search.beta, search.ply,
                  static_cast<long long>(fast.nodes), fast.result, fast.bestFrom, fast.bestTo, fast.side, fast.eval,
                  fast.lastEp, fast.lastCastleFrom, fast.lastCastleThrough, static_cast<long long>(plain.nodes),
                  plain.result, plain.bestFrom, plain.bestTo, plain.side, plain.eval, plain.lastEp,
                  plain.lastCastleFrom, plain.lastCastleThrough);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool runs = [] {
        if (!FastSearchPath().runs)
            std::printf("this processor cannot run the %s path: nothing fuzzed\n", FastSearchPath().name);
        return FastSearchPath().runs;
    }();
    if (!runs || size < HEADER) return 0;
    const std::string line = ChooseGame(data + HEADER, size - HEADER);
    const int eval         = EvalScore;
    const int budgetBytes  = data[1] | data[2] << 8;
    SearchCase search{line.c_str(), (data[0] & 1) != 0, 0, 0, 2 + (data[0] >> 1 & 7) % 5, 0, 0, data[0] >> 6};
    search.budget     = budgetBytes < 32768 ? budgetBytes % 4200
                                            : static_cast<int>(std::int64_t{budgetBytes - 32768} * MAX_BUDGET / 32767);
    search.startCount = data[5] < 128 ? 0 : (data[5] - 128) * 8;
    PickWindow(data[0] >> 4 & 3, data[3], data[4], eval, search.alpha, search.beta);
    const SearchOutcome fast  = RunFastCase(search);
    const SearchOutcome plain = RunPlainCase(search);
    if (fast.nodes != plain.nodes || fast.result != plain.result || fast.bestFrom != plain.bestFrom ||
        fast.bestTo != plain.bestTo || fast.side != plain.side || fast.eval != plain.eval ||
        fast.lastEp != plain.lastEp || fast.lastCastleFrom != plain.lastCastleFrom ||
        fast.lastCastleThrough != plain.lastCastleThrough) {
        Finding("the fast search differs from the plain one\n" + Describe(search, fast, plain));
    }
    if (std::memcmp(fast.board, plain.board, sizeof fast.board) != 0) {
        Finding("the boards differ after the search\n" + Describe(search, fast, plain));
    }
    return 0;
}
