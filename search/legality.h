// SPDX-License-Identifier: MIT
// Legal moves: produced moves that the opponent's reply walk cannot refute.
#pragma once

#include "board/board.h"
#include "search/make.h"
#include "search/walk.h"

// Does `move` capture the king or reach a square that a castling king just left or crossed? Such a
// move is no move of its own: it shows that the move before it was not legal.
inline bool TakesKing(const Move& move, Square castleFrom, Square castleThrough) {
    return move.target == castleThrough || move.target == castleFrom || IsKing(move.victim);
}

// After a move has been made: can the side now to move capture the king or reach the squares
// that a castling king left or crossed? This is the test a child node makes, without its window.
inline bool IsRefuted(const MoveEffect& effect) {
    return WalkMoves(effect.newEpSquare, effect.kingOrigin,
                     [&](const Move& reply) { return TakesKing(reply, effect.kingOrigin, effect.crossedSquare); });
}

// Hands every legal move of the side to move to `visit`, in walk order, with the board as it is
// before the move; `visit` returns true to stop. Counts no nodes.
template <class Visit>
inline void WalkLegalMoves(Square epSquare, Square castleFrom, Visit&& visit) {
    WalkMoves(epSquare, castleFrom, [&](const Move& move) {
        const MoveEffect effect = MakeMove(move, epSquare);
        const bool refuted      = IsRefuted(effect);
        UnmakeMove(move, effect, epSquare);
        return !refuted && visit(move);
    });
}
