// See search_case.h: the same code runs a case on the fast search and on the plain one.
#include "search_case.h"

#include <cstring>

#include "board/board.h"
#include "frontend/position.h"
#include "frontend/word_cursor.h"
#include "search/root.h"
#include "search/search.h"

#ifdef OSTREL_LEAN
#define RUN_CASE RunPlainCase
#else
#define RUN_CASE RunFastCase
#endif

// Default visibility keeps this entry point exported even from a library built with hidden
// symbols.
extern "C" [[gnu::visibility("default")]] SearchOutcome RUN_CASE(const SearchCase& search) {
    std::memset(Board, 0, sizeof Board);
    SideToMove = EvalScore = BestFrom = BestTo = 0;
    NodeCount                                  = 0;
    NodeBudget                                 = INITIAL_NODE_BUDGET;
    LoadLine(search.positionLine);
    // Takes "position" itself; PositionCommand then passes over "startpos" and "moves" before
    // replaying the rest.
    NextWord();
    PositionCommand();
    // Set only after the replay, which runs Search for each move and ends by restoring the
    // NodeBudget it found.
    NodeCount  = search.startCount;
    NodeBudget = search.budget;
    SearchOutcome outcome{};
    if (search.root) {
        const Reply reply = RootSearch();
        // Squares are rank * 16 + file, so e2e4 gives 20 * 128 + 52 = 2612; no move on the board
        // encodes to -1.
        outcome.result    = reply.found ? reply.from * 128 + reply.to : -1;
    } else {
        outcome.result = Search(search.depth, search.alpha, search.beta, search.ply, LastEpSquare, LastCastleFrom,
                                LastCastleThrough, NO_SQUARE, NO_SQUARE);
    }
    outcome.nodes             = NodeCount;
    outcome.bestFrom          = BestFrom;
    outcome.bestTo            = BestTo;
    outcome.side              = SideToMove;
    outcome.eval              = EvalScore;
    outcome.lastEp            = LastEpSquare;
    outcome.lastCastleFrom    = LastCastleFrom;
    outcome.lastCastleThrough = LastCastleThrough;
    // The byte count is Board's, so outcome.board must be at least as large.
    std::memcpy(outcome.board, Board, sizeof Board);
    return outcome;
}
