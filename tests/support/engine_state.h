// Test-side access to the engine-wide state: snapshots to compare, positions set up from a picture,
// command lines run inside the test process, and square and move text.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "search/move.h"

// Everything a position command builds and a search must leave as it found it.
struct EngineState {
    std::array<int, BOARD_CELLS> board;
    int sideToMove;
    int evalScore;
    int lastEpSquare;
    int lastCastleFrom;
    int lastCastleThrough;
    bool operator==(const EngineState&) const = default;
};

EngineState CaptureState();

// "e4" -> 52.
Square Sq(std::string_view text);
std::string SquareText(Square square);
std::string MoveText(const Move& move);

// Start values for the counters and the start position, so that a test does not depend on the ones
// before it (the engine's state is global in the test process).
void ResetEngine();

// Sets up a position from eight rows of eight characters, rank 8 first: "PNBRQK" white, "pnbrqk"
// black, "." empty; spaces and newlines are ignored. A piece standing on its start square as in the
// start position keeps UNMOVED, every other piece has its moved code. Bonus cells as after a reset,
// EvalScore 0, no Last squares, and the counters as ResetEngine leaves them.
void SetUpPosition(std::string_view picture, int sideToMove);

// Runs command lines through the engine's command loop inside this process (standard input and
// output redirected for the call) and returns what it wrote.
std::string RunLines(const std::string& input);

// The moves the walk produces for the side to move, as text, optionally only those from `origin`.
std::vector<std::string> ProducedMoves(Square epSquare, Square castleFrom, Square origin = NO_SQUARE);
// The same for the walk's legal moves.
std::vector<std::string> LegalMoves(Square epSquare, Square castleFrom);
