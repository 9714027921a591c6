// SPDX-License-Identifier: MIT
// The engine-wide state: the board with its bonus cells, the side to move and the search's counters.
#pragma once

#include <cstdint>

#include "board/pieces.h"

inline constexpr int BOARD_CELLS     = 128;
inline constexpr int STEP_TABLE_SIZE = 25;

// Entries 0..7 give each PieceType's start index; 8..24 are the zero-ended step lists.
inline constexpr int StepTable[STEP_TABLE_SIZE] = {
    10, 8,  21, 0,  8, 18, 0, 13,  // start index per piece type
    1,  16, 15, 17, 0,             // queen and king (the bishop starts at 15)
    14, 18, 31, 33, 0,             // knight
    1,  16, 0,                     // rook
    15, 16, 17, 0,                 // pawn
};

extern int Board[BOARD_CELLS];
extern int SideToMove;
extern int EvalScore;
// Wider than the other numbers so that no budget, however close to 2^31, can make it wrap.
extern std::int64_t NodeCount;
extern int NodeBudget;
extern int BestFrom;
extern int BestTo;
extern int LastEpSquare;
extern int LastCastleFrom;
extern int LastCastleThrough;

// Sets up the start position with White to move and forgets the last move's squares.
void ResetToStart();
