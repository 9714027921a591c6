// The move walk with make and unmake: the order moves come in, the special moves' effects and
// deltas, and make/unmake leaving everything as it was.
#include "search/walk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "search/legality.h"
#include "search/make.h"
#include "support/engine_state.h"

namespace {

using Moves = std::vector<std::string>;

// The space added to the text ends the last word, so no extra step is needed after the loop. Runs
// of spaces and an empty text give no empty words.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + ' ') {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// Plays the moves through the command loop, so the Last squares are set as a real position line
// sets them. Each played move flips the side: after three moves Black must be to move, after none
// White. A single move left out therefore shows up as the wrong side.
void PlayGame(const std::string& moves) {
    ResetEngine();
    RunLines("position startpos moves " + moves + "\n");
    ASSERT_EQ(SideToMove, Split(moves).size() % 2 ? BLACK : WHITE) << "a move of the line was not played";
}

// Returning true stops the walk at the first match, and an empty result means the walk never
// produced the move. The walk gets the Last squares, so an en passant capture or a castling reply
// made possible by the previous move is found too.
std::optional<Move> FindMove(const std::string& text) {
    std::optional<Move> found;
    WalkMoves(LastEpSquare, LastCastleFrom, [&](const Move& move) {
        if (MoveText(move) != text) return false;
        found = move;
        return true;
    });
    return found;
}

// The expected moves are compared as a vector, so a right set of moves in another order fails as
// well.
struct WalkCase {
    const char* name;
    const char* game;    // moves from the start position
    const char* origin;  // only the moves of this square, or "" for all
    Moves expected;
};

// GoogleTest finds this overload by its argument type and prints the case's name instead of its
// raw bytes.
void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class WalkOrder : public testing::TestWithParam<WalkCase> {};

TEST_P(WalkOrder, ProducesExactlyTheseMovesInThisOrder) {
    const WalkCase& c = GetParam();
    PlayGame(c.game);
    // An empty origin becomes NO_SQUARE, which ProducedMoves takes as no filter.
    const Square origin = *c.origin ? Sq(c.origin) : NO_SQUARE;
    EXPECT_EQ(ProducedMoves(LastEpSquare, LastCastleFrom, origin), c.expected);
}

// Several cases come in pairs that differ in one condition. After e7e5 the pawn on d5 may take on
// e6, and d5e6 follows the push d5d6; after g1f3 a7a6 the chance is gone and d5d6 stands alone.
// Castling comes straight after the king's single step in the same direction, e1f1 then e1g1. A
// king or rook that went away and came back gives the step without the castling move, since
// returning does not restore UNMOVED.
INSTANTIATE_TEST_SUITE_P(
    Games, WalkOrder,
    testing::Values(
        WalkCase{
            "StartPosition", "", "", {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4",
                                      "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"}},
        WalkCase{"BlackAfterE4", "e2e4", "", {"a7a6", "a7a5", "b7b6", "b7b5", "c7c6", "c7c5", "d7d6",
                                              "d7d5", "e7e6", "e7e5", "f7f6", "f7f5", "g7g6", "g7g5",
                                              "h7h6", "h7h5", "b8c6", "b8a6", "g8h6", "g8f6"}},
        WalkCase{"EnPassantComesLast", "e2e4 d7d5 e4d5 e7e5", "d5", {"d5d6", "d5e6"}},
        WalkCase{"NoEnPassantAMoveLater", "e2e4 d7d5 e4d5 e7e5 g1f3 a7a6", "d5", {"d5d6"}},
        WalkCase{"KingsideCastlingAfterTheFirstStep", "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6", "e1", {"e1f1", "e1g1", "e1e2"}},
        WalkCase{
            "QueensideCastlingAfterTheFirstStep", "d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7", "e1", {"e1d1", "e1c1"}},
        WalkCase{
            "NoQueensideCastlingWithAPieceOnB1", "d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 c3b1 c6b8", "e1", {"e1d1"}},
        WalkCase{"BlackCastlesKingside", "e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 d2d3", "e8", {"e8f8", "e8g8", "e8e7"}},
        WalkCase{
            "NoCastlingForAKingThatMoved", "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1e2 a7a6 e2e1 a6a5", "e1", {"e1f1", "e1e2"}},
        WalkCase{"NoCastlingWithARookThatMoved",
                 "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 h1g1 a7a6 g1h1 a6a5",
                 "e1",
                 {"e1f1", "e1e2"}},
        WalkCase{"NoCastlingPastAnOwnPiece", "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 c4f1 f6g8", "e1", {"e1e2"}},
        WalkCase{"PawnBlockedTwoAheadSingleStepOnly", "d2d4 e7e5 d4d5 e5e4", "e2", {"e2e3"}},
        WalkCase{"PawnBlockedOneAheadNoStraightMove", "g1f3 a7a6", "f2", {}},
        WalkCase{"BlackEnPassantTowardTheAFile", "e2e4 d7d5 e4e5 d5d4 c2c4", "d4", {"d4d3", "d4c3"}},
        WalkCase{"BlackPawnCapturesTowardTheHFileFirst", "e2e4 d7d5 c2c4", "d5", {"d5e4", "d5d4", "d5c4"}}),
    [](const testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

// A king step toward the corner onto an enemy piece is a capture; the castling step must not follow.
TEST(WalkOrder, NoCastlingAfterACaptureNextToTheKing) {
    // King and rooks stand on their start squares and so carry UNMOVED, which leaves the black
    // bishop on f1 as the one thing against castling kingside. The queenside serves as the
    // control: e1d1 goes to an empty square and e1c1 follows it.
    SetUpPosition(
        "....k..."
        "........"
        "........"
        "........"
        "........"
        "........"
        "........"
        "R...Kb.R",
        WHITE);
    EXPECT_EQ(ProducedMoves(NO_SQUARE, NO_SQUARE, Sq("e1")), (Moves{"e1f1", "e1d1", "e1c1", "e1e2", "e1d2", "e1f2"}));
}

// Every ray of a slider in the table's order, nearest square first, up to the edge or a capture.
TEST(WalkOrder, RaysOfAQueenInTheirOrder) {
    // Both kings stand off the queen's lines. The ray toward h8 ends with the capture on g7, so
    // d4h8 must be missing, while the other seven rays run to the edge.
    SetUpPosition(
        "........"
        "......p."
        ".......k"
        "........"
        "...Q...."
        "........"
        ".......K"
        "........",
        WHITE);
    EXPECT_EQ(ProducedMoves(NO_SQUARE, NO_SQUARE, Sq("d4")),
              (Moves{"d4e4", "d4f4", "d4g4", "d4h4", "d4c4", "d4b4", "d4a4", "d4d5", "d4d6",
                     "d4d7", "d4d8", "d4d3", "d4d2", "d4d1", "d4c5", "d4b6", "d4a7", "d4e3",
                     "d4f2", "d4g1", "d4e5", "d4f6", "d4g7", "d4c3", "d4b2", "d4a1"}));
}

// The last three fields are what MakeMove returns for the next walk, with NONE where the move
// creates no such square. The delta is counted from the mover's side.
struct MakeCase {
    const char* name;
    const char* game;
    const char* move;
    int delta;
    std::vector<std::pair<const char*, int>> cells;  // square -> code after the make
    int newEpSquare;
    int kingOrigin;
    int crossedSquare;
};

void PrintTo(const MakeCase& c, std::ostream* os) {
    *os << c.name;
}

class MakeUnmake : public testing::TestWithParam<MakeCase> {};

TEST_P(MakeUnmake, ChangesTheseCellsAndUnmakeRestoresAll) {
    const MakeCase& c = GetParam();
    PlayGame(c.game);
    // The case's move is taken from the walk rather than built by hand, so MakeMove gets the same
    // fields as it does in a search.
    const std::optional<Move> move = FindMove(c.move);
    ASSERT_TRUE(move) << c.move << " is not produced";
    const EngineState before = CaptureState();
    // Making and unmaking must be given the same en passant square, the one that was valid before
    // the move.
    const int ep             = LastEpSquare;

    const MoveEffect effect = MakeMove(*move, ep);
    EXPECT_EQ(effect.delta, c.delta);
    // The score is kept for the side to move, so the mover's gain is added and the sign then
    // turned. From 0, e2e4 with a delta of 2 leaves -2 for Black.
    EXPECT_EQ(EvalScore, -before.evalScore - c.delta);
    EXPECT_EQ(SideToMove, before.sideToMove ^ SIDE_FLIP);
    for (const auto& [square, code] : c.cells) EXPECT_EQ(Board[Sq(square)], code) << square;
    EXPECT_EQ(effect.newEpSquare, c.newEpSquare);
    EXPECT_EQ(effect.kingOrigin, c.kingOrigin);
    EXPECT_EQ(effect.crossedSquare, c.crossedSquare);

    UnmakeMove(*move, effect, ep);
    // The snapshot spans the whole board, so this also catches a change on a square that the case
    // does not list.
    EXPECT_EQ(CaptureState(), before);
}

constexpr int NONE = NO_SQUARE;

// Squares given as numbers follow rank * 16 + file: 36 is e3, the square e2e4 passes over. In
// castling the rook arrives as 0xcd, still with its UNMOVED bit, while the rook moved by h1h3
// becomes 0x4d. En passant must also empty a square that is neither origin nor target, such as e5
// after d5e6. Castling returns the square the king left and the one it crossed, e1 and f1 on
// White's kingside, because the reply may depend on them.
INSTANTIATE_TEST_SUITE_P(
    Moves, MakeUnmake,
    testing::Values(
        MakeCase{"DoubleStep", "", "e2e4", 2, {{"e4", 0x42}, {"e2", 0}}, 36, NONE, NONE},
        MakeCase{"KnightKeepsNoUnmoved", "", "g1f3", 3, {{"f3", 0x47}, {"g1", 0}}, NONE, NONE, NONE},
        MakeCase{"BlackDoubleStep", "e2e4", "d7d5", 2, {{"d5", 0x22}}, Sq("d6"), NONE, NONE},
        MakeCase{"PawnCapture", "e2e4 d7d5", "e4d5", 100, {{"d5", 0x42}, {"e4", 0}}, NONE, NONE, NONE},
        MakeCase{"EnPassantRemovesThePawn",
                 "e2e4 d7d5 e4d5 e7e5",
                 "d5e6",
                 99,
                 {{"e6", 0x42}, {"e5", 0}, {"d5", 0}},
                 NONE,
                 NONE,
                 NONE},
        MakeCase{"BlackEnPassant",
                 "a2a3 e7e5 a3a4 e5e4 d2d4",
                 "e4d3",
                 99,
                 {{"d3", 0x22}, {"d4", 0}, {"e4", 0}},
                 NONE,
                 NONE,
                 NONE},
        MakeCase{"KingsideCastlingMovesTheRookUnchanged",
                 "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6",
                 "e1g1",
                 -2,
                 {{"g1", 0x44}, {"f1", 0xcd}, {"e1", 0}, {"h1", 0}},
                 NONE,
                 Sq("e1"),
                 Sq("f1")},
        MakeCase{"QueensideCastling",
                 "d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7",
                 "e1c1",
                 -1,
                 {{"c1", 0x44}, {"d1", 0xcd}, {"e1", 0}, {"a1", 0}, {"b1", 0}},
                 NONE,
                 Sq("e1"),
                 Sq("d1")},
        MakeCase{"BlackCastling",
                 "e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 d2d3",
                 "e8g8",
                 -2,
                 {{"g8", 0x24}, {"f8", 0xad}, {"e8", 0}, {"h8", 0}},
                 NONE,
                 Sq("e8"),
                 Sq("f8")},
        MakeCase{"BishopCountsBonus", "e2e4 a7a6", "f1c4", 3, {{"c4", 0x48}, {"f1", 0}}, NONE, NONE, NONE},
        MakeCase{"RookMoveHasNoBonus", "h2h4 a7a6", "h1h3", 0, {{"h3", 0x4d}}, NONE, NONE, NONE},
        MakeCase{
            "QueenCaptureCountsMaterialOnly", "e2e3 f7f6 d1h5 a7a6", "h5h7", 100, {{"h7", 0x59}}, NONE, NONE, NONE},
        MakeCase{"KingStepCountsBonus", "e2e4 a7a6", "e1e2", 1, {{"e2", 0x44}}, NONE, NONE, NONE}),
    [](const testing::TestParamInfo<MakeCase>& info) { return info.param.name; });

// Promotion fixtures: a lone pawn next to its last rank, with something to capture on either side.
struct PromotionCase {
    const char* name;
    const char* picture;
    int side;
    const char* move;
    // Written as a sum for captures, to keep the victim's share apart from the promotion's: taking
    // the rook on d8 gives 650 + 1149 = 1799.
    int delta;
    int code;  // what stands on the target after the make
};

void PrintTo(const PromotionCase& c, std::ostream* os) {
    *os << c.name;
}

class Promotion : public testing::TestWithParam<PromotionCase> {};

// Uses the same make, compare and unmake steps as MakeUnmake. The unmake has to turn the queen
// back into a pawn on the origin and put any captured piece back, or the final comparison fails.
TEST_P(Promotion, MakesAQueenOnlyOnTheLastRank) {
    const PromotionCase& c = GetParam();
    SetUpPosition(c.picture, c.side);
    const std::optional<Move> move = FindMove(c.move);
    ASSERT_TRUE(move) << c.move << " is not produced";
    const EngineState before = CaptureState();
    const Square ep          = LastEpSquare;  // none in a fixture
    const MoveEffect effect  = MakeMove(*move, ep);
    EXPECT_EQ(effect.delta, c.delta);
    EXPECT_EQ(Board[move->target], c.code);
    EXPECT_EQ(Board[move->origin], 0);
    UnmakeMove(*move, effect, ep);
    EXPECT_EQ(CaptureState(), before);
}

// The pawn on e7 has e8 free, a rook to take on d8 and a knight on f8.
constexpr const char* WHITE_ON_E7 =
    "...r.n.k"
    "....P..."
    "........"
    "........"
    "........"
    "........"
    "........"
    "......K.";
// The pawn on b2 can step to b1 or take on a1 and c1. The pawn on a3 is there for the
// counterexample, a step to rank 2 that must leave it a pawn.
constexpr const char* BLACK_ON_B2 =
    "....k..."
    "........"
    "........"
    "........"
    "........"
    "p......."
    ".p......"
    "R.N.K...";

// 0x59 is a white queen and 0x39 a black one. The last case expects 0x22, a black pawn, and a
// small negative delta with no promotion gain in it.
INSTANTIATE_TEST_SUITE_P(
    Pawns, Promotion,
    testing::Values(PromotionCase{"Push", WHITE_ON_E7, WHITE, "e7e8", 1149, 0x59},
                    PromotionCase{"CaptureTowardTheAFile", WHITE_ON_E7, WHITE, "e7d8", 650 + 1149, 0x59},
                    PromotionCase{"CaptureTowardTheHFile", WHITE_ON_E7, WHITE, "e7f8", 350 + 1148, 0x59},
                    PromotionCase{"BlackPush", BLACK_ON_B2, BLACK, "b2b1", 1149, 0x39},
                    PromotionCase{"BlackCaptureOfARook", BLACK_ON_B2, BLACK, "b2a1", 650 + 1148, 0x39},
                    PromotionCase{"BlackCaptureOfAKnight", BLACK_ON_B2, BLACK, "b2c1", 350 + 1150, 0x39},
                    PromotionCase{"BlackToRankTwoIsNoPromotion", BLACK_ON_B2, BLACK, "a3a2", -1, 0x22}),
    [](const testing::TestParamInfo<PromotionCase>& info) { return info.param.name; });

// Tries 8 files, 2 sides and 6 starting ranks, 96 single steps in all. Ranks count from 0 here, so
// White must promote only when stepping from 6 to 7 and Black only from 1 to 0.
TEST(Promotion, OnEveryFileExactlyTheLastRankPromotes) {
    for (int file = 0; file < 8; ++file) {
        for (const int side : {WHITE, BLACK}) {
            for (int rank = 1; rank <= 6; ++rank) {
                // The move below is never unmade, so each round has to start from a fresh state.
                ResetToStart();
                for (int square = 0; square < BOARD_CELLS; ++square) {
                    // A set bit 8 marks a bonus cell beside the board. Those keep their values,
                    // and only the 64 real squares are emptied.
                    if (!(square & 8)) Board[square] = 0;
                }
                const Square origin = rank * 16 + file;
                Board[origin]       = side | PAWN_VALUE;
                SideToMove          = side;
                const int step      = side == WHITE ? 16 : -16;
                // Built by hand, since the board holds a lone pawn and no kings and no walk is run
                // here. The final 0 means that nothing is captured.
                const Move move{origin, origin + step, step, Board[origin], 0};
                const int lastRank = side == WHITE ? 7 : 0;
                MakeMove(move, LastEpSquare);
                // The mask drops the side bits, so one comparison serves both colours.
                const bool promoted = (Board[origin + step] & VALUE_MASK) == QUEEN_VALUE;
                EXPECT_EQ(promoted, RankOf(origin + step) == lastRank) << SquareText(origin) << " side " << side;
            }
        }
    }
}

// Random games driven by the walk itself: at every position each produced move is made and unmade
// and must restore everything; the game then goes on with a random legal move. At the end the whole
// game is unmade back to the start position, and no move ever touched a bonus cell.
TEST(MakeUnmake, RandomGamesRestoreEverythingExactly) {
    // With a fixed seed and a plain remainder instead of a library distribution, every run draws
    // the same numbers, and a reported game number can be found again.
    std::mt19937 random(20261222);
    // UnmakeMove needs these three values, and the en passant square is the one from before the
    // move.
    struct Played {
        Move move;
        MoveEffect effect;
        Square epSquare;
    };
    // These count moves tried at every position, not just those the games went on with.
    int castlings = 0, enPassants = 0, promotions = 0;
    for (int game = 0; game < 60; ++game) {
        ResetEngine();
        const EngineState start = CaptureState();
        std::vector<Played> line;
        // The loop carries both squares itself, from each played move's effect into the next walk,
        // rather than through the Last squares.
        Square ep = NO_SQUARE, castleFrom = NO_SQUARE;
        for (int ply = 0; ply < 200; ++ply) {
            const EngineState here = CaptureState();
            std::vector<Move> legal;
            // The walk is still under way while its callback changes the board. Each move
            // therefore has to be undone before the callback returns, or the following moves would
            // come from a different position.
            WalkMoves(ep, castleFrom, [&](const Move& move) {
                const MoveEffect effect = MakeMove(move, ep);
                castlings += effect.kingOrigin != NO_SQUARE;
                enPassants += effect.enPassantCapture;
                // A pawn moved but something else stands on the target, so it promoted. This has
                // to be read before the unmake puts the pawn back.
                promotions += IsPawn(move.mover) && !IsPawn(Board[move.target]);
                UnmakeMove(move, effect, ep);
                EXPECT_EQ(CaptureState(), here) << "after " << MoveText(move) << " in game " << game;
                return false;
            });
            // The first walk also tries moves that are not legal, which must be restored as well;
            // the game itself may continue only with a legal one.
            WalkLegalMoves(ep, castleFrom, [&](const Move& move) {
                legal.push_back(move);
                return false;
            });
            // Mate or stalemate ends the game early; the checks below still run on the moves
            // played so far.
            if (legal.empty()) break;
            const Move move         = legal[random() % legal.size()];
            const MoveEffect effect = MakeMove(move, ep);
            // Stored before ep is replaced, so the entry keeps the square this move was made with.
            line.push_back({move, effect, ep});
            ep         = effect.newEpSquare;
            castleFrom = effect.kingOrigin;
        }
        // Checked while the game's moves are still on the board, so a write to a bonus cell that
        // unmaking would reverse is seen too.
        for (int s = 0; s < 128; ++s) {
            if (s & 8) {
                ASSERT_EQ(Board[s], start.board[static_cast<size_t>(s)]) << "bonus cell " << s;
            }
        }
        // Goes from the last move to the first, because an effect fits only the position right
        // after its own move.
        for (auto it = line.rbegin(); it != line.rend(); ++it) UnmakeMove(it->move, it->effect, it->epSquare);
        ASSERT_EQ(CaptureState(), start) << "game " << game;
    }
    // The special moves must have been made and unmade for the test to mean anything.
    EXPECT_GT(castlings, 0);
    EXPECT_GT(enPassants, 0);
    EXPECT_GT(promotions, 0);
}

}  // namespace
