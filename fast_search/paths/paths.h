// SPDX-License-Identifier: MIT
// The fast search as compiled for each processor path; FastSearch calls the one chosen.
#pragma once

#include "board/pieces.h"

// For any x86-64 processor.
int FastSearchPortable(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                       Square castleThrough);
// For processors with the POPCNT instruction.
int FastSearchWithPopcount(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                           Square castleThrough);
// For processors with POPCNT, BMI1, BMI2 and LZCNT and a fast PEXT; PrepareBmi2Path first, once.
int FastSearchWithBmi2(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom,
                       Square castleThrough);
void PrepareBmi2Path();
