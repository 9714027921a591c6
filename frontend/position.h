// SPDX-License-Identifier: MIT
// The position command: the start position and the game's moves, replayed one by one.
#pragma once

// Rebuilds the position from "position startpos moves ..." (the first two words are passed over).
void PositionCommand();
// Plays one move word ("e2e4", "e7e8n") as the position command does, if the side to move has it.
void PlayMoveWord(const char* word);
