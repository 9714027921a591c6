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
//   have, no leaf can exceed the budget; away from the root a leaf then changes the walk only if it
//   captures a king or reaches beta (the node stops there), and otherwise adds one to the count
//   and its score to the best. A piece none of whose moves can stop the node adds the size of its
//   target set and its largest score, which follows from the victims on its targets and the bonus
//   of its empty targets; the pawns do so all at once, by shifting the pawn set. Only the pieces
//   that may stop the node are walked move by move, in walk order, each after the moves of the
//   pieces before it are added. The root, nodes after castling and boards with pieces of two
//   colours or none take the plain walk.
#pragma once

#include <climits>
#include <cstdint>

#include "board/board.h"
#include "search/make.h"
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

constexpr SquareSet LAST_RANKS = 0xff000000000000ffULL;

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

// The kinds of piece the bulk count tells apart, by code with the mover's colour bit as White's.
constexpr int PAWN_KIND = 0, UNMOVED_PAWN_KIND = 1, KNIGHT_KIND = 2, BISHOP_KIND = 3, ROOK_KIND = 4;
constexpr int QUEEN_KIND = 5, KING_KIND = 6, UNMOVED_KING_KIND = 7, WALKED_KIND = 8;

struct KindTable {
    std::uint8_t of[256];
};

constexpr KindTable MakeKindTable() {
    KindTable table{};
    for (int code = 0; code < 256; ++code) {
        int kind = WALKED_KIND;  // codes no piece has
        if (code == (WHITE | PAWN_VALUE)) kind = PAWN_KIND;
        if (code == (UNMOVED | WHITE | PAWN_VALUE)) kind = UNMOVED_PAWN_KIND;
        if (code == (WHITE | KING_VALUE)) kind = KING_KIND;
        if (code == (UNMOVED | WHITE | KING_VALUE)) kind = UNMOVED_KING_KIND;
        if ((code & MOVED_MASK) == (WHITE | KNIGHT_VALUE)) kind = KNIGHT_KIND;
        if ((code & MOVED_MASK) == (WHITE | BISHOP_VALUE)) kind = BISHOP_KIND;
        if ((code & MOVED_MASK) == (WHITE | ROOK_VALUE)) kind = ROOK_KIND;
        if ((code & MOVED_MASK) == (WHITE | QUEEN_VALUE)) kind = QUEEN_KIND;
        table.of[code] = static_cast<std::uint8_t>(kind);
    }
    return table;
}

constexpr KindTable KINDS = MakeKindTable();

constexpr SquareSet FILE_A = 0x0101010101010101ULL;
constexpr SquareSet FILE_H = FILE_A << 7;
constexpr SquareSet RankSet(int rank) {
    return SquareSet{0xff} << (8 * rank);
}

// The pawns of a node counted in bulk, and what their count needs.
struct PawnCount {
    SquareSet counted;  // pawns none of whose moves may cut, capture a king or change the board
    SquareSet unmoved;
    SquareSet empty;
    SquareSet enemy;
};

// The moves of the pawns of `pawns` (a part of `counts.counted`): pushes, double pushes, captures.
template <int Colour>
[[gnu::always_inline]] inline int PawnMoves(const PawnCount& counts, SquareSet pawns) {
    const SquareSet unmoved = pawns & counts.unmoved;
    if constexpr (Colour == 0) {
        const SquareSet pushes  = (pawns << 8) & counts.empty;
        const SquareSet doubles = (((unmoved << 8) & counts.empty) << 8) & counts.empty;
        return CountOf(pushes) + CountOf(doubles) + CountOf(((pawns & ~FILE_A) << 7) & counts.enemy) +
               CountOf(((pawns & ~FILE_H) << 9) & counts.enemy);
    } else {
        const SquareSet pushes  = (pawns >> 8) & counts.empty;
        const SquareSet doubles = (((unmoved >> 8) & counts.empty) >> 8) & counts.empty;
        return CountOf(pushes) + CountOf(doubles) + CountOf(((pawns & ~FILE_H) >> 7) & counts.enemy) +
               CountOf(((pawns & ~FILE_A) >> 9) & counts.enemy);
    }
}

