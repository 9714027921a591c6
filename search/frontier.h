// SPDX-License-Identifier: MIT
// Nodes of depth 2 in the fast search: every child is a leaf.
//
// What: Search's node procedure for depth 2, with its results, NodeCount, best moves and board.
// Why: nine nodes in ten are leaves of such nodes, so this is where the time goes. Three things
// make it fast, all exact:
// - No move is made: a leaf after a make would return -EvalScore - delta, so the node scores each
//   move as EvalScore + delta with delta computed from the move alone, and counts the leaf itself.
// - NodeCount lives in a count of leaves left before the budget is exceeded, written back before
//   every return and before the mate probe, the only code here that reads it.
// - Far from the budget, leaves are counted in bulk (bulk_count.h). When more leaves are left than
//   any node can have, no leaf can exceed the budget; away from the root a leaf then changes the
//   walk only if it captures a king or reaches beta (the node stops there), and otherwise adds one
//   to the count and its score to the best. A piece none of whose moves can stop the node adds the
//   size of its target set, and its targets are kept for the best score, which only a node that
//   runs to its end needs; the pawns are counted all at once, by shifting the pawn set. Only the
//   pieces that may stop the node are walked move by move, in walk order, each after the moves of
//   the pieces before it are added. The root, nodes after castling and boards with pieces of two
//   colours or none take the plain walk.
#pragma once

#include <climits>
#include <cstdint>

#include "board/board.h"
#include "search/bulk_count.h"
#include "search/frontier_leaves.h"
#include "search/piece_walk.h"
#include "search/search.h"
#include "search/square_sets.h"
#include "search/trace_checks.h"

