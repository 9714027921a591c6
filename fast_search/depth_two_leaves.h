// SPDX-License-Identifier: MIT
// The depth-2 node's leaves scored one by one, from the move alone, as Search's leaf after a make
// would score it; for the plain walk and for the pieces the bulk count walks move by move.
#pragma once

#include <climits>
#include <cstdint>

#include "board/board.h"
#include "fast_search/attributes.h"
#include "fast_search/handed_state.h"
#include "fast_search/piece_walk.h"
#include "fast_search/square_sets.h"
#include "search/make.h"
#include "search/move.h"

namespace {

// A leaf by Search's own make and unmake, for the nodes that must refute castling or whose board
// may change: true if the move refutes the move before it, else `delta` is its evaluation delta.
// `own` follows the board.
OSTREL_OUT_OF_LINE bool MadeLeaf(Square origin, Square target, int step, PieceCode mover, PieceCode victim,
                                 Square epSquare, Square castleFrom, Square castleThrough, SquareSet& own,
                                 bool& enPassantUnmade, int& delta) {
    const Move move{origin, target, step, mover, victim};
    if (move.target == castleThrough || move.target == castleFrom || IsKing(move.victim)) return true;
    const PieceCode behind  = target == epSquare ? Board[epSquare ^ 16] : 0;
    const MoveEffect effect = MakeMove(move, epSquare);
    UnmakeMove(move, effect, epSquare);
    if (effect.enPassantCapture && Board[epSquare ^ 16] != behind) SetsDescribeBoard = false;
    SquareSet unused = 0;
    if (effect.enPassantCapture) enPassantUnmade = true;
    if (enPassantUnmade) {
        // From here on the board may differ from the one the node started on.
        if (effect.enPassantCapture) Resync(epSquare ^ 16, SideToMove, own, unused);
        Resync(move.origin, SideToMove, own, unused);
    }
    delta = effect.delta;
    return false;
}

// A depth-2 node while its leaves are walked one by one. Away from the root the node keeps the best
// leaf score in place of alpha and the legal flag: some move was legal when it reaches LEGAL_THRESHOLD.
struct Leaves {
    std::int64_t left;  // leaves that keep NodeCount within the budget
    int eval;
    int alpha;
    int beta;
    int best;    // the best leaf score (at the root: of a legal leaf)
    int result;  // what the node returns once a leaf stops it
    Square epSquare;
    Square castleFrom;
    Square castleThrough;
    SquareSet own;  // follows the board
    // Castling squares to refute, or a board where the unmake of an en-passant capture would
    // change a cell: then each leaf takes the long way.
    bool makesEachLeaf;
    bool enPassantUnmade;
};

// The leaf of `move`, whose make has the evaluation delta `delta`: count it and take its score.
// True when it stops the node.
template <bool Root>
OSTREL_ALWAYS_INLINE inline bool ScoreLeaf(Leaves& node, const Move& move, int delta) {
    const int value = node.eval + delta;
    if (--node.left < 0) {
        node.result = KING_CAPTURE_SCORE;
        return true;
    }
    if constexpr (Root) {
        if (value >= LEGAL_THRESHOLD && value > node.best) node.best = value;
        if (value > node.alpha) {
            BestFrom = move.origin;
            BestTo   = move.target;
            if (value >= node.beta) {
                node.result = node.beta;
                return true;
            }
            node.alpha = value;
        }
        return false;
    }
    if (value >= node.beta) {
        node.result = node.beta;
        return true;
    }
    if (value > node.best) node.best = value;
    return false;
}

// The leaf of `move` by a mover of ValueCode `Value` (ANY_VALUE: read from the mover) whose
// origin's bonus is `originBonus`, its delta computed from the move alone. Only an en-passant
// capture writes to the board, as its unmake does. True when it stops the node.
template <bool Root, int Value>
OSTREL_ALWAYS_INLINE inline bool WalkedLeaf(Leaves& node, const Move& move, int originBonus) {
    const int code = CodeOf<Value>(move.mover);
    if (node.makesEachLeaf) {
        int delta = 0;
        if (MadeLeaf(move.origin, move.target, move.step, move.mover, move.victim, node.epSquare, node.castleFrom,
                     node.castleThrough, node.own, node.enPassantUnmade, delta)) {
            node.result = KING_CAPTURE_SCORE;
            return true;
        }
        return ScoreLeaf<Root>(node, move, delta);
    }
    const Square target = move.target;
    int delta           = 0;
    if (move.victim) {
        if (IsKing(move.victim)) {
            node.result = KING_CAPTURE_SCORE;
            return true;
        }
        delta = (move.victim & VALUE_MASK) * MATERIAL_UNIT;
    }
    if (code <= BONUS_PIECE_LIMIT) delta += Board[target + BONUS_OFFSET] - originBonus;
    if ((code & TYPE_MASK) == PAWN_TYPE) {
        if ((move.step + target + 1) & 0x80) delta += PROMOTION_GAIN;
        if (target == node.epSquare) {
            delta += EN_PASSANT_GAIN;
            // A make and unmake leave a pawn of the other side behind the en-passant square.
            // On a board a game reaches, that is the pawn that stood there; on any other board
            // the node makes and unmakes its moves from here on, to leave what Search leaves.
            const Square behind = node.epSquare ^ 16;
            if (Board[behind] != (move.mover ^ SIDE_FLIP) || behind == move.origin) {
                Board[behind]    = move.mover ^ SIDE_FLIP;
                SquareSet unused = 0;
                Resync(behind, SideToMove, node.own, unused);
                node.makesEachLeaf = node.enPassantUnmade = true;
                SetsDescribeBoard                         = false;
            }
        }
    }
    return ScoreLeaf<Root>(node, move, delta);
}

// The visitor the walks take, scoring each leaf of `node`.
template <bool Root>
OSTREL_ALWAYS_INLINE inline auto LeafVisitor(Leaves& node) {
    return [&node](const Move& move, auto value, int originBonus)
               OSTREL_ALWAYS_INLINE { return WalkedLeaf<Root, decltype(value)::value>(node, move, originBonus); };
}

}  // namespace