// Sorts the pawns of `pawns` (of the side whose colour is `Colour`, 0 for White) into those counted
// in bulk and the rest, which are walked: a pawn that may promote, reach the en-passant square,
// stands where no game puts one, or has a move whose delta is `cut` or more. Raises `largest` to
// the largest delta of any of their moves.
template <int Colour>
[[gnu::always_inline]] inline void SortPawns(PawnCount& counts, SquareSet pawns, SquareSet unmoved, Square epSquare,
                                             int cut, int& largest) {
    const auto ahead = [](SquareSet set, int ranks) __attribute__((always_inline)) {
        return Colour == 0 ? set << (8 * ranks) : set >> (8 * ranks);
    };
    counts.unmoved  = unmoved;
    SquareSet walks = Colour == 0 ? (pawns & (RankSet(0) | RankSet(6) | RankSet(7))) | (unmoved & ~RankSet(1))
                                  : (pawns & (RankSet(0) | RankSet(1) | RankSet(7))) | (unmoved & ~RankSet(6));
    if (IsOnBoard(epSquare)) {
        const int ep          = (epSquare + (epSquare & 7)) >> 1;
        const SquareSet reach = ATTACKS.pawnCapture[1 - Colour][ep] |
                                (Colour == 0 ? BitAt(ep) >> 8 | BitAt(ep) >> 16 : BitAt(ep) << 8 | BitAt(ep) << 16);
        walks |= pawns & reach;
    }
    const SquareSet rest = pawns & ~walks;
    // Captures toward the a-file, then toward the h-file, by the square taken.
    const auto capture = [&](int bit, int origin) __attribute__((always_inline)) {
        const Square target    = SquareOfBit(bit);
        const PieceCode victim = Board[target];
        const int delta        = (victim & VALUE_MASK) * MATERIAL_UNIT + Board[target + BONUS_OFFSET] -
                          Board[SquareOfBit(origin) + BONUS_OFFSET];
        if (IsKing(victim) || delta >= cut) walks |= BitAt(origin);
        if (delta > largest) largest = delta;
    };
    constexpr int TakeA = Colour == 0 ? 7 : -9;
    constexpr int TakeH = Colour == 0 ? 9 : -7;
    for (SquareSet set = ahead(rest & ~FILE_A, 1) >> 1 & counts.enemy; set; set &= set - 1) {
        capture(LowestBit(set), LowestBit(set) - TakeA);
    }
    for (SquareSet set = ahead(rest & ~FILE_H, 1) << 1 & counts.enemy; set; set &= set - 1) {
        capture(LowestBit(set), LowestBit(set) - TakeH);
    }
    // A push gains 2 (the double step), 1 (toward the middle), 0 (across it) or -1 (beyond it).
    const SquareSet pushers  = rest & (Colour == 0 ? counts.empty >> 8 : counts.empty << 8);
    const SquareSet doublers = pushers & unmoved & (Colour == 0 ? counts.empty >> 16 : counts.empty << 16);
    const SquareSet gainOne  = pushers & (Colour == 0 ? RankSet(1) | RankSet(2) : RankSet(6) | RankSet(5));
    const SquareSet gainNone = pushers & (Colour == 0 ? RankSet(3) : RankSet(4));
    if (cut <= 2) walks |= doublers;
    if (cut <= 1) walks |= gainOne;
    if (cut <= 0) walks |= gainNone;
    if (cut <= -1) walks |= pushers;
    const int gain = doublers ? 2 : gainOne ? 1 : gainNone ? 0 : pushers ? -1 : INT_MIN;
    if (gain > largest) largest = gain;
    counts.counted = pawns & ~walks;
}

