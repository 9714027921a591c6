// SPDX-License-Identifier: MIT
#include "board/board.h"

// Defines the state that the commands and the search share; ResetToStart rewrites all 128 board
// cells and the last move's squares but leaves NodeCount, NodeBudget, BestFrom and BestTo as they
// were.
int Board[BOARD_CELLS];
int SideToMove;
int EvalScore;
std::int64_t NodeCount;
int NodeBudget = INITIAL_NODE_BUDGET;
int BestFrom;
int BestTo;
int LastEpSquare;
int LastCastleFrom;
int LastCastleThrough;

namespace {

// White's back rank from a to h; Black's is the same with the colour bits swapped.
constexpr int BACK_RANK[8] = {
    UNMOVED | WHITE | ROOK_VALUE,   UNMOVED | WHITE | KNIGHT_VALUE, UNMOVED | WHITE | BISHOP_VALUE,
    UNMOVED | WHITE | QUEEN_VALUE,  UNMOVED | WHITE | KING_VALUE,   UNMOVED | WHITE | BISHOP_VALUE,
    UNMOVED | WHITE | KNIGHT_VALUE, UNMOVED | WHITE | ROOK_VALUE,
};

constexpr int Min(int a, int b) {
    return a < b ? a : b;
}

}  // namespace

void ResetToStart() {
    LastCastleThrough = LastCastleFrom = LastEpSquare = NO_SQUARE;
    EvalScore                                         = 0;
    for (int rank = 0; rank < 8; ++rank) {
        for (int file = 0; file < 8; ++file) {
            const Square square = rank * 16 + file;
            int piece           = 0;
            if (rank == 0) piece = BACK_RANK[file];
            if (rank == 1) piece = UNMOVED | WHITE | PAWN_VALUE;
            if (rank == 6) piece = UNMOVED | BLACK | PAWN_VALUE;
            // The XOR turns WHITE (0x40) into BLACK (0x20) and leaves UNMOVED and the value code
            // alone.
            if (rank == 7) piece = BACK_RANK[file] ^ SIDE_FLIP;
            Board[square]                = piece;
            // The bonus grows from the edges to the centre: a1 gets 0 + 0 = 0, d4 gets 3 + 3 = 6,
            // the largest.
            Board[square + BONUS_OFFSET] = Min(file, 7 - file) + Min(rank, 7 - rank);
        }
    }
    SideToMove = WHITE;
}
