// SPDX-License-Identifier: MIT
#include "search/search.h"

#include "board/board.h"
#include "search/make.h"
#include "search/trace_checks.h"
#include "search/walk.h"

namespace {

int ProbeNesting = 0;

}  // namespace

// Asks whether the side to move's king could be captured, by letting the opponent move from here.
// A probe can start probes of its own, and where neither side can move they would never end; past
// MAX_PROBE_NESTING the answer is "not attacked". In a game a probe chain never gets that deep: it
// needs one side with no move at all while the other moves on, and the answer of a nested probe
// never decides what the outer one returns, only how many nodes it counts.
bool KingIsAttacked() {
    if (ProbeNesting >= MAX_PROBE_NESTING) return false;
    ++ProbeNesting;
    SideToMove ^= SIDE_FLIP;
    const int probe = Search(3, -SCORE_BOUND, SCORE_BOUND, 1, NO_SQUARE, NO_SQUARE, NO_SQUARE, NO_SQUARE, NO_SQUARE);
    SideToMove ^= SIDE_FLIP;
    --ProbeNesting;
    return probe == KING_CAPTURE_SCORE;
}

// Scores the position for the side to move, `depth` - 1 plies deep. A move that can capture the king
// or reach the squares a castling king left or crossed refutes the move before it, one ply late.
// With execFrom/execTo naming a produced move, that move is made and left on the board.
// Returns KING_CAPTURE_SCORE for a refutation, a spent budget or a played move; the mated side
// scores ply - MATE_SCORE and a stalemated one 0.
int Search(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough,
           Square execFrom, Square execTo) {
#ifndef OSTREL_LEAN
    // All but leaves and execute mode go to the fast search.
    if (depth >= 2 && execFrom == NO_SQUARE)
        return FastSearch(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough);
#endif
    ++NodeCount;
    if (depth == 1) return EvalScore;

    bool legal         = false;
    int result         = 0;
    const bool stopped = WalkMoves(epSquare, castleFrom, [&](const Move& move) {
        if (move.target == castleThrough || move.target == castleFrom || IsKing(move.victim)) {
            result = KING_CAPTURE_SCORE;
            return true;
        }
        const MoveEffect effect = MakeMove(move, epSquare);
        if constexpr (TRACE_CHECKS) {
            if (depth >= 3) NoteDeepMove(move, effect);
        }
        if (move.target == execTo && move.origin == execFrom) {
            LastEpSquare      = effect.newEpSquare;
            LastCastleFrom    = effect.kingOrigin;
            LastCastleThrough = effect.crossedSquare;
            result            = KING_CAPTURE_SCORE;
            return true;
        }
        const int score = -Search(depth - 1, -beta, -alpha, ply + 1, effect.newEpSquare, effect.kingOrigin,
                                  effect.crossedSquare, NO_SQUARE, NO_SQUARE);
        UnmakeMove(move, effect, epSquare);
        if (score >= LEGAL_THRESHOLD) legal = true;
        if (NodeCount > NodeBudget) {
            result = KING_CAPTURE_SCORE;
            return true;
        }
        if (score > alpha) {
            if (ply == 0) {
                BestFrom = move.origin;
                BestTo   = move.target;
            }
            if (score >= beta) {
                result = beta;
                return true;
            }
            alpha = score;
        }
        return false;
    });
    if (stopped) return result;
    if (legal) return alpha;
    return KingIsAttacked() ? ply - MATE_SCORE : 0;
}
