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
//   the pieces before it are added. The root, nodes after castling where a move may reach the
//   squares the king left or crossed, and boards with pieces of two colours or none take the plain
//   walk.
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

// A node of depth 2 by the plain walk, each leaf scored from its move (frontier_leaves.h): the
// root, nodes after castling, nodes near the budget or on boards the sets do not describe, and
// nodes where every move cuts that FirstMoveCuts leaves to the walk.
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

// The squares `shift` bits behind those of `set`, seen from the side whose colour is `Colour`.
template <int Colour>
[[gnu::always_inline]] inline SquareSet Behind(SquareSet set, int shift) {
    return Colour == 0 ? set >> shift : set << shift;
}

// A node where every move cuts (each leaf scores at least EvalScore - 6, and that reaches beta), far
// from the budget, on a board the sets describe, away from the root and not after castling: its
// first move in walk order decides. A king capture ends the node uncounted, any other move is
// counted and cuts. The plain walk takes the node where that move reaches the en-passant square
// (its leaf may write the board), where a piece no game has comes first, or where there is no
// move; alpha does not matter there, as any leaf cuts.
//
// The first piece with a move is found from sets: the pawns that have one by shifts of the pawn
// set, each with its first move in WalkPawn's order (the capture toward the a-file, Black's toward
// the h-file; the step ahead, which comes before the double step; the other capture), and with
// `EnPassant` the en-passant square taken as a piece to capture. Every other piece is looked at in
// turn: a slider or a king moves first onto the first of its neighbours in walk order that holds
// no piece of its own side, whatever lies beyond. A node without an en-passant square (most) takes
// the copy without it, which keeps its values in registers that need not be saved. Its arguments
// are FrontierChoice's, in the same registers, alpha unused (noipa keeps it there).
#ifdef __clang__
#define KEEPS_ITS_ARGUMENTS  // clang has no noipa, and the WebAssembly and fuzz builds need no such care
#else
#define KEEPS_ITS_ARGUMENTS gnu::noipa
#endif
template <int Colour, bool EnPassant = false>
[[gnu::noinline, KEEPS_ITS_ARGUMENTS]] int FirstMoveCuts(int, int beta, int ply, Square epSquare, SquareSet own,
                                                         SquareSet other) {
    if constexpr (!EnPassant) {
        if (IsOnBoard(epSquare)) return FirstMoveCuts<Colour, true>(0, beta, ply, epSquare, own, other);
    }
    constexpr int Up      = Colour == 0 ? 1 : -1;
    const SquareSet pawns = DEPTH_TWO_PAWNS.pawns & own;
    const SquareSet prey  = EnPassant ? other | Bit(epSquare) : other;
    // The squares from which a pawn steps ahead, captures toward the a-file (Black's: the h-file)
    // or captures the other way; a pawn's first move is the first of these it has.
    const SquareSet steps         = Behind<Colour>(~(own | other), 8);
    const SquareSet firstCaptures = Behind<Colour>(prey & ~(Colour == 0 ? FILE_H : FILE_A), 7);
    const SquareSet lastCaptures  = Behind<Colour>(prey & ~(Colour == 0 ? FILE_A : FILE_H), 9);
    int targetBit                 = 0;
    for (SquareSet rest = (own ^ pawns) | (pawns & (steps | firstCaptures | lastCaptures));; rest &= rest - 1) {
        if (!rest) goto walk;
        const int bit = LowestBit(rest);
        if ((pawns >> bit) & 1) {
            if (!((firstCaptures >> bit) & 1) && ((steps >> bit) & 1)) {
                // Onto an empty square: no king to capture.
                if (EnPassant && BULK.squareOf[bit + 8 * Up] == epSquare) goto walk;
                NodeCount += 2;
                return beta;
            }
            targetBit = bit + (((firstCaptures >> bit) & 1) ? 7 * Up : 9 * Up);
            break;
        }
        // A slider or a king moves first onto the first of its neighbours free of its own pieces;
        // a king's castling comes after its step on the same ray, which is a move.
        SquareSet targets = 0;
        switch (KINDS.of[bit]) {  // piece_kinds.h
            case KNIGHT_KIND:
                targets = BULK.knight[bit] & ~own;
                if (!targets) continue;
                targetBit = FirstTarget<KNIGHT_TYPE>(bit, targets);
                goto found;
            case BISHOP_KIND:
                targets = BULK.diagonalNeighbours[bit] & ~own;
                break;
            case ROOK_KIND:
                targets = BULK.lineNeighbours[bit] & ~own;
                break;
            case QUEEN_KIND:
            case KING_KIND:
            case UNMOVED_KING_KIND:
                targets = BULK.king[bit] & ~own;
                break;
            default:
                goto walk;
        }
        if (!targets) continue;
        // A bishop's, a rook's and a king's lines are the queen's, in the same order.
        targetBit = FirstTarget<QUEEN_TYPE>(bit, targets);
        break;
    }
found:
    if (const Square target = BULK.squareOf[targetBit]; !EnPassant || target != epSquare) {
        if (IsKing(Board[target])) {
            NodeCount += 1;
            return KING_CAPTURE_SCORE;
        }
        NodeCount += 2;
        return beta;
    }
walk:
    return WalkFrontier<false, false>(beta - 1, beta, ply, epSquare, NO_SQUARE, NO_SQUARE, own);
}

