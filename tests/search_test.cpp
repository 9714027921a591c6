// The node search: its results, node counts and best move on fixed lines, the budget, execute mode,
// and the refutation of castling out of or through check.
#include "search/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "search/make.h"
#include "search/walk.h"
#include "support/engine_state.h"

namespace {

constexpr const char* FOOLS_MATE = "f2f3 e7e5 g2g4 d8h4";
constexpr const char* STALEMATE =
    "e2e3 a7a5 d1h5 a8a6 h5a5 h7h5 h2h4 a6h6 a5c7 f7f6 c7d7 e8f7 d7b7 d8d3 b7b8 d3h7 b8c8 f7g6 c8e6";
constexpr const char* BISHOP_COVERS_F1 = "e2e4 b7b6 g2g3 c8a6 f1h3 e7e6 g1f3 d7d6";

// Marks BestFrom/BestTo so that a search which must not touch them shows it.
constexpr int UNTOUCHED = 119;

void PlayGame(const std::string& moves) {
    ResetEngine();
    RunLines("position startpos moves " + moves + "\n");
}

int SearchHere(int depth, int ply, int alpha = -SCORE_BOUND, int beta = SCORE_BOUND) {
    return Search(depth, alpha, beta, ply, LastEpSquare, LastCastleFrom, LastCastleThrough, NO_SQUARE, NO_SQUARE);
}

struct SearchCase {
    const char* name;
    const char* game;
    int depth;
    int ply;
    int budget;
    int result;
    long nodes;        // -1: not pinned
    const char* best;  // "" when BestFrom/BestTo must stay untouched
    int alpha = -SCORE_BOUND;
    int beta  = SCORE_BOUND;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class NodeSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(NodeSearch, ResultNodesAndBestMove) {
    const SearchCase& c = GetParam();
    PlayGame(c.game);
    const EngineState before = CaptureState();
    NodeBudget               = c.budget;
    NodeCount                = 0;
    BestFrom = BestTo = UNTOUCHED;

    EXPECT_EQ(SearchHere(c.depth, c.ply, c.alpha, c.beta), c.result);
    if (c.nodes >= 0) {
        EXPECT_EQ(NodeCount, c.nodes);
    }
    if (*c.best) {
        EXPECT_EQ(SquareText(BestFrom) + SquareText(BestTo), c.best);
    } else {
        EXPECT_EQ(BestFrom, UNTOUCHED);
        EXPECT_EQ(BestTo, UNTOUCHED);
    }
    EXPECT_EQ(CaptureState(), before) << "the search left the position changed";
}

constexpr int ALL = INITIAL_NODE_BUDGET;

INSTANTIATE_TEST_SUITE_P(
    Lines, NodeSearch,
    testing::Values(SearchCase{"LeafReturnsTheEvaluation", "e2e4", 1, 0, ALL, -2, 1, ""},
                    SearchCase{"StartDepth2", "", 2, 0, ALL, 3, 21, "b1c3"},
                    SearchCase{"StartDepth2AtPly1KeepsTheBestMove", "", 2, 1, ALL, 3, 21, ""},
                    SearchCase{"StartDepth3", "", 3, 0, ALL, 0, 103, "b1c3"},
                    SearchCase{"StartDepth4", "", 4, 0, ALL, 3, 1010, "b1c3"},
                    SearchCase{"FoolsMateAtPly1", FOOLS_MATE, 3, 1, ALL, -4998, -1, ""},
                    SearchCase{"FoolsMateAtTheRoot", FOOLS_MATE, 3, 0, ALL, -4999, -1, ""},
                    SearchCase{"FoolsMateUnseenAtDepth2", FOOLS_MATE, 2, 1, ALL, 4, -1, ""},
                    SearchCase{"StalemateAtDepth3", STALEMATE, 3, 1, ALL, 0, -1, ""},
                    SearchCase{"StalemateUnseenAtDepth2", STALEMATE, 2, 1, ALL, -1146, -1, ""},
                    // b1a3 is recorded; the budget runs out with b1c3, which scores more but comes too late.
                    SearchCase{"BudgetTestComesBeforeTheBestMove", "", 2, 0, 2, KING_CAPTURE_SCORE, 3, "b1a3"},
                    SearchCase{"BudgetZeroStillReachesOneLeaf", "", 3, 0, 0, KING_CAPTURE_SCORE, 3, ""},
                    SearchCase{"BudgetTenStopsAfterElevenNodes", "", 3, 0, 10, KING_CAPTURE_SCORE, 11, ""},
                    // A cutoff returns beta, not the score that reached it: b1c3's 3 here, the mate's 4998 below.
                    SearchCase{"CutoffReturnsBetaAtALeaf", "", 2, 1, ALL, 2, 3, "", -SCORE_BOUND, 2},
                    SearchCase{"CutoffReturnsBetaAtAMate", "f2f3 e7e5 g2g4", 4, 0, ALL, 4000, 2624, "d8h4",
                               -SCORE_BOUND, 4000}),
    [](const testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

struct ExecuteCase {
    const char* name;
    const char* move;
    int result;
    long nodes;
    bool played;
};

void PrintTo(const ExecuteCase& c, std::ostream* os) {
    *os << c.name;
}

class ExecuteMode : public testing::TestWithParam<ExecuteCase> {};

TEST_P(ExecuteMode, PlaysAProducedMoveForGoodAndNothingElse) {
    const ExecuteCase& c = GetParam();
    ResetEngine();
    const EngineState before = CaptureState();
    const Square from = Sq(std::string(c.move, 2)), to = Sq(std::string(c.move + 2, 2));
    EXPECT_EQ(Search(2, -SCORE_BOUND, SCORE_BOUND, 1, NO_SQUARE, NO_SQUARE, NO_SQUARE, from, to), c.result);
    EXPECT_EQ(NodeCount, c.nodes);
    if (!c.played) {
        EXPECT_EQ(CaptureState(), before);
        return;
    }
    EXPECT_EQ(Board[to], before.board[static_cast<size_t>(from)] & MOVED_MASK);
    EXPECT_EQ(Board[from], 0);
    EXPECT_EQ(SideToMove, BLACK);
    EXPECT_EQ(EvalScore, -2);
    EXPECT_EQ(LastEpSquare, Sq("e3"));
    EXPECT_EQ(LastCastleFrom, NO_SQUARE);
    EXPECT_EQ(LastCastleThrough, NO_SQUARE);
}

INSTANTIATE_TEST_SUITE_P(Start, ExecuteMode,
                         testing::Values(ExecuteCase{"E2E4", "e2e4", KING_CAPTURE_SCORE, 14, true},
                                         ExecuteCase{"E2E5IsNoMove", "e2e5", 3, 21, false}),
                         [](const testing::TestParamInfo<ExecuteCase>& info) { return info.param.name; });

// What a node of depth 3 gets back from the child of each of the side to move's moves from `origin`.
std::vector<std::pair<std::string, int>> ChildResults(Square origin) {
    std::vector<std::pair<std::string, int>> results;
    const Square ep = LastEpSquare;
    WalkMoves(ep, LastCastleFrom, [&](const Move& move) {
        if (move.origin != origin) return false;
        const MoveEffect effect = MakeMove(move, ep);
        const int child         = Search(2, -SCORE_BOUND, SCORE_BOUND, 1, effect.newEpSquare, effect.kingOrigin,
                                         effect.crossedSquare, NO_SQUARE, NO_SQUARE);
        UnmakeMove(move, effect, ep);
        results.emplace_back(MoveText(move), child);
        return false;
    });
    return results;
}

// The black bishop on a6 covers e2 and f1: stepping there is refuted by the capture of the king, and
// castling is refuted because Black reaches the crossed square f1, where the rook now stands.
TEST(CastlingRefutation, ThroughAnAttackedSquare) {
    PlayGame(BISHOP_COVERS_F1);
    const EngineState before                                = CaptureState();
    const std::vector<std::pair<std::string, int>> expected = {
        {"e1f1", KING_CAPTURE_SCORE}, {"e1g1", KING_CAPTURE_SCORE}, {"e1e2", KING_CAPTURE_SCORE}};
    EXPECT_EQ(ChildResults(Sq("e1")), expected);
    // The rook's step next to the king is an ordinary move.
    const auto rook = ChildResults(Sq("h1"));
    ASSERT_FALSE(rook.empty());
    EXPECT_EQ(rook[0].first, "h1g1");
    EXPECT_NE(rook[0].second, KING_CAPTURE_SCORE);
    EXPECT_EQ(CaptureState(), before);
}

// A king in check from a pawn must not castle. The pawn attacks the king's origin diagonally, a step
// the walk produces onto an empty square only in the node right after a castling move.
struct PawnCheckCase {
    const char* name;
    const char* picture;
    int side;
    const char* castling;
    const char* pawnStep;  // the pawn's diagonal step onto the square the king left
};

void PrintTo(const PawnCheckCase& c, std::ostream* os) {
    *os << c.name;
}

class CastlingOutOfPawnCheck : public testing::TestWithParam<PawnCheckCase> {};

TEST_P(CastlingOutOfPawnCheck, IsRefutedAndNothingElseChanges) {
    const PawnCheckCase& c = GetParam();
    SetUpPosition(c.picture, c.side);
    const Square kingSquare  = Sq(std::string(c.castling, 2));
    const EngineState before = CaptureState();

    // Every other king move keeps the result it has without the mend; only castling is refuted.
    bool sawCastling = false;
    for (const auto& [move, child] : ChildResults(kingSquare)) {
        if (move == c.castling) {
            sawCastling = true;
            EXPECT_EQ(child, KING_CAPTURE_SCORE) << move;
        } else {
            EXPECT_NE(child, KING_CAPTURE_SCORE) << move << " is legal here";
        }
    }
    EXPECT_TRUE(sawCastling) << c.castling << " is not produced";
    EXPECT_EQ(CaptureState(), before);

    // In the node after castling the pawn's diagonal step onto the empty square is the only move the
    // castling square adds to the walk.
    std::optional<MoveEffect> effect;
    Move castle{};
    const Square ep = LastEpSquare;  // none in a fixture
    WalkMoves(ep, NO_SQUARE, [&](const Move& move) {
        if (MoveText(move) != c.castling) return false;
        castle = move;
        effect = MakeMove(move, ep);
        return true;
    });
    ASSERT_TRUE(effect);
    std::vector<std::string> withMend    = ProducedMoves(NO_SQUARE, effect->kingOrigin);
    std::vector<std::string> withoutMend = ProducedMoves(NO_SQUARE, NO_SQUARE);
    EXPECT_EQ(std::count(withMend.begin(), withMend.end(), c.pawnStep), 1);
    std::erase(withMend, c.pawnStep);
    EXPECT_EQ(withMend, withoutMend);
    UnmakeMove(castle, *effect, ep);
    EXPECT_EQ(CaptureState(), before);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CastlingOutOfPawnCheck,
                         testing::Values(PawnCheckCase{"WhiteKingside",
                                                       "....k..."
                                                       "........"
                                                       "........"
                                                       "........"
                                                       "........"
                                                       "........"
                                                       "...p...."
                                                       "....K..R",
                                                       WHITE, "e1g1", "d2e1"},
                                         PawnCheckCase{"WhiteQueenside",
                                                       "....k..."
                                                       "........"
                                                       "........"
                                                       "........"
                                                       "........"
                                                       "........"
                                                       ".....p.."
                                                       "R...K...",
                                                       WHITE, "e1c1", "f2e1"},
                                         PawnCheckCase{"BlackKingside",
                                                       "....k..r"
                                                       "...P...."
                                                       "........"
                                                       "........"
                                                       "........"
                                                       "........"
                                                       "........"
                                                       "....K...",
                                                       BLACK, "e8g8", "d7e8"}),
                         [](const testing::TestParamInfo<PawnCheckCase>& info) { return info.param.name; });

}  // namespace
