// SPDX-License-Identifier: MIT
// FastSearchEntry, the fast search as each processor path compiles it (paths/): the sets, kinds
// and flags from one pass over the board, then the node of the given depth.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "fast_search/attributes.h"
#include "fast_search/deep_node.h"
#include "fast_search/depth_two_node.h"
#include "fast_search/handed_state.h"
#include "fast_search/piece_kinds.h"
#include "fast_search/square_sets.h"

namespace {

// FastSearch on one path. A search nested in another (a mate probe) gives the outer one's handed
// state back, SetsDescribeBoard cleared if it changed the board.
OSTREL_ALWAYS_INLINE inline int FastSearchEntry(int depth, int alpha, int beta, int ply, Square epSquare,
                                                Square castleFrom, Square castleThrough) {
    const bool outer             = SetsDescribeBoard;
    const bool outerCodes        = GameCodesOnly;
    const PieceKinds outerKinds  = Kinds;
    const HandedPawns outerPawns = DepthTwoPawns;
    const int side               = SideToMove;
    // The sets, the kinds and the two flags in one pass over the board, passing over empty squares.
    SquareSet own = 0, other = 0, pawns = 0, unmoved = 0;
    bool describes = true, gameCodes = true;
    for (int bit = 0; bit < 64; ++bit) {
        const PieceCode code = Board[SquareOfBit(bit)];
        if (code == 0) continue;
        Kinds.of[bit]          = static_cast<std::uint8_t>(KindOf(code));
        const SquareSet square = BitAt(bit);
        if (code & side) own |= square;
        if (code & (side ^ SIDE_FLIP)) other |= square;
        const int colours = code & SIDE_FLIP;
        if (colours != WHITE && colours != BLACK) describes = false;
        const int value = code & VALUE_MASK;
        if (value == PAWN_VALUE) {
            pawns |= square;
            if (code & UNMOVED) unmoved |= square;
        } else if (value != KING_VALUE && value != KNIGHT_VALUE && value != BISHOP_VALUE && value != ROOK_VALUE &&
                   value != QUEEN_VALUE) {
            gameCodes = false;
        }
    }
    SetsDescribeBoard = describes;
    GameCodesOnly     = gameCodes;
    int result        = 0;
    if (depth == 2) {
        const bool castled = castleFrom != NO_SQUARE || castleThrough != NO_SQUARE;
        if (ply == 0) {
            result = castled ? DepthTwoNodeOfSideToMove<true, true>(alpha, beta, ply, epSquare, castleFrom,
                                                                    castleThrough, own, other, pawns, unmoved)
                             : DepthTwoNodeOfSideToMove<true, false>(alpha, beta, ply, epSquare, castleFrom,
                                                                     castleThrough, own, other, pawns, unmoved);
        } else {
            result = castled ? DepthTwoNodeOfSideToMove<false, true>(alpha, beta, ply, epSquare, castleFrom,
                                                                     castleThrough, own, other, pawns, unmoved)
                             : DepthTwoNodeOfSideToMove<false, false>(alpha, beta, ply, epSquare, castleFrom,
                                                                      castleThrough, own, other, pawns, unmoved);
        }
    } else {
        result = DeepNode(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough, own, other, pawns, unmoved);
    }
    SetsDescribeBoard = outer && SetsDescribeBoard;
    GameCodesOnly     = outerCodes;
    Kinds             = outerKinds;
    DepthTwoPawns     = outerPawns;
    return result;
}

}  // namespace