namespace {

// More leaves than a node can have, whatever its board: 64 pieces of 27 moves would not reach it.
constexpr int BULK_MARGIN = 2048;
// A leaf scores at least EvalScore - 6 (a bonus piece stepping from a centre square to a corner):
// above this every produced move is legal in Search's sense, so counting moves tells legality.
constexpr int BULK_EVAL_FLOOR = LEGAL_THRESHOLD + 6;
// Every window lies within the root's, so that no cut (beta less the node's score) reaches a king
// capture's gain in the bulk count's table.
static_assert(KING_CAPTURE_GAIN > SCORE_BOUND - BULK_EVAL_FLOOR);

// What FirstMove returns when the first move is left to the plain walk.
constexpr int WALK_FIRST_MOVE = INT_MIN;

// A node where every move cuts (each leaf scores at least EvalScore - 6, and that reaches beta), far
// from the budget, on a board the sets describe: its first move in walk order decides, found from
// the sets. A king capture ends the node uncounted, any other move is counted and cuts. Returns
// the node's result with NodeCount raised, or WALK_FIRST_MOVE where a pawn reaches the en-passant
// square (its leaf may write the board) or a piece no game has moves before any other, or where
// there is no move.
template <int Colour>
[[gnu::always_inline]] inline int FirstMove(int beta, Square epSquare, SquareSet own, SquareSet other) {
    constexpr int Side       = Colour == 0 ? WHITE : BLACK;
    constexpr int Up         = Colour == 0 ? 1 : -1;
    const SquareSet notOwn   = ~own;
    const SquareSet occupied = own | other;
    Square target            = NO_SQUARE;
    // The first of a piece's moves onto `targets` (PieceType Type), if it has one.
    const auto first = [&](auto typeTag, int bit, SquareSet targets) __attribute__((always_inline)) {
        if (!targets) return false;
        target = BULK.squareOf[FirstTarget<decltype(typeTag)::value>(bit, targets)];
        return true;
    };
    for (SquareSet rest = own; rest; rest &= rest - 1) {
        const int bit       = LowestBit(rest);
        const Square origin = BULK.squareOf[bit];
        switch (KINDS.of[bit]) {  // piece_kinds.h
            case PAWN_KIND:
            case UNMOVED_PAWN_KIND: {
                // WalkPawn's order: the capture toward the a-file (Black's: the h-file), the step
                // ahead, the other capture; a step ahead comes before the double step.
                const auto capture = [&](Square to) __attribute__((always_inline)) {
                    if (!IsOnBoard(to) || (Board[to] & Side)) return false;
                    if (!Board[to]) return false;
                    target = to;
                    return true;
                };
                const Square towardA = origin + 15 * Up, ahead = origin + 16 * Up, towardH = origin + 17 * Up;
                if (towardA == epSquare || towardH == epSquare) return WALK_FIRST_MOVE;
                if (capture(towardA)) break;
                if (IsOnBoard(ahead) && !Board[ahead]) {
                    target = ahead;
                    break;
                }
                if (capture(towardH)) break;
                continue;
            }
            case KNIGHT_KIND:
                if (first(ValueTag<KNIGHT_TYPE>{}, bit, BULK.knight[bit] & notOwn)) break;
                continue;
            case BISHOP_KIND:
                if (first(ValueTag<BISHOP_TYPE>{}, bit, BishopTargets(bit, occupied) & notOwn)) break;
                continue;
            case ROOK_KIND:
                if (first(ValueTag<ROOK_TYPE>{}, bit, RookTargets(bit, occupied) & notOwn)) break;
                continue;
            case QUEEN_KIND:
                if (first(ValueTag<QUEEN_TYPE>{}, bit,
                          (RookTargets(bit, occupied) | BishopTargets(bit, occupied)) & notOwn)) {
                    break;
                }
                continue;
            // A king's castling comes after its step on the same ray, which is a move: only its
            // steps can come first, wherever it stands.
            case KING_KIND:
            case UNMOVED_KING_KIND:
                if (first(ValueTag<KING_TYPE>{}, bit, BULK.king[bit] & notOwn)) break;
                continue;
            default:
                return WALK_FIRST_MOVE;
        }
        const bool king = IsKing(Board[target]);
        NodeCount += king ? 1 : 2;
        return king ? KING_CAPTURE_SCORE : beta;
    }
    return WALK_FIRST_MOVE;
}

// A node of depth 2 by the plain walk, each leaf scored from its move (frontier_leaves.h): the
// root, nodes after castling, nodes near the budget or on boards the sets do not describe, and
// nodes where every move cuts whose first move FirstMove leaves to the walk.
template <bool Root, bool Castled>
[[gnu::noinline]] int WalkFrontier(int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                                   Square castleThrough, SquareSet own) {
    const std::int64_t budget = NodeBudget;
    const std::int64_t left   = budget - (NodeCount + 1);
    Leaves node{left, EvalScore, alpha, beta, INT_MIN, 0, epSquare, castleFrom, castleThrough, own, Castled, false};
    const bool stopped =
        WalkPieces(node.own, 0, SideToMove, epSquare, Castled ? castleFrom : NO_SQUARE, LeafVisitor<Root>(node));
    NodeCount = budget - node.left;
    if (stopped) return node.result;
    if (node.best >= LEGAL_THRESHOLD) return Root ? node.alpha : node.best > alpha ? node.best : alpha;
    return KingIsAttacked() ? ply - MATE_SCORE : 0;
}

// A node away from the root, not after castling, where every move cuts: by its first move where
// the sets find it, else by the plain walk.
template <int Colour>
[[gnu::noinline]] int FirstMoveCuts(int alpha, int beta, int ply, Square epSquare, SquareSet own, SquareSet other) {
    const int result = FirstMove<Colour>(beta, epSquare, own, other);
    if (result != WALK_FIRST_MOVE) return result;
    return WalkFrontier<false, false>(alpha, beta, ply, epSquare, NO_SQUARE, NO_SQUARE, own);
}

// A node of depth 2 (see above): by the bulk count where it applies (bulk_count.h), by its first
// move where every move cuts, else by the plain walk. Each is a function of its own, so that this
// one only chooses and its calls are jumps, with its arguments where it was given them: all in
// registers, the pawn sets in DEPTH_TWO_PAWNS (pawn_count.h).
template <bool Root, bool Castled, int Colour>
int FrontierChoice(int alpha, int beta, int ply, Square epSquare, SquareSet own, SquareSet other, Square castleFrom,
                   Square castleThrough) {
    if constexpr (TRACE_CHECKS) CheckSets(own, other, DEPTH_TWO_PAWNS.pawns, DEPTH_TWO_PAWNS.unmoved, "depth 2");
    if constexpr (!Root && !Castled) {
        const std::int64_t left = NodeBudget - (NodeCount + 1);  // leaves that keep NodeCount within the budget
        const int eval          = EvalScore;
        if (SetsDescribeBoard && left >= BULK_MARGIN && eval >= BULK_EVAL_FLOOR) {
            if (eval - 6 < beta) {
                const int cut = beta - eval;
                if (cut <= 6) return CountInBulk<Colour, QUIET_CUT>(alpha, beta, ply, epSquare, own, other);
                if (cut <= CAPTURE_FLOOR)
                    return CountInBulk<Colour, CAPTURE_CUT>(alpha, beta, ply, epSquare, own, other);
                return CountInBulk<Colour, LARGE_CUT>(alpha, beta, ply, epSquare, own, other);
            }
            return FirstMoveCuts<Colour>(alpha, beta, ply, epSquare, own, other);
        }
    }
    return WalkFrontier<Root, Castled>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own);
}

// A node of depth 2: its pawn sets handed on in DEPTH_TWO_PAWNS, the rest to FrontierChoice.
template <bool Root, bool Castled, int Colour>
[[gnu::always_inline]] inline int Frontier(int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                                           Square castleThrough, SquareSet own, SquareSet other, SquareSet pawnSet,
                                           SquareSet unmovedPawns) {
    DEPTH_TWO_PAWNS = {pawnSet, unmovedPawns};
    return FrontierChoice<Root, Castled, Colour>(alpha, beta, ply, epSquare, own, other, castleFrom, castleThrough);
}

// Frontier for the side to move (Colour: 0 for White, 1 for Black).
template <bool Root, bool Castled>
[[gnu::always_inline]] inline int FrontierOf(int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                                             Square castleThrough, SquareSet own, SquareSet other, SquareSet pawns,
                                             SquareSet unmoved) {
    // Only the bulk count, which the root and a node after castling do without, needs the colour.
    if constexpr (Root || Castled) {
        return Frontier<Root, Castled, 0>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own, other, pawns,
                                          unmoved);
    }
    return SideToMove == WHITE ? Frontier<Root, Castled, 0>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own,
                                                            other, pawns, unmoved)
                               : Frontier<Root, Castled, 1>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own,
                                                            other, pawns, unmoved);
}

}  // namespace
