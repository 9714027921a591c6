// SPDX-License-Identifier: MIT
// The pawns of a bulk-counted depth-2 node (bulk_count.h), counted for the whole board at once.
//
// What: the sort of a side's pawns into those counted in bulk and those scored move by move, the
// number of the counted pawns' moves, and the largest gain of their pushes. Why: a pawn's moves
// are shifts of the pawn set, so all the counted pawns cost a few operations together, and the
// sort runs once per node, when the walk reaches its first pawn.
#pragma once

#include <climits>

#include "board/board.h"
#include "search/bulk_tables.h"
#include "search/square_sets.h"

namespace {

constexpr SquareSet FILE_A = 0x0101010101010101ULL;
constexpr SquareSet FILE_H = FILE_A << 7;
constexpr SquareSet RankSet(int rank) {
    return SquareSet{0xff} << (8 * rank);
}

// The pawn sets of the depth-2 node about to run (the board's pawns, and those unmoved), written
// by its caller just before the call and read by the node as it starts, before anything it calls
// can write them again: in engine-wide state, so that all of the node's arguments go in registers
// and its choice (frontier.h) passes them on untouched.
struct HandedPawns {
    SquareSet pawns;
    SquareSet unmoved;
};
HandedPawns DEPTH_TWO_PAWNS{};

// The pawns of a node counted in bulk, and what their count needs.
struct PawnCount {
    SquareSet counted;  // pawns none of whose moves may cut, capture a king or change the board
    SquareSet unmoved;
    SquareSet empty;
    SquareSet enemy;
    int captures;  // the largest delta of the sorted pawns' captures, or INT_MIN
};

// The moves of the pawns of `pawns` (a part of `counts.counted`): pushes, double pushes, captures.
template <int Colour>
[[gnu::always_inline]] inline int PawnMoves(const PawnCount& counts, SquareSet pawns) {
    // Single and double pushes end on different squares (a double push needs the square a single
    // push would leave from empty), and captures on the other side's: three sets in one count.
    const SquareSet unmoved = pawns & counts.unmoved;
    if constexpr (Colour == 0) {
        const SquareSet pushes  = (pawns << 8) & counts.empty;
        const SquareSet doubles = (((unmoved << 8) & counts.empty) << 8) & counts.empty;
        return CountOf(pushes | doubles | (((pawns & ~FILE_A) << 7) & counts.enemy)) +
               CountOf(((pawns & ~FILE_H) << 9) & counts.enemy);
    } else {
        const SquareSet pushes  = (pawns >> 8) & counts.empty;
        const SquareSet doubles = (((unmoved >> 8) & counts.empty) >> 8) & counts.empty;
        return CountOf(pushes | doubles | (((pawns & ~FILE_H) >> 7) & counts.enemy)) +
               CountOf(((pawns & ~FILE_A) >> 9) & counts.enemy);
    }
}

// The largest delta of the pushes of the counted pawns: 2 (the double step), 1 (toward the
// middle), 0 (across it) or -1 (beyond it); INT_MIN if none can push.
template <int Colour>
[[gnu::always_inline]] inline int PawnPushGain(const PawnCount& counts) {
    const SquareSet pushers = counts.counted & (Colour == 0 ? counts.empty >> 8 : counts.empty << 8);
    if (!pushers) return INT_MIN;
    if (pushers & counts.unmoved & (Colour == 0 ? counts.empty >> 16 : counts.empty << 16)) return 2;
    if (pushers & (Colour == 0 ? RankSet(1) | RankSet(2) : RankSet(6) | RankSet(5))) return 1;
    if (pushers & (Colour == 0 ? RankSet(3) : RankSet(4))) return 0;
    return -1;
}

// Sorts the pawns of `pawns` (of the side whose colour is `Colour`, 0 for White) into those counted
// in bulk and the rest, which are walked: a pawn that may promote, reach the en-passant square,
// stands where no game puts one, or has a move whose delta is `cut` or more. Where every capture
// cuts (`everyCaptureCuts`), a pawn with a capture is walked without a look at its victims: the
// node stops at it or before. Else the largest delta of the captures goes to `counts.captures`.
// Unless `QuietMayCut`, the cut exceeds 6 and no push reaches it.
template <int Colour, bool QuietMayCut>
[[gnu::always_inline]] inline void SortPawns(PawnCount& counts, SquareSet pawns, SquareSet unmoved, Square epSquare,
                                             int cut, bool everyCaptureCuts) {
    const auto ahead = [](SquareSet set, int ranks) __attribute__((always_inline)) {
        return Colour == 0 ? set << (8 * ranks) : set >> (8 * ranks);
    };
    counts.unmoved  = unmoved;
    SquareSet walks = Colour == 0 ? (pawns & (RankSet(0) | RankSet(6) | RankSet(7))) | (unmoved & ~RankSet(1))
                                  : (pawns & (RankSet(0) | RankSet(1) | RankSet(7))) | (unmoved & ~RankSet(6));
    // By table, with no branch on whether the node has an en-passant square: most have none.
    static_assert(!IsOnBoard(NO_SQUARE & 127));
    walks |= pawns & BULK.epReach[Colour][epSquare & 127];
    const SquareSet rest = pawns & ~walks;
    // Captures toward the a-file, then toward the h-file, by the square taken.
    constexpr int TakeA    = Colour == 0 ? 7 : -9;
    constexpr int TakeH    = Colour == 0 ? 9 : -7;
    const SquareSet takesA = ahead(rest & ~FILE_A, 1) >> 1 & counts.enemy;
    const SquareSet takesH = ahead(rest & ~FILE_H, 1) << 1 & counts.enemy;
    if (everyCaptureCuts) {
        if constexpr (Colour == 0) {
            walks |= takesA >> TakeA | takesH >> TakeH;
        } else {
            walks |= takesA << -TakeA | takesH << -TakeH;
        }
    } else {
        int largest        = INT_MIN;
        const auto capture = [&](int bit, int origin) __attribute__((always_inline)) {
            const Square target = BULK.squareOf[bit];
            const int delta = BULK.captureGain[Board[target] & VALUE_MASK] + BULK.bonusOf[bit] - BULK.bonusOf[origin];
            // A king's capture too; and then the node stops, and its largest delta is never read.
            if (delta >= cut) walks |= BitAt(origin);
            if (delta > largest) largest = delta;
        };
        for (SquareSet set = takesA; set; set &= set - 1) capture(LowestBit(set), LowestBit(set) - TakeA);
        for (SquareSet set = takesH; set; set &= set - 1) capture(LowestBit(set), LowestBit(set) - TakeH);
        counts.captures = largest;
    }
    // A push gains 2, 1, 0 or -1 (see PawnPushGain): a pusher walks where its gain reaches the cut.
    if (QuietMayCut && cut <= 2) {
        const SquareSet pushers = rest & (Colour == 0 ? counts.empty >> 8 : counts.empty << 8);
        walks |= pushers & unmoved & (Colour == 0 ? counts.empty >> 16 : counts.empty << 16);
        if (cut <= 1) walks |= pushers & (Colour == 0 ? RankSet(1) | RankSet(2) : RankSet(6) | RankSet(5));
        if (cut <= 0) walks |= pushers & (Colour == 0 ? RankSet(3) : RankSet(4));
        if (cut <= -1) walks |= pushers;
    }
    counts.counted = pawns & ~walks;
}

}  // namespace
