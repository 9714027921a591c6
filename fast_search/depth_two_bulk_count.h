// SPDX-License-Identifier: MIT
// The depth-2 node's bulk count: far from the budget, a piece none of whose moves can stop the
// node adds the size of its target set, its targets kept for the best score, which only a node
// that runs to its end needs; the pieces that may stop it are walked move by move, in walk order.
#pragma once

#include <climits>
#include <cstdint>

#include "board/board.h"
#include "fast_search/attributes.h"
#include "fast_search/bulk_count_tables.h"
#include "fast_search/depth_two_leaves.h"
#include "fast_search/depth_two_pawns.h"
#include "fast_search/handed_state.h"
#include "fast_search/piece_walk.h"
#include "fast_search/slider_targets.h"
#include "fast_search/square_sets.h"
#include "fast_search/walk_order.h"
#include "search/search.h"

namespace {

// The targets of the counted pieces, scored only if the node runs to its end (LargestCounted):
// most nodes stop before any best score is needed.
struct CountedBest {
    SquareSet movesFrom[7];  // targets of counted bonus pieces, by origin bonus
    SquareSet plainMoves;    // targets of counted rooks and queens (no bonus)
};

// The largest delta of the moves in `counted`, or `floor` if none exceeds it; `bonuses` holds, by
// bit, the origin bonuses whose `movesFrom` hold targets.
OSTREL_ALWAYS_INLINE inline int LargestCounted(const CountedBest& counted, SquareSet bonuses, int floor,
                                               SquareSet empty, SquareSet other) {
    const auto captures = [&](SquareSet set, int originBonus) OSTREL_ALWAYS_INLINE {
        for (; set; set &= set - 1) {
            const int bit = LowestBit(set);
            int delta     = BULK.captureGain[Board[BULK.squareOf[bit]] & VALUE_MASK];
            if (originBonus >= 0) delta += BULK.bonusOf[bit] - originBonus;
            if (delta > floor) floor = delta;
        }
    };
    captures(counted.plainMoves & other, -1);
    if ((counted.plainMoves & empty) && floor < 0) floor = 0;
    // Only the origin bonuses some counted piece has: most nodes count their pieces from a few.
    for (; bonuses; bonuses &= bonuses - 1) {
        const int originBonus = LowestBit(bonuses);
        captures(counted.movesFrom[originBonus] & other, originBonus);
        const SquareSet quiet = counted.movesFrom[originBonus] & empty;
        // No bonus is below 0 or above 6: the first bound above which `quiet` has no square.
        int bound = floor + originBonus < -1 ? -1 : floor + originBonus;
        if (bound >= 6) continue;
        while (quiet & BULK.bonusAbove[bound + 7]) floor = ++bound - originBonus;
    }
    return floor;
}

// How far beta lies above a bulk-counted node's score (its cut): at most 6, where a quiet move may
// reach it (no move gains more bonus); at most CAPTURE_FLOOR, where on a board of game pieces every
// capture does; or more, where only some captures do.
constexpr int QUIET_CUT = 0, CAPTURE_CUT = 1, LARGE_CUT = 2;

// What a piece walked move by move inside the bulk count leaves: the node's leaves counted and best
// walked score, and whether it stopped (with its result) or changed the board.
struct BulkWalk {
    int leaves;
    int best;
    int result;
    bool stops;
    bool boardChanged;
};

// The piece on `bit` walked move by move (and every piece after it, if its walk changed the
// board). Out of line and handed only what a walk needs, so that the count's loop keeps its registers.
template <int Colour>
OSTREL_OUT_OF_LINE BulkWalk WalkPieceInBulkCount(int bit, PieceCode mover, int leaves, int best, int alpha, int beta,
                                                 Square epSquare, SquareSet own) {
    constexpr int Side      = SideBit(Colour);
    const std::int64_t left = NodeBudget - (NodeCount + 1) - leaves;
    Leaves node{left, EvalScore, alpha, beta, best, 0, epSquare, NO_SQUARE, NO_SQUARE, own, false, false};
    const auto leaf = LeafVisitor<false>(node);
    bool stops      = WalkOne<false>(bit, mover, node.own, Side, epSquare, NO_SQUARE, leaf);
    // The board changed under the walk: the rest of the pieces the long way.
    if (!stops && node.makesEachLeaf) stops = WalkPieces<false>(node.own, bit + 1, Side, epSquare, NO_SQUARE, leaf);
    return {leaves + static_cast<int>(left - node.left), node.best, node.result, stops, node.makesEachLeaf};
}

// A depth-2 node of colour `Colour` counted in bulk, as DepthTwoNode chooses it; `Cut` is its cut
// class, so that the tests a class cannot pass are left out.
template <int Colour, int Cut>
OSTREL_OUT_OF_LINE int DepthTwoBulkCount(int alpha, int beta, int ply, Square epSquare, SquareSet own,
                                         SquareSet other) {
    const SquareSet pawnSet = DepthTwoPawns.pawns, unmovedPawns = DepthTwoPawns.unmoved;
    // No leaf can exceed the budget (see BULK_MARGIN): the leaves are counted up, and NodeCount
    // written once, at the end.
    int leaves               = 0;
    const int eval           = EvalScore;
    const SquareSet occupied = own | other;
    const SquareSet notOwn   = ~own;                   // where moves go: empty or the other side's
    PawnCount pawns{0, 0, ~occupied, other, INT_MIN};  // no piece has both colour bits
    SquareSet unsortedPawns = pawnSet & own;
    const int cut           = beta - eval;  // a delta of this or more cuts
    // Where every capture cuts, a piece with one stops the node whatever it takes.
    constexpr bool QuietMayCut  = Cut == QUIET_CUT;
    const bool everyCaptureCuts = Cut != LARGE_CUT && GameCodesOnly;
    const SquareSet* quietStops = QuietMayCut ? QuietStops(cut) : nullptr;
    const SquareSet plainStops  = QuietMayCut && cut <= 0 ? ~SquareSet{0} : 0;  // a rook's or queen's quiet moves
    CountedBest counted{{0, 0, 0, 0, 0, 0, 0}, 0};
    SquareSet countedBonuses = 0;        // the origin bonuses of `counted.movesFrom` that hold targets, by bit
    int best                 = INT_MIN;  // of the walked pieces' leaves
    int result               = 0;
    int stopBit              = 0;  // the piece at which the node stops
    // A piece with `targets`: counted if no move may cut or capture a king, else the node stops at
    // the first such move in walk order. True when the node stops.
    const auto count = [&](auto typeTag, int bit, SquareSet targets) OSTREL_ALWAYS_INLINE {
        constexpr int Type        = decltype(typeTag)::value;
        constexpr bool BonusPiece = Type != ROOK_TYPE && Type != QUEEN_TYPE;
        const SquareSet quiet     = targets & pawns.empty;
        const SquareSet captures  = targets ^ quiet;  // targets hold no own piece
        const int originBonus     = BonusPiece ? BULK.bonusOf[bit] : 0;
        SquareSet stops           = 0;
        if constexpr (QuietMayCut) stops = quiet & (BonusPiece ? quietStops[originBonus] : plainStops);
        if (captures) {
            if (everyCaptureCuts) {
                stops |= captures;
            } else {
                for (SquareSet set = captures; set; set &= set - 1) {
                    const int targetBit = LowestBit(set);
                    const Square target = BULK.squareOf[targetBit];
                    int delta           = BULK.captureGain[Board[target] & VALUE_MASK];
                    if constexpr (BonusPiece) delta += BULK.bonusOf[targetBit] - originBonus;
                    if (delta >= cut) stops |= BitAt(targetBit);  // a king's capture too
                }
            }
        }
        if (stops) {
            // The walk stops at its first move onto one of `stops`, after counting the moves
            // before it: a king capture ends the node uncounted, a cut counted.
            int before      = 0;
            const int first = FirstStop<Type>(bit, targets, stops, before);
            const bool king = IsKing(Board[BULK.squareOf[first]]);
            leaves += before + (king ? 0 : 1);
            result  = king ? KING_CAPTURE_SCORE : beta;
            stopBit = bit;
            return true;
        }
        if constexpr (BonusPiece) {
            counted.movesFrom[originBonus] |= targets;
            countedBonuses |= BitAt(originBonus);
        } else {
            counted.plainMoves |= targets;
        }
        leaves += CountOf(targets);
        return false;
    };
    // A walked pawn none of whose moves reaches the en-passant square: its moves in WalkPawn's
    // order, each scored as its leaf. True when the node stops.
    constexpr int Up    = Colour == 0 ? 1 : -1;
    const auto walkPawn = [&](int bit, Square origin, PieceCode mover) OSTREL_ALWAYS_INLINE {
        const int originBonus = Board[origin + BONUS_OFFSET];
        // The leaf of its move onto `target`, as WalkedLeaf and ScoreLeaf score it.
        const auto leaf = [&](Square target, int step, PieceCode victim) OSTREL_ALWAYS_INLINE {
            if (IsKing(victim)) {
                result = KING_CAPTURE_SCORE;
                return true;
            }
            int delta = (victim & VALUE_MASK) * MATERIAL_UNIT + Board[target + BONUS_OFFSET] - originBonus;
            if ((step + target + 1) & 0x80) delta += PROMOTION_GAIN;
            ++leaves;
            if (eval + delta >= beta) {
                result = beta;
                return true;
            }
            if (eval + delta > best) best = eval + delta;
            return false;
        };
        const auto capture = [&](int step) OSTREL_ALWAYS_INLINE {
            const Square target = origin + step;
            if (!IsOnBoard(target)) return false;
            const PieceCode victim = Board[target];
            return victim && !(victim & SideBit(Colour)) && leaf(target, step, victim);
        };
        bool stops = capture(15 * Up);
        if (!stops) {
            const Square ahead = origin + 16 * Up;
            if (IsOnBoard(ahead) && !Board[ahead]) {
                stops                 = leaf(ahead, 16 * Up, 0);
                const Square twoAhead = ahead + 16 * Up;
                if (!stops && (mover & UNMOVED) && IsOnBoard(twoAhead) && !Board[twoAhead]) {
                    stops = leaf(twoAhead, 16 * Up, 0);
                }
            }
        }
        stops = stops || capture(17 * Up);
        if (stops) stopBit = bit;
        return stops;
    };
    using Knight = ValueTag<KNIGHT_TYPE>;
    using Bishop = ValueTag<BISHOP_TYPE>;
    using Rook   = ValueTag<ROOK_TYPE>;
    using Queen  = ValueTag<QUEEN_TYPE>;
    using King   = ValueTag<KING_TYPE>;
    for (SquareSet rest = own; rest;) {
        const int bit = LowestBit(rest);
        rest &= rest - 1;
        // The kind from the bit alone (handed_state.h): the square and the cell are read only
        // where a case needs them.
        const auto origin = [&] { return BULK.squareOf[bit]; };
        switch (Kinds.of[bit]) {
            case PAWN_KIND:
            case UNMOVED_PAWN_KIND:
                if (unsortedPawns) {
                    // The first pawn in walk order: all of them are sorted now.
                    SortPawns<Colour, QuietMayCut>(pawns, unsortedPawns, unmovedPawns & own, epSquare, cut,
                                                   everyCaptureCuts);
                    unsortedPawns = 0;
                    rest &= ~pawns.counted;
                    if (pawns.counted & BitAt(bit)) continue;
                }
                if (const Square from = origin(); epSquare - from != 15 * Up && epSquare - from != 16 * Up &&
                                                  epSquare - from != 17 * Up && epSquare - from != 32 * Up) {
                    if (walkPawn(bit, from, Board[from])) goto stop;
                    continue;
                }
                break;
            case KNIGHT_KIND:
                if (count(Knight{}, bit, BULK.knight[bit] & notOwn)) goto stop;
                continue;
            // A slider whose every neighbour on its rays holds an own piece has no move.
            case BISHOP_KIND:
                if ((BULK.diagonalNeighbours[bit] & notOwn) == 0) continue;
                if (count(Bishop{}, bit, BishopTargets(bit, occupied) & notOwn)) goto stop;
                continue;
            case ROOK_KIND:
                if ((BULK.lineNeighbours[bit] & notOwn) == 0) continue;
                if (count(Rook{}, bit, RookTargets(bit, occupied) & notOwn)) goto stop;
                continue;
            case QUEEN_KIND:
                if ((BULK.king[bit] & notOwn) == 0) continue;
                if (count(Queen{}, bit, (RookTargets(bit, occupied) | BishopTargets(bit, occupied)) & notOwn)) {
                    goto stop;
                }
                continue;
            case KING_KIND:
                if (count(King{}, bit, BULK.king[bit] & notOwn)) goto stop;
                continue;
            case UNMOVED_KING_KIND: {
                // On its start square: its steps, and castling by the walk's rule. An unmoved king
                // anywhere else is walked.
                const Square from = origin();
                if (from != (Colour == 0 ? 4 : 116)) break;
                SquareSet targets = BULK.king[bit] & notOwn;
                if (!Board[from + 1] && !Board[from + 2] && (Board[from + 3] & UNMOVED)) {
                    targets |= BitAt(bit + 2);
                }
                if (!Board[from - 1] && !Board[from - 2] && !Board[from - 3] && (Board[from - 4] & UNMOVED)) {
                    targets |= BitAt(bit - 2);
                }
                if (count(King{}, bit, targets)) goto stop;
                continue;
            }
            case WALKED_KIND:
                break;
            default:
                __builtin_unreachable();  // Kinds holds no other kind
        }
        {
            // Walked move by move: a pawn that may stop the node or change the board, or a piece no
            // game has.
            const BulkWalk walk =
                WalkPieceInBulkCount<Colour>(bit, Board[origin()], leaves, best, alpha, beta, epSquare, own);
            leaves = walk.leaves;
            best   = walk.best;
            if (walk.stops) {
                result  = walk.result;
                stopBit = bit;
                goto stop;
            }
            if (walk.boardChanged) {
                // The rest were walked: the pawns after this one are not counted.
                pawns.counted &= BitAt(bit) - 1;
                break;
            }
        }
    }
    leaves += PawnMoves<Colour>(pawns, pawns.counted);
    NodeCount += 1 + leaves;
    if (leaves == 0) return KingIsAttacked() ? ply - MATE_SCORE : 0;
    {
        // The largest delta counted, or alpha's.
        int largest = LargestCounted(counted, countedBonuses, alpha - eval, pawns.empty, other);
        if (pawns.captures > largest) largest = pawns.captures;
        const int push = PawnPushGain<Colour>(pawns);
        if (push > largest) largest = push;
        return best > eval + largest ? best : eval + largest;
    }
stop:
    // Where the node stops before its first pawn (White's back rank, mostly), no pawn was counted.
    if (const SquareSet before = pawns.counted & (BitAt(stopBit) - 1)) leaves += PawnMoves<Colour>(pawns, before);
    NodeCount += 1 + leaves;
    return result;
}

}  // namespace
