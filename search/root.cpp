// SPDX-License-Identifier: MIT
#include "search/root.h"

#include "board/board.h"
#include "search/legality.h"
#include "search/make.h"
#include "search/search.h"

Reply RootSearch() {
    Reply reply{0, 0, false};
    for (int depth = 2; NodeCount < NodeBudget && depth <= MAX_ROOT_DEPTH; ++depth) {
        const int result = Search(depth, -SCORE_BOUND, SCORE_BOUND, 0, LastEpSquare, LastCastleFrom, LastCastleThrough,
                                  NO_SQUARE, NO_SQUARE);
        if (result != KING_CAPTURE_SCORE) reply = Reply{BestFrom, BestTo, true};
    }
    return reply;
}

// A budget that lets only the first iteration finish cannot tell a legal move from one that leaves
// the king attacked, since that iteration looks at no reply; clients end the game on such a move.
// So an illegal reply gives way to the legal move the first iteration would score best: the
// evaluation right after it (the mover's view is minus the opponent's), the first among equals.
// A move the root's own king-capture test stops at is never a candidate. The same rule names the
// move when no iteration finished.
Reply LegalReply(Reply searched) {
    bool searchedIsLegal = false;
    bool anyLegal        = false;
    int bestScore        = 0;
    Reply best{0, 0, false};
    WalkLegalMoves(LastEpSquare, LastCastleFrom, [&](const Move& move) {
        if (TakesKing(move, LastCastleFrom, LastCastleThrough)) return false;
        if (searched.found && move.origin == searched.from && move.target == searched.to) {
            searchedIsLegal = true;
            return true;
        }
        const MoveEffect effect = MakeMove(move, LastEpSquare);
        const int score         = -EvalScore;
        UnmakeMove(move, effect, LastEpSquare);
        if (!anyLegal || score > bestScore) {
            best      = Reply{move.origin, move.target, searched.found};
            bestScore = score;
            anyLegal  = true;
        }
        return false;
    });
    if (searchedIsLegal || (searched.found && !anyLegal)) return searched;
    if (anyLegal) return best;
    // Mate, stalemate or no piece at all, and no iteration finished.
    Reply first{BestFrom, BestTo, false};
    WalkMoves(LastEpSquare, LastCastleFrom, [&](const Move& move) {
        first = Reply{move.origin, move.target, false};
        return true;
    });
    return first;
}
