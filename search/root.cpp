// SPDX-License-Identifier: MIT
#include "search/root.h"

#include "board/board.h"
#include "search/legality.h"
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

Reply FallbackReply() {
    Reply reply{BestFrom, BestTo, false};
    const auto name = [&](const Move& move) {
        reply = Reply{move.origin, move.target, false};
        return true;
    };
    WalkMoves(LastEpSquare, LastCastleFrom, name);
    WalkLegalMoves(LastEpSquare, LastCastleFrom, name);
    return reply;
}
