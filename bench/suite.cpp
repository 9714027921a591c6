// SPDX-License-Identifier: MIT
#include "bench/suite.h"

#include "board/board.h"
#include "frontend/position.h"
#include "frontend/word_cursor.h"
#include "search/root.h"

namespace {

// Replays a bench position through the position command's own code, searches it under a fixed node
// budget and packs the node total and the move as text. RunBenchPosition loads the command line
// into the shared LineBuffer, lets PositionCommand rebuild Board from it, then calls RootSearch
// and LegalReply as GoCommand does. These steps pass their data through engine-wide variables, so
// a run overwrites the current line, the position and the node counters, and two runs must not
// overlap.
void WriteSquare(char* out, Square square) {
    out[0] = static_cast<char>('a' + FileOf(square));
    out[1] = static_cast<char>('1' + RankOf(square));
}

}  // namespace

// Opening, middlegame, endgame, and the positions where the search's special rules act: a castling
// refutation, en passant, promotion, mate and stalemate.
const BenchPosition BenchSuite[BENCH_POSITIONS] = {
    {"start", "position startpos", 6000000},
    {"open-game", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6", 6000000},
    {"after-castling", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1", 6000000},
    {"castle-through-check", "position startpos moves e2e4 b7b6 g2g3 c8a6 f1h3 e7e6 g1f3 d7d6", 6000000},
    {"sicilian-en-passant",
     "position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 c1e3 e7e5 d4b3 c8e6 f2f3 b8d7 "
     "d1d2 f8e7 g2g4 h7h6 h2h4 b7b5 g4g5 b5b4 c3e2 h6g5 h4g5 f6h5 a2a4",
     6000000},
    {"promotion", "position startpos moves a2a4 b7b5 a4b5 c7c6 b5c6 d8b6 c6d7 e8d8", 6000000},
    {"pawn-endgame",
     "position startpos moves h2h4 c7c6 h1h2 e7e6 d2d3 h7h6 h2h1 d8h4 h1h4 h8h7 h4h6 h7h6 c1h6 g7h6 b2b4 f8b4 "
     "c2c3 b4c3 d1d2 c3d2 e1d2 a7a5 e2e4 b8a6 g2g4 b7b5 f2f3 d7d6 d2d1 a6b8 b1a3 b8a6 a3b5 c6b5 d1e1 e8d7 g1h3 "
     "d7e7 f1g2 c8b7 f3f4 h6h5 g4h5 b7e4 g2e4 g8h6 e4f5 a8e8 f5e6 e7d8 a2a3 f7e6 a1c1 a6c7 c1c7 d8c7 e1f2 a5a4 "
     "f2g2 e8d8 h3g5 h6f5 g5e6 c7b7 e6d8 b7c8 d8c6 c8d7 g2f1 d7c6 f1e2 f5d4 e2f2 d4e2 f2e2 c6b7 e2d2 b7b8 d2c2 "
     "b8c7 h5h6 c7d8 c2d2 d8d7 d2d1 d7e8 d1c1 e8f8 c1d1 d6d5 h6h7 f8f7 f4f5 f7e8 d1c2 e8d8 c2c3 d5d4 c3d4 d8d7 "
     "d4e4 d7c7 e4e3 c7b8 e3f2 b8c7 f2g1 c7c6 f5f6",
     6000000},
    {"mate-in-one", "position startpos moves e2e4 e7e5 d1h5 b8c6 f1c4 g8f6", 6000000},
    {"checkmated", "position startpos moves f2f3 e7e5 g2g4 d8h4", 6000000},
    {"stalemated",
     "position startpos moves e2e3 a7a5 d1h5 a8a6 h5a5 h7h5 h2h4 a6h6 a5c7 f7f6 c7d7 e8f7 d7b7 d8d3 b7b8 d3h7 "
     "b8c8 f7g6 c8e6",
     6000000},
};

BenchResult RunBenchPosition(const BenchPosition& position, int budget) {
    // Each command line counts its nodes from zero, as the command loop arranges.
    NodeCount = 0;
    LoadLine(position.position);
    // Takes off the word "position", as HandleLine does; PositionCommand itself skips only two
    // more, "startpos" and "moves", before it treats words as moves.
    NextWord();
    PositionCommand();

    // Drops whatever the replay counted, so that the result holds the nodes of this search alone.
    NodeCount   = 0;
    NodeBudget  = budget;
    Reply reply = LegalReply(RootSearch());

    BenchResult result{NodeCount, {}};
    WriteSquare(result.move, reply.from);
    WriteSquare(result.move + 2, reply.to);
    // The mover is read from its origin, so Board must still hold the position before the reply: a
    // pawn going from 100 (e7) to 116 (e8) has target rank 116 >> 4 = 7 and gets the "q".
    const bool promotion = IsPawn(Board[reply.from]) && (RankOf(reply.to) == 0 || RankOf(reply.to) == 7);
    result.move[4]       = promotion ? 'q' : '\0';
    result.move[5]       = '\0';
    return result;
}
