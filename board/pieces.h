// SPDX-License-Identifier: MIT
// Squares, piece codes and the engine's shared constants.
#pragma once

// A square is rank * 16 + file; files 8..15 of each row hold bonuses, not pieces.
using Square = int;
// A piece is one int: value code in bits 0..4, colour in bits 5..6, UNMOVED in bit 7.
using PieceCode = int;

inline constexpr int VALUE_MASK     = 31;  // ValueCode: material value in units of 50
inline constexpr int TYPE_MASK      = 7;   // PieceType: selects the step list
inline constexpr int SLIDER         = 0x08;
inline constexpr int BLACK          = 0x20;
inline constexpr int WHITE          = 0x40;
inline constexpr int UNMOVED        = 0x80;
inline constexpr int MOVED_MASK     = 0x7f;  // clears UNMOVED
inline constexpr int SIDE_FLIP      = 0x60;  // WHITE | BLACK
inline constexpr int PROMOTION_MASK = 0x1b;  // pawn code XOR this is a queen of its colour
inline constexpr int OFF_BOARD      = 0x88;  // (v & OFF_BOARD) != 0 for any v off the board
inline constexpr int BONUS_OFFSET   = 8;     // Board[s + 8] is the positional bonus of s

inline constexpr int BISHOP_TYPE = 0;
inline constexpr int QUEEN_TYPE  = 1;
inline constexpr int PAWN_TYPE   = 2;
inline constexpr int KING_TYPE   = 4;
inline constexpr int ROOK_TYPE   = 5;
inline constexpr int KNIGHT_TYPE = 7;

inline constexpr int PAWN_VALUE   = 2;
inline constexpr int KING_VALUE   = 4;
inline constexpr int KNIGHT_VALUE = 7;
inline constexpr int BISHOP_VALUE = 8;
inline constexpr int ROOK_VALUE   = 13;
inline constexpr int QUEEN_VALUE  = 25;

inline constexpr int NO_SQUARE           = 19998;
inline constexpr int KING_CAPTURE_SCORE  = 19998;
inline constexpr int SCORE_BOUND         = 9999;
inline constexpr int MATE_SCORE          = 4999;
inline constexpr int LEGAL_THRESHOLD     = -19997;  // a negated child score at or above this is legal
inline constexpr int MATERIAL_UNIT       = 50;
inline constexpr int PROMOTION_GAIN      = (QUEEN_VALUE - PAWN_VALUE) * MATERIAL_UNIT;
inline constexpr int EN_PASSANT_GAIN     = PAWN_VALUE * MATERIAL_UNIT;
inline constexpr int BONUS_PIECE_LIMIT   = 8;  // bonus counts for value codes up to a bishop's
inline constexpr int INITIAL_NODE_BUDGET = 16777216;

inline constexpr bool IsOnBoard(int v) {
    return (v & OFF_BOARD) == 0;
}
inline constexpr bool IsPawn(PieceCode code) {
    return (code & TYPE_MASK) == PAWN_TYPE;
}
inline constexpr bool IsKing(PieceCode code) {
    return (code & TYPE_MASK) == KING_TYPE;
}
inline constexpr int FileOf(Square s) {
    return s & 15;
}
inline constexpr int RankOf(Square s) {
    return s >> 4;
}