// Whether a piece of `own` may have a move onto `square` (on a board the sets describe): a knight's
// step away, or first on one of its lines (its neighbours among them), which holds every mover
// whose step, slide, double step, castling or diagonal step onto an empty square ends there. Off
// the board, none.
[[gnu::always_inline]] inline bool MayMoveOnto(Square square, SquareSet own, SquareSet occupied) {
    if (!IsOnBoard(square)) return false;
    const int bit = BitOf(square);
    return ((BULK.knight[bit] | RookTargets(bit, occupied) | BishopTargets(bit, occupied)) & own) != 0;
}

// A node after castling whose side has no piece that may move onto the squares the king left or
// crossed: no move refutes the castling, so the node is one like any other, of the side to move.
// False where the node must take the plain walk. Most castled nodes pass: those squares are
// hemmed in by the castling side's own pieces.
[[gnu::always_inline]] inline bool CastlingUnrefuted(SquareSet own, SquareSet other, Square castleFrom,
                                                     Square castleThrough) {
    const SquareSet occupied = own | other;
    return SetsDescribeBoard && NodeCount + BULK_MARGIN < NodeBudget && !MayMoveOnto(castleFrom, own, occupied) &&
           !MayMoveOnto(castleThrough, own, occupied);
}

// A node of depth 2 (see above): by the bulk count where it applies (bulk_count.h), by its first
// move where every move cuts, else by the plain walk. Each is a function of its own, so that this
// one only chooses and its calls are jumps, with its arguments where it was given them: all in
// registers, the pawn sets in DEPTH_TWO_PAWNS (pawn_count.h). A node after castling takes the
// others' choice where no move can refute the castling (its colour then read from SideToMove).
template <bool Root, bool Castled, int Colour>
int FrontierChoice(int alpha, int beta, int ply, Square epSquare, SquareSet own, SquareSet other, Square castleFrom,
                   Square castleThrough) {
    if constexpr (TRACE_CHECKS) CheckSets(own, other, DEPTH_TWO_PAWNS.pawns, DEPTH_TWO_PAWNS.unmoved, "depth 2");
    if constexpr (!Root && Castled) {
        if (CastlingUnrefuted(own, other, castleFrom, castleThrough)) {
            return SideToMove == WHITE
                       ? FrontierChoice<false, false, 0>(alpha, beta, ply, epSquare, own, other, NO_SQUARE, NO_SQUARE)
                       : FrontierChoice<false, false, 1>(alpha, beta, ply, epSquare, own, other, NO_SQUARE, NO_SQUARE);
        }
    }
    if constexpr (!Root && !Castled) {
        // More leaves left before the budget than the node can have (NodeCount + 1 + BULK_MARGIN
        // within it), and every piece of one colour.
        if (SetsDescribeBoard && NodeCount + BULK_MARGIN < NodeBudget) {
            const int eval = EvalScore;
            const int cut  = beta - eval;  // a leaf's delta of this or more cuts; none is below -6
            if (cut <= -6) return FirstMoveCuts<Colour>(alpha, beta, ply, epSquare, own, other);
            if (eval >= BULK_EVAL_FLOOR) {
                if (cut <= 6) return CountInBulk<Colour, QUIET_CUT>(alpha, beta, ply, epSquare, own, other);
                if (cut <= CAPTURE_FLOOR)
                    return CountInBulk<Colour, CAPTURE_CUT>(alpha, beta, ply, epSquare, own, other);
                return CountInBulk<Colour, LARGE_CUT>(alpha, beta, ply, epSquare, own, other);
            }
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
