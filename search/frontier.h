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
// - Far from the budget, leaves are counted in bulk. When more leaves are left than any node can
//   have, no leaf can exceed the budget, so a leaf matters only if it captures a king or scores
//   above the node's alpha as raised so far (only then can it cut, raise alpha or record a best
//   move). A piece none of whose moves can do that adds the number of its moves, the size of its
//   target set, and nothing else; only the other pieces are walked move by move, in walk order.
//   The largest score a piece's moves can reach follows from the victims on its targets and the
//   bonus of its empty targets, so the test is a few set operations.
#pragma once

#include <climits>
#include <cstdint>

#include "board/board.h"
#include "search/make.h"
#include "search/piece_walk.h"
#include "search/search.h"
#include "search/square_sets.h"

namespace {

// More leaves than a node can have, whatever its board: 64 pieces of 27 moves would not reach it.
constexpr int BULK_MARGIN = 2048;
// A leaf scores at least EvalScore - 6 (a bonus piece stepping from a centre square to a corner):
// above this every produced move is legal in Search's sense, so counting moves tells legality.
constexpr int BULK_EVAL_FLOOR = LEGAL_THRESHOLD + 6;

constexpr SquareSet LAST_RANKS = 0xff000000000000ffULL;

// True while every piece on the board has exactly one colour bit, so that the two sets tell every
// square's state (own, other side's, empty). Set by FastSearch from the board it is given; no move
// changes it, since a move only writes codes of a mover's own colour or the other one.
bool SetsDescribeBoard = false;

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
    const MoveEffect effect = MakeMove(move, epSquare);
    UnmakeMove(move, effect, epSquare);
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

// The largest evaluation delta of a move to one of `targets` by a piece whose origin bonus is
// `originBonus` (`bonusPiece`: the mover's bonus counts), if it exceeds `floor`; else `floor`. A move
// that would capture a king gives INT_MAX: the walk must find it in its place.
[[gnu::always_inline]] inline int LargestDelta(SquareSet targets, SquareSet enemy, bool bonusPiece, int originBonus,
                                               int floor) {
    const SquareSet quiet = targets & ~enemy;
    if (bonusPiece) {
        // No bonus is below 0 or above 6.
        int bound = floor + originBonus < -1 ? -1 : floor + originBonus;
        while (quiet & BonusAbove(bound)) floor = ++bound - originBonus;
    } else if (quiet != 0 && floor < 0) {
        floor = 0;
    }
    for (SquareSet captures = targets & enemy; captures; captures &= captures - 1) {
        const Square target    = SquareOfBit(LowestBit(captures));
        const PieceCode victim = Board[target];
        if (IsKing(victim)) return INT_MAX;
        int delta = (victim & VALUE_MASK) * MATERIAL_UNIT;
        if (bonusPiece) delta += Board[target + BONUS_OFFSET] - originBonus;
        if (delta > floor) floor = delta;
    }
    return floor;
}

// A node of depth 2 (see above). Only an en-passant capture writes to the board, as its unmake
// does. Away from the root, where no best move is recorded, the node keeps the best leaf score
// instead of alpha and the legal flag: a score of beta or more cuts at once, and at the end alpha
// as raised is the larger of alpha and that best score, and some move was legal exactly when the
// best score is -19997 or more.
template <bool Root, bool Castled>
int Frontier(int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough, SquareSet own,
             SquareSet other) {
    const std::int64_t budget = NodeBudget;
    std::int64_t left         = budget - (NodeCount + 1);  // leaves that keep NodeCount within the budget
    const int eval            = EvalScore;
    const int side            = SideToMove;
    int best                  = INT_MIN;
    int result                = 0;
    SquareSet unused          = 0;
    // Castling squares to refute, or a board where the unmake of an en-passant capture would
    // change a cell: then each leaf takes the long way.
    bool unusual = Castled;
    bool strange = false;
    // The leaf of `move`, whose make has the evaluation delta `delta`: count it and take its score.
    const auto score = [&](const Move& move, int delta) __attribute__((always_inline)) {
        const int value = eval + delta;
        if (--left < 0) {
            result = KING_CAPTURE_SCORE;
            return true;
        }
        if constexpr (Root) {
            if (value >= LEGAL_THRESHOLD && value > best) best = value;
            if (value > alpha) {
                BestFrom = move.origin;
                BestTo   = move.target;
                if (value >= beta) {
                    result = beta;
                    return true;
                }
                alpha = value;
            }
            return false;
        }
        if (value >= beta) {
            result = beta;
            return true;
        }
        if (value > best) best = value;
        return false;
    };
    const auto leaf = [&](const Move& move, auto value, int originBonus) __attribute__((always_inline)) {
        const int code = CodeOf<decltype(value)::value>(move.mover);
        if (unusual) {
            int delta = 0;
            if (UnusualLeaf(move.origin, move.target, move.step, move.mover, move.victim, epSquare, castleFrom,
                            castleThrough, own, strange, delta)) {
                result = KING_CAPTURE_SCORE;
                return true;
            }
            return score(move, delta);
        }
        const Square target = move.target;
        int delta           = 0;
        if (move.victim) {
            if (IsKing(move.victim)) {
                result = KING_CAPTURE_SCORE;
                return true;
            }
            delta = (move.victim & VALUE_MASK) * MATERIAL_UNIT;
        }
        if (code <= BONUS_PIECE_LIMIT) delta += Board[target + BONUS_OFFSET] - originBonus;
        if ((code & TYPE_MASK) == PAWN_TYPE) {
            if ((move.step + target + 1) & 0x80) delta += PROMOTION_GAIN;
            if (target == epSquare) {
                delta += EN_PASSANT_GAIN;
                // A make and unmake leave a pawn of the other side behind the en-passant square.
                // On a board a game reaches, that is the pawn that stood there; on any other board
                // the node makes and unmakes its moves from here on, to leave what Search leaves.
                const Square behind = epSquare ^ 16;
                if (Board[behind] != (move.mover ^ SIDE_FLIP) || behind == move.origin) {
                    Board[behind] = move.mover ^ SIDE_FLIP;
                    Resync(behind, SideToMove, own, unused);
                    unusual = strange = true;
                }
            }
        }
        return score(move, delta);
    };

    bool stopped = false;
    if (!Castled && SetsDescribeBoard && left >= BULK_MARGIN && eval >= BULK_EVAL_FLOOR) {
        const std::int64_t leftAtStart = left;
        const SquareSet occupied       = own | other;
        const SquareSet enemy          = other & ~own;
        const SquareSet epTarget       = IsOnBoard(epSquare) ? Bit(epSquare) : 0;
        const int colour               = side == WHITE ? 0 : 1;
        const int toWhite              = side == WHITE ? 0 : SIDE_FLIP;  // a piece's code as White's
        for (SquareSet rest = own; rest; rest &= rest - 1) {
            const int bit         = LowestBit(rest);
            const Square origin   = SquareOfBit(bit);
            const PieceCode mover = Board[origin];
            // Away from the root a move's score matters if it is the best so far; at the root
            // only if it raises alpha, which records it as the best move.
            const int floor       = Root || best <= alpha ? alpha : best;
            const int originBonus = Board[origin + BONUS_OFFSET];
            SquareSet targets     = 0;
            bool bonusPiece       = true;
            bool walk             = false;
            switch ((mover & MOVED_MASK) ^ toWhite) {
                case WHITE | PAWN_VALUE: {
                    const int rank = bit >> 3;
                    if (colour == 0 ? rank == 0 || rank >= 6 : rank <= 1 || rank == 7) {
                        walk = true;
                        break;
                    }
                    const int ahead = colour == 0 ? bit + 8 : bit - 8;
                    targets         = BitAt(ahead) & ~occupied;
                    if (targets && (mover & UNMOVED)) targets |= BitAt(colour == 0 ? bit + 16 : bit - 16) & ~occupied;
                    const SquareSet diagonals = ATTACKS.pawnCapture[colour][bit];
                    targets |= diagonals & enemy;
                    // A move onto the en-passant square or the last rank is walked.
                    walk = ((diagonals | targets) & epTarget) || (targets & LAST_RANKS);
                    break;
                }
                case WHITE | KNIGHT_VALUE:
                    targets = ATTACKS.knight[bit] & ~own;
                    break;
                case WHITE | BISHOP_VALUE:
                    targets = BishopTargets(bit, occupied) & ~own;
                    break;
                case WHITE | ROOK_VALUE:
                    targets    = RookTargets(bit, occupied) & ~own;
                    bonusPiece = false;
                    break;
                case WHITE | QUEEN_VALUE:
                    targets    = (RookTargets(bit, occupied) | BishopTargets(bit, occupied)) & ~own;
                    bonusPiece = false;
                    break;
                case WHITE | KING_VALUE:
                    // An unmoved king may castle: walked.
                    walk    = (mover & UNMOVED) != 0;
                    targets = ATTACKS.king[bit] & ~own;
                    break;
                default:
                    walk = true;
                    break;
            }
            if (!walk) {
                // The largest score of the piece's moves: walked if it may cut (or record a best
                // move at the root), else it only counts and may raise the best score.
                const int delta   = LargestDelta(targets, enemy, bonusPiece, originBonus, floor - eval);
                const int largest = delta == INT_MAX ? INT_MAX : eval + delta;
                if (Root ? largest <= alpha : largest < beta) {
                    if (!Root && largest > best) best = largest;
                    left -= CountOf(targets);
                    continue;
                }
            }
            if (WalkOne(bit, mover, own, side, epSquare, NO_SQUARE, leaf)) {
                stopped = true;
                break;
            }
            if (unusual) {
                // The board changed under the walk: the rest of the pieces the long way.
                stopped = WalkPieces(own, bit + 1, side, epSquare, NO_SQUARE, leaf);
                break;
            }
        }
        NodeCount = budget - left;
        if (stopped) return result;
        if (left == leftAtStart) return KingIsAttacked() ? ply - MATE_SCORE : 0;
        if (Root) return alpha;
        return best > alpha ? best : alpha;
    }

    stopped   = WalkPieces(own, 0, side, epSquare, Castled ? castleFrom : NO_SQUARE, leaf);
    NodeCount = budget - left;
    if (stopped) return result;
    if (best >= LEGAL_THRESHOLD) return Root ? alpha : best > alpha ? best : alpha;
    return KingIsAttacked() ? ply - MATE_SCORE : 0;
}

}  // namespace
