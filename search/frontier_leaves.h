// SPDX-License-Identifier: MIT
// The leaves of depth-2 nodes in the fast search, scored one by one.
//
// What: a depth-2 node's state while it walks moves (leaves left before the budget, the best score,
// the result once a leaf stops it) and the scoring of one leaf from its move alone, as Search's
// leaf after a make would score it. Why: the node's plain walk (frontier.h) and the pieces the bulk
// count walks move by move (bulk_count.h) score their leaves alike, from two functions compiled
// apart so that each keeps its own registers.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "search/make.h"
#include "search/move.h"
#include "search/piece_kinds.h"
#include "search/piece_walk.h"
#include "search/search.h"
#include "search/square_sets.h"
#include "search/trace_checks.h"

namespace {

// True while every piece on the board has exactly one colour bit, so that the two sets tell every
// square's state (own, other side's, empty), and the pawn sets handed down hold what the board
// holds. Set by FastSearch from the board it is given. No move changes the first: a move only
// writes codes of a mover's own colour or the other one. Only an en-passant unmake on a board no
// game reaches can break the second, by writing a pawn where none stood: then it is cleared.
bool SetsDescribeBoard = false;

// True while every piece on the board has the ValueCode of one of the six pieces, so that any
// capture gains at least a pawn less the largest bonus step (CAPTURE_FLOOR). Set by FastSearch from
// the board it is given; no move makes another code (a pawn promotes to a queen, the unmake of an
// en-passant capture writes a pawn).
bool GameCodesOnly          = false;
constexpr int CAPTURE_FLOOR = PAWN_VALUE * MATERIAL_UNIT - 6;

// The trace build's check of the sets a node was handed (trace_checks.h); the pawn sets only
// while they are in use.
inline void CheckSets(SquareSet own, SquareSet other, SquareSet pawns, SquareSet unmoved, const char* where) {
    CheckSideSet(own, SideToMove, where);
    CheckSideSet(other, SideToMove ^ SIDE_FLIP, where);
    if (!SetsDescribeBoard) return;
    CheckSquareSet(
        pawns, [](PieceCode cell) { return (cell & VALUE_MASK) == PAWN_VALUE; }, where);
    CheckSquareSet(
        unmoved, [](PieceCode cell) { return (cell & VALUE_MASK) == PAWN_VALUE && (cell & UNMOVED); }, where);
    // The kinds hold the side to move's pieces at every depth (piece_kinds.h).
    for (int bit = 0; bit < 64; ++bit) {
        const PieceCode cell = Board[SquareOfBit(bit)];
        if ((own >> bit & 1) && KINDS.of[bit] != KindOf(cell)) {
            std::printf("stale piece kind (%s) on bit %d: carried %d, board %d\n", where, bit, KINDS.of[bit],
                        KindOf(cell));
            std::fflush(stdout);
            std::_Exit(STALE_SET_STATUS);
        }
    }
}

// Brings the two sets up to date with what `square` now holds.
inline void Resync(Square square, int side, SquareSet& own, SquareSet& other) {
    if (!IsOnBoard(square)) return;
    const SquareSet bit = Bit(square);
    own                 = (Board[square] & side) ? own | bit : own & ~bit;
    other               = (Board[square] & (side ^ SIDE_FLIP)) ? other | bit : other & ~bit;
}

// A leaf of Frontier by Search's own steps, for the nodes that must refute castling or where the
// board may change (see Frontier): true if the move refutes the move before it, else the move is
// made and unmade and `delta` is its evaluation delta. `own` follows the board.
[[gnu::noinline]] bool UnusualLeaf(Square origin, Square target, int step, PieceCode mover, PieceCode victim,
                                   Square epSquare, Square castleFrom, Square castleThrough, SquareSet& own,
                                   bool& strange, int& delta) {
    const Move move{origin, target, step, mover, victim};
    if (move.target == castleThrough || move.target == castleFrom || IsKing(move.victim)) return true;
    const PieceCode behind  = target == epSquare ? Board[epSquare ^ 16] : 0;
    const MoveEffect effect = MakeMove(move, epSquare);
    UnmakeMove(move, effect, epSquare);
    if (effect.enPassantCapture && Board[epSquare ^ 16] != behind) SetsDescribeBoard = false;
    SquareSet unused = 0;
    if (effect.enPassantCapture) strange = true;
    if (strange) {
        // See Frontier: from here on the board may differ from the one the node started on.
        if (effect.enPassantCapture) Resync(epSquare ^ 16, SideToMove, own, unused);
        Resync(move.origin, SideToMove, own, unused);
    }
    delta = effect.delta;
    return false;
}

// A depth-2 node while its leaves are walked one by one. Away from the root, where no best move is
// recorded, the node keeps the best leaf score instead of alpha and the legal flag: a score of beta
// or more cuts at once, and at the end alpha as raised is the larger of alpha and that best score,
// and some move was legal exactly when the best score is -19997 or more.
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
    bool unusual;
    bool strange;
};

// The leaf of `move`, whose make has the evaluation delta `delta`: count it and take its score.
// True when it stops the node.
template <bool Root>
[[gnu::always_inline]] inline bool ScoreLeaf(Leaves& node, const Move& move, int delta) {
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
[[gnu::always_inline]] inline bool WalkedLeaf(Leaves& node, const Move& move, int originBonus) {
    const int code = CodeOf<Value>(move.mover);
    if (node.unusual) {
        int delta = 0;
        if (UnusualLeaf(move.origin, move.target, move.step, move.mover, move.victim, node.epSquare, node.castleFrom,
                        node.castleThrough, node.own, node.strange, delta)) {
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
                node.unusual = node.strange = true;
                SetsDescribeBoard           = false;
            }
        }
    }
    return ScoreLeaf<Root>(node, move, delta);
}

// The visitor the walks take, scoring each leaf of `node`.
template <bool Root>
[[gnu::always_inline]] inline auto LeafVisitor(Leaves& node) {
    return [&node](const Move& move, auto value, int originBonus) __attribute__((always_inline)) {
        return WalkedLeaf<Root, decltype(value)::value>(node, move, originBonus);
    };
}

}  // namespace
