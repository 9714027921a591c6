// SPDX-License-Identifier: MIT
// The position command: the start position and the game's moves, replayed one by one.
#pragma once

// Rebuilds the position from "position startpos moves ..." (the first two words are passed over).
void PositionCommand();