// A node of depth 2 (see above). Only an en-passant capture writes to the board, as its unmake
// does. Away from the root, where no best move is recorded, the node keeps the best leaf score
// instead of alpha and the legal flag: a score of beta or more cuts at once, and at the end alpha
// as raised is the larger of alpha and that best score, and some move was legal exactly when the
// best score is -19997 or more.
template <bool Root, bool Castled, int Colour>
int Frontier(int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough, SquareSet own,
             SquareSet other, SquareSet pawnSet, SquareSet unmovedPawns) {
    if constexpr (TRACE_CHECKS) CheckSets(own, other, pawnSet, unmovedPawns, "depth 2");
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
                    SetsDescribeBoard = false;
                }
            }
        }
        return score(move, delta);
    };

    bool stopped = false;
    if constexpr (!Root && !Castled) {
        // Where every move cuts, the first one decides: the plain walk finds it at once.
        if (SetsDescribeBoard && left >= BULK_MARGIN && eval >= BULK_EVAL_FLOOR && eval - 6 < beta) {
            constexpr int Side             = Colour == 0 ? WHITE : BLACK;
            constexpr int ToWhite          = Colour == 0 ? 0 : SIDE_FLIP;
            const std::int64_t leftAtStart = left;
            const SquareSet occupied       = own | other;
            PawnCount pawns{0, 0, ~occupied, other & ~own};
            bool pawnsSorted = false;
            int largest      = alpha - eval;  // the largest delta seen, or alpha's
            const int cut    = beta - eval;   // a delta of this or more cuts
            // Where every capture cuts, a piece with one stops the node whatever it takes.
            const bool everyCaptureCuts = GameCodesOnly && cut <= CAPTURE_FLOOR;
            SquareSet rest              = own;
            int bit                     = 0;
            while (rest) {
                bit = LowestBit(rest);
                rest &= rest - 1;
                const Square origin   = SquareOfBit(bit);
                const PieceCode mover = Board[origin];
                const int kind        = KINDS.of[(mover ^ ToWhite) & 0xff];
                SquareSet targets     = 0;
                bool bonusPiece       = true;
                int type              = KING_TYPE;
                switch (kind) {
                    case PAWN_KIND:
                    case UNMOVED_PAWN_KIND: {
                        if (!pawnsSorted) {
                            // The first pawn in walk order: all of them are sorted now.
                            SortPawns<Colour>(pawns, pawnSet & own, unmovedPawns & own, epSquare, cut, largest);
                            pawnsSorted = true;
                            rest &= ~pawns.counted;
                        }
                        if (pawns.counted & BitAt(bit)) continue;
                        goto walk;
                    }
                    case KNIGHT_KIND:
                        targets = ATTACKS.knight[bit] & ~own;
                        type    = KNIGHT_TYPE;
                        break;
                    // A slider whose every neighbour on its rays holds an own piece has no move.
                    case BISHOP_KIND:
                        if ((DIRECTIONS.of[BISHOP_TYPE][bit].firstTargets & ~own) == 0) continue;
                        targets = BishopTargets(bit, occupied) & ~own;
                        type    = BISHOP_TYPE;
                        break;
                    case ROOK_KIND:
                        if ((DIRECTIONS.of[ROOK_TYPE][bit].firstTargets & ~own) == 0) continue;
                        targets    = RookTargets(bit, occupied) & ~own;
                        bonusPiece = false;
                        type       = ROOK_TYPE;
                        break;
                    case QUEEN_KIND:
                        if ((ATTACKS.king[bit] & ~own) == 0) continue;
                        targets    = (RookTargets(bit, occupied) | BishopTargets(bit, occupied)) & ~own;
                        bonusPiece = false;
                        type       = QUEEN_TYPE;
                        break;
                    case KING_KIND:
                        targets = ATTACKS.king[bit] & ~own;
                        break;
                    case UNMOVED_KING_KIND:
                        // On its start square: its steps, and castling by the walk's rule. An
                        // unmoved king anywhere else is walked.
                        if (origin != (Colour == 0 ? 4 : 116)) goto walk;
                        targets = ATTACKS.king[bit] & ~own;
                        if (!Board[origin + 1] && !Board[origin + 2] && (Board[origin + 3] & UNMOVED)) {
                            targets |= BitAt(bit + 2);
                        }
                        if (!Board[origin - 1] && !Board[origin - 2] && !Board[origin - 3] &&
                            (Board[origin - 4] & UNMOVED)) {
                            targets |= BitAt(bit - 2);
                        }
                        break;
                    default:
                        goto walk;
                }
                if (!targets) continue;
                {
                    // Counted, its best kept, if no move may cut or capture a king; else the node ends at
                    // the first such move in walk order, found from the sets.
                    const int originBonus = Board[origin + BONUS_OFFSET];
                    const SquareSet quiet = targets & ~pawns.enemy;
                    int top               = largest;
                    SquareSet stops = bonusPiece ? quiet & BonusAbove(cut - 1 + originBonus) : cut <= 0 ? quiet : 0;
                    if (everyCaptureCuts) {
                        stops |= targets & pawns.enemy;
                    } else {
                        for (SquareSet captures = targets & pawns.enemy; captures; captures &= captures - 1) {
                            const int targetBit    = LowestBit(captures);
                            const Square target    = SquareOfBit(targetBit);
                            const PieceCode victim = Board[target];
                            int delta              = (victim & VALUE_MASK) * MATERIAL_UNIT;
                            if (bonusPiece) delta += Board[target + BONUS_OFFSET] - originBonus;
                            if (IsKing(victim) || delta >= cut) stops |= BitAt(targetBit);
                            if (delta > top) top = delta;
                        }
                    }
                    if (stops) {
                        // The walk stops at its first move onto one of `stops`, after counting the
                        // moves before it: a king capture ends the node uncounted, a cut counted.
                        int before      = 0;
                        const int first = FirstStop(type, bit, targets, stops, before);
                        const bool king = IsKing(Board[SquareOfBit(first)]);
                        left -= before + (king ? 0 : 1);
                        result  = king ? KING_CAPTURE_SCORE : beta;
                        stopped = true;
                        break;
                    }
                    if (bonusPiece) {
                        // No bonus is below 0 or above 6.
                        int bound = top + originBonus < -1 ? -1 : top + originBonus;
                        while (quiet & BonusAbove(bound)) top = ++bound - originBonus;
                    } else if (quiet != 0 && top < 0) {
                        top = 0;
                    }
                    largest = top;
                    left -= CountOf(targets);
                    continue;
                }
            walk:
                if (WalkOne(bit, mover, own, Side, epSquare, NO_SQUARE, leaf)) {
                    stopped = true;
                    break;
                }
                if (unusual) {
                    // The board changed under the walk: the rest of the pieces the long way.
                    left -= PawnMoves<Colour>(pawns, pawns.counted & (BitAt(bit) - 1));
                    stopped       = WalkPieces(own, bit + 1, Side, epSquare, NO_SQUARE, leaf);
                    pawns.counted = 0;
                    break;
                }
            }
            if (stopped) {
                left -= PawnMoves<Colour>(pawns, pawns.counted & (BitAt(bit) - 1));
            } else {
                left -= PawnMoves<Colour>(pawns, pawns.counted);
            }
            NodeCount = budget - left;
            if (stopped) return result;
            if (left == leftAtStart) return KingIsAttacked() ? ply - MATE_SCORE : 0;
            if (best > eval + largest) return best > alpha ? best : alpha;
            return eval + largest > alpha ? eval + largest : alpha;
        }
    }

    stopped   = WalkPieces(own, 0, side, epSquare, Castled ? castleFrom : NO_SQUARE, leaf);
    NodeCount = budget - left;
    if (stopped) return result;
    if (best >= LEGAL_THRESHOLD) return Root ? alpha : best > alpha ? best : alpha;
    return KingIsAttacked() ? ply - MATE_SCORE : 0;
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
