// SPDX-License-Identifier: MIT
// The pawns of a bulk-counted depth-2 node, counted for the whole board at once by shifts of the
// pawn set: their sort into counted and walked pawns, their number of moves, their largest gain.
#pragma once

#include <climits>

#include "board/board.h"
#include "fast_search/attributes.h"
#include "fast_search/bulk_count_tables.h"
#include "fast_search/square_sets.h"

namespace {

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
OSTREL_ALWAYS_INLINE inline int PawnMoves(const PawnCount& counts, SquareSet pawns) {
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
OSTREL_ALWAYS_INLINE inline int PawnPushGain(const PawnCount& counts) {
    const SquareSet pushers = counts.counted & (Colour == 0 ? counts.empty >> 8 : counts.empty << 8);
    if (!pushers) return INT_MIN;
    if (pushers & counts.unmoved & (Colour == 0 ? counts.empty >> 16 : counts.empty << 16)) return 2;
    if (pushers & (Colour == 0 ? RankSet(1) | RankSet(2) : RankSet(6) | RankSet(5))) return 1;
    if (pushers & (Colour == 0 ? RankSet(3) : RankSet(4))) return 0;
    return -1;
}

// Sorts `pawns` into those counted in bulk and those walked: a pawn that may promote, reach the
// en-passant square, stands where no game puts one, or has a move whose delta reaches `cut`. Where
// `everyCaptureCuts`, a pawn with a capture is walked unscored; else the largest capture delta
// goes to `counts.captures`. Unless `QuietMayCut`, no push reaches the cut.
template <int Colour, bool QuietMayCut>
OSTREL_ALWAYS_INLINE inline void SortPawns(PawnCount& counts, SquareSet pawns, SquareSet unmoved, Square epSquare,
                                           int cut, bool everyCaptureCuts) {
    const auto ahead = [](SquareSet set, int ranks)
                           OSTREL_ALWAYS_INLINE { return Colour == 0 ? set << (8 * ranks) : set >> (8 * ranks); };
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
        const auto capture = [&](int bit, int origin) OSTREL_ALWAYS_INLINE {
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
