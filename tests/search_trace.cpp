// search-trace: runs many searches on random game positions and random boards with random budgets
// and windows, and prints every observable number of each: NodeCount, the result, the best move,
// the reply, and the board, side, evaluation and Last squares afterwards. Built twice, once as the
// fast program is and once with OSTREL_LEAN (the plain search alone); the two must print the same.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "fast_search/fast_search.h"
#include "frontend/position.h"
#include "frontend/word_cursor.h"
#include "search/legality.h"
#include "search/make.h"
#include "search/root.h"
#include "search/search.h"
#include "search/trace_checks.h"
#include "search/walk.h"

namespace {

std::uint64_t RandomState;

// xorshift64*: the same numbers on every machine and in both builds.
std::uint64_t Next() {
    RandomState ^= RandomState >> 12;
    RandomState ^= RandomState << 25;
    RandomState ^= RandomState >> 27;
    return RandomState * 2685821657736338717ULL;
}
int Below(int n) {
    return static_cast<int>(Next() % static_cast<std::uint64_t>(n));
}

void AppendMove(std::string& line, Square origin, Square target) {
    const char word[] = {' ',
                         static_cast<char>('a' + FileOf(origin)),
                         static_cast<char>('1' + RankOf(origin)),
                         static_cast<char>('a' + FileOf(target)),
                         static_cast<char>('1' + RankOf(target)),
                         '\0'};
    line.append(word);
}

std::uint64_t BoardHash() {
    std::uint64_t hash = 1469598103934665603ULL;
    for (int cell : Board) hash = (hash ^ static_cast<std::uint32_t>(cell)) * 1099511628211ULL;
    return hash;
}

void PrintState(const char* what, long long result) {
    std::printf("%s nodes=%lld result=%lld best=%d-%d side=%d eval=%d last=%d,%d,%d board=%016llx\n", what,
                static_cast<long long>(NodeCount), result, BestFrom, BestTo, SideToMove, EvalScore, LastEpSquare,
                LastCastleFrom, LastCastleThrough, static_cast<unsigned long long>(BoardHash()));
}

void Replay(const std::string& line) {
    NodeCount = 0;
    LoadLine(line.c_str());
    NextWord();
    PositionCommand();
}

bool IsRare(const Move& move) {
    const bool castling  = IsKing(move.mover) && (move.target - move.origin == 2 || move.origin - move.target == 2);
    const bool promotion = IsPawn(move.mover) && (RankOf(move.target) == 0 || RankOf(move.target) == 7);
    return castling || promotion || (IsPawn(move.mover) && move.target == LastEpSquare);
}

// Does `move` leave the other side without a legal reply (mate or stalemate)?
bool EndsGame(const Move& move) {
    const Square epSquare   = LastEpSquare;
    const MoveEffect effect = MakeMove(move, epSquare);
    bool reply              = false;
    WalkLegalMoves(effect.newEpSquare, effect.kingOrigin, [&](const Move&) { return reply = true; });
    UnmakeMove(move, effect, epSquare);
    return !reply;
}

// A game of random moves from the start position, replayed by the position command. Mostly legal
// moves, sometimes any produced move (so that kings can be left en prise), now and then a word
// the engine does not produce. Half the games lean towards castling, en passant, promotion, captures
// and pawn moves, which thins the board and keeps those moves coming, and half of those stop where
// the side to move can mate or stalemate at once: positions whose searches meet the rare moves and
// the nodes without a move below the top, where a stale square set or a wrong cutoff shows.
bool RandomGame() {
    const bool leaning      = Below(2) == 0;
    const bool stopAtEnding = leaning && Below(4) != 0;
    const int plies         = leaning ? Below(160) : Below(90);
    std::string line        = "position startpos moves";
    Replay(line);
    std::vector<Move> moves, rare, captures, pawns;
    for (int ply = 0; ply < plies; ++ply) {
        const bool any = Below(10) == 0;
        moves.clear();
        const auto collect = [&](const Move& move) {
            moves.push_back(move);
            return false;
        };
        if (any) {
            WalkMoves(LastEpSquare, LastCastleFrom, collect);
        } else {
            WalkLegalMoves(LastEpSquare, LastCastleFrom, collect);
        }
        if (moves.empty()) break;
        rare.clear();
        captures.clear();
        pawns.clear();
        bool ending = false;
        for (const Move& move : moves) {
            if (IsRare(move)) rare.push_back(move);
            if (move.victim) captures.push_back(move);
            if (IsPawn(move.mover)) pawns.push_back(move);
            if (stopAtEnding && ply >= 8 && !ending) ending = EndsGame(move);
        }
        if (ending) return true;
        const std::vector<Move>& pool = !leaning                          ? moves
                                        : !rare.empty() && Below(4) != 0  ? rare
                                        : !captures.empty() && Below(2)   ? captures
                                        : !pawns.empty() && Below(3) == 0 ? pawns
                                                                          : moves;
        const Move& chosen            = pool[static_cast<std::size_t>(Below(static_cast<int>(pool.size())))];
        AppendMove(line, chosen.origin, chosen.target);
        if (Below(40) == 0) AppendMove(line, Below(128) & 0x77, Below(128) & 0x77);
        Replay(line);
    }
    return false;
}

// A board no game reaches: random pieces, some with codes no piece has, and random Last squares.
void RandomBoard() {
    ResetToStart();
    static const int CODES[] = {0x42, 0x22, 0xc2, 0xa2, 0x44, 0x24, 0x47, 0x27, 0x48, 0x28, 0x4d, 0x2d, 0xcd,
                                0xad, 0x59, 0x39, 0x43, 0x26, 0x4a, 0x2f, 0x62, 0x6d, 0xc7, 0x50, 0x4c};
    const int density        = 2 + Below(6);
    for (Square square = 0; square < BOARD_CELLS; ++square) {
        if (!IsOnBoard(square)) continue;
        Board[square] = Below(density) == 0 ? CODES[Below(sizeof CODES / sizeof CODES[0])] : 0;
    }
    const auto anySquare = [] { return Below(3) == 0 ? NO_SQUARE : (Below(128) & 0x77); };
    LastEpSquare         = anySquare();
    LastCastleFrom       = anySquare();
    LastCastleThrough    = Below(2) ? LastCastleFrom : anySquare();
    SideToMove           = Below(2) ? WHITE : BLACK;
    EvalScore            = Below(2001) - 1000;
}

// Most windows lie near the position's score, where leaf scores, mates and stalemates fall on both
// sides of them, so that the cutoffs that must return beta itself come often; the others are the
// full window or any window.
void PickWindow(int& alpha, int& beta) {
    switch (Below(4)) {
        case 0:
            alpha = -SCORE_BOUND;
            beta  = SCORE_BOUND;
            break;
        case 1:
            alpha = Below(2 * SCORE_BOUND) - SCORE_BOUND;
            beta  = alpha + 1 + Below(SCORE_BOUND - alpha);
            break;
        case 2:
            alpha = std::clamp(EvalScore + Below(601) - 300, -SCORE_BOUND, SCORE_BOUND - 1);
            beta  = std::min(SCORE_BOUND, alpha + 1 + (Below(2) == 0 ? 0 : Below(400)));
            break;
        default:  // above the score: only a mate or a large gain reaches beta
            alpha = std::clamp(EvalScore + Below(400), -SCORE_BOUND, SCORE_BOUND - 1);
            beta  = std::min(SCORE_BOUND, alpha + 1 + Below(4000));
            break;
    }
}

// Positions where the fast search's shortcuts meet the rules: en passant for each side, castling
// both ways, promotions for each side (with and without a capture), mate and stalemate a ply away,
// bare kings, and pieces no game has.
const char* const FIXTURE_LINES[] = {
    "position startpos moves e2e4 a7a6 e4e5 d7d5",
    "position startpos moves a2a3 e7e5 a3a4 e5e4 d2d4",
    "position startpos moves e2e4 c7c5 e4e5 d7d5 g1f3 b8c6 f1b5 c8d7 e1g1 d8c7 d2d4 e8c8",
    "position startpos moves d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e2e3 e7e6 g1f3 g8f6",
    "position startpos moves a2a4 b7b5 a4b5 c7c6 b5c6 d8b6 c6d7 e8d8",
    "position startpos moves h2h4 g7g5 h4g5 h7h6 g5h6 f8g7 h6g7 e7e6 a2a3 d8g5 a3a4 g5d2 e1d2 a7a5 b2b4 a5b4 c2c3 "
    "b4c3 d2e1",
    "position startpos moves f2f3 e7e5 g2g4",
    "position startpos moves e2e4 e7e5 d1h5 b8c6 f1c4 g8f6",
    "position startpos moves e2e3 a7a5 d1h5 a8a6 h5a5 h7h5 h2h4 a6h6 a5c7 f7f6 c7d7 e8f7 d7b7 d8d3 b7b8 d3h7 b8c8 "
    "f7g6",
};

// Boards set up cell by cell: bare kings, kings with pawns about to promote, pieces no game has
// (two colours, no colour, codes of no piece) beside ordinary ones, pieces worth less than a pawn,
// an en-passant capture that changes the board in the middle of a bulk count, en-passant squares
// no game gives (one a double step reaches), and castlings refuted by pieces off the lines through
// the king's squares.
void FixtureBoard(int which) {
    ResetToStart();
    for (Square square = 0; square < BOARD_CELLS; ++square) {
        if (IsOnBoard(square)) Board[square] = 0;
    }
    Board[4]   = WHITE | KING_VALUE;  // e1
    Board[116] = BLACK | KING_VALUE;  // e8
    if (which == 1) {
        Board[97]  = WHITE | PAWN_VALUE;  // b7
        Board[22]  = BLACK | PAWN_VALUE;  // g2
        Board[7]   = WHITE | KNIGHT_VALUE;
        Board[112] = BLACK | ROOK_VALUE;
    }
    if (which == 2) {
        static const int ODD[] = {0x62, 0x6d, 0x02, 0x4c, 0x43, 0x2f, 0xc2, 0xa2, 0x59, 0x39};
        for (int n = 0; n < 10; ++n) Board[(n * 37 + 17) & 0x77] = ODD[n];
    }
    if (which == 3) {
        // Pieces of one colour worth less than a pawn, which knights, a bishop and a queen can
        // take for less than a small cut asks; no piece of two colours, so depth-2 nodes count in bulk.
        static const int LIGHT[][2] = {{0x33, WHITE | KNIGHT_VALUE},
                                       {0x02, WHITE | BISHOP_VALUE},
                                       {0x27, WHITE | QUEEN_VALUE},
                                       {0x62, BLACK | KNIGHT_VALUE},
                                       {0x54, BLACK},
                                       {0x52, BLACK | 1},
                                       {0x45, BLACK | 1},
                                       {0x24, WHITE},
                                       {0x41, WHITE | 1},
                                       {0x13, WHITE | PAWN_VALUE}};
        for (const auto& [square, code] : LIGHT) Board[square] = code;
    }
    if (which == 4) {
        // Searched to depth 3 in the full window. Black's unmoved pawn on c6 steps two and leaves
        // c5 to take en passant with nothing behind it (c6c5 first loses the pawn to the knight, so
        // that d4 takes without a cut): White's depth-2 node counts in bulk until d4 takes, the
        // board changes (a black pawn on c6) and the pieces after d4 are walked, g4 and h5 among them.
        static const int AFTER_C6C4[][2] = {{0x52, UNMOVED | BLACK | PAWN_VALUE}, {0x33, WHITE | PAWN_VALUE},
                                            {0x36, WHITE | PAWN_VALUE},           {0x47, WHITE | PAWN_VALUE},
                                            {0x11, UNMOVED | WHITE | PAWN_VALUE}, {0x06, WHITE | KNIGHT_VALUE},
                                            {0x21, WHITE | KNIGHT_VALUE},         {0x60, BLACK | ROOK_VALUE}};
        for (const auto& [square, code] : AFTER_C6C4) Board[square] = code;
    }
    LastEpSquare = LastCastleFrom = LastCastleThrough = NO_SQUARE;
    SideToMove                                        = which == 4 ? BLACK : Below(2) ? WHITE : BLACK;
    EvalScore                                         = 0;
    if (which == 5 || which == 6 || which == 15) {
        // An en-passant square no game gives, for White, with pieces of one colour each, so that a
        // depth-3 node of its own takes it: the capture onto it from e5 takes the knight on f5,
        // whose cell the unmake hands to a black pawn (5); the unmoved pawn's push onto it takes
        // the pawn's own origin, which the unmake hands to a black pawn until the pawn's next move
        // gives it back (6; 15 is 6 searched to depth 5, where the node taking it is one of depth 5
        // and the pawn's next move gives the origin back below it). Other pieces move after both,
        // from the board as the unmake left it.
        Board[0x44]  = UNMOVED | WHITE | PAWN_VALUE;  // e5
        Board[0x45]  = WHITE | KNIGHT_VALUE;          // f5
        Board[0x21]  = WHITE | ROOK_VALUE;            // b3
        Board[0x61]  = WHITE | BISHOP_VALUE;          // b7
        Board[0x63]  = BLACK | PAWN_VALUE;            // d7
        Board[0x66]  = BLACK | BISHOP_VALUE;          // g7
        LastEpSquare = which == 5 ? 0x55 : 0x54;      // f6, e6 (6 and 15)
        SideToMove   = WHITE;
    }
    if (which == 8) {
        // An en-passant square no game gives, reached by the first move in walk order at a depth-2
        // node away from the root where every move cuts (see main): a white pawn's capture onto it,
        // with no pawn behind it for the unmake to give back, so that it leaves a black one there.
        Board[4]     = 0;                   // the white king on h8: on e1 it would move first
        Board[0x77]  = WHITE | KING_VALUE;  // h8
        Board[0x44]  = WHITE | PAWN_VALUE;  // e5, taking on d6 first
        LastEpSquare = 0x53;                // d6
        SideToMove   = WHITE;
    }
    if (which == 9) {
        // The same with a black pawn's step onto the square from behind it: the unmake leaves a
        // white pawn on its origin.
        Board[0x33]  = BLACK | PAWN_VALUE;  // d4, stepping to d3 first
        LastEpSquare = 0x23;                // d3
        SideToMove   = BLACK;
    }
    if (which == 10 || which == 11) {
        // White has just castled short (from e1 through f1), and a black piece may move onto one
        // of those squares without standing on a line through them: a knight on h2 that reaches
        // f1 (10), a pawn on d2 that steps diagonally onto the empty e1 (11). Searched to depth
        // 2, far from the budget: the castled node must find the refutation, not count the move.
        Board[4]                         = 0;
        Board[5]                         = WHITE | ROOK_VALUE;  // f1
        Board[6]                         = WHITE | KING_VALUE;  // g1
        Board[0x14]                      = WHITE | PAWN_VALUE;  // e2
        Board[which == 10 ? 0x17 : 0x13] = which == 10 ? BLACK | KNIGHT_VALUE : BLACK | PAWN_VALUE;
        LastCastleFrom                   = 4;
        LastCastleThrough                = 5;
        SideToMove                       = BLACK;
    }
    if (which == 12 || which == 13) {
        // An en-passant square no game gives, two squares ahead of an unmoved pawn of the side to
        // move, searched to depth 2 far from the budget: the pawn's double step lands on it and
        // takes en passant, and the unmake leaves a pawn of the other side on the square passed
        // over, so that the depth-2 node must walk that pawn, not count it in bulk. White's pawn on
        // e2 with e4 (12), Black's on d7 with d5 (13).
        const bool white           = which == 12;
        Board[white ? 0x14 : 0x63] = UNMOVED | (white ? WHITE : BLACK) | PAWN_VALUE;
        Board[white ? 0x26 : 0x76] = (white ? WHITE : BLACK) | KNIGHT_VALUE;  // g3, g8: after it in walk order
        LastEpSquare               = white ? 0x34 : 0x43;
        SideToMove                 = white ? WHITE : BLACK;
    }
    if (which == 14) {
        // More leaves than any game position has: White's king on h1 and a queen on every other
        // square of the rim, 286 moves, searched to depth 2 with budgets that end among its leaves:
        // the depth-2 node must not count them in bulk.
        Board[4] = Board[116] = 0;
        for (Square square = 0; square < BOARD_CELLS; ++square) {
            const bool rim = FileOf(square) == 0 || FileOf(square) == 7 || RankOf(square) == 0 || RankOf(square) == 7;
            if (IsOnBoard(square) && rim) Board[square] = WHITE | QUEEN_VALUE;
        }
        Board[7]   = WHITE | KING_VALUE;
        SideToMove = WHITE;
    }
    if (which == 16) {
        // Castling with an unmoved pawn in the corner, as the walk allows on a board no game
        // reaches: the make moves the pawn to f1 beside the king, so that the depth-2 node after
        // the castling must find a pawn there. Searched to depth 3.
        Board[4]    = UNMOVED | WHITE | KING_VALUE;
        Board[7]    = UNMOVED | WHITE | PAWN_VALUE;  // h1
        Board[0x16] = WHITE | PAWN_VALUE;            // g2
        SideToMove  = WHITE;
    }
    if (which == 17) {
        // A piece of no game's code worth one material unit, Black's on g7 beside its king on h8,
        // against White's queen on f4 and pawn on f2, searched to depth 6: where the queen has
        // taken it and Black's king has no legal move, the mate probe runs on a board of game
        // codes only, and once the piece is back the queen's capture of it gains less than the
        // cut: the count must not take every capture to cut there.
        Board[4] = Board[116] = 0;
        Board[0x15]           = WHITE | PAWN_VALUE;   // f2
        Board[0x35]           = WHITE | QUEEN_VALUE;  // f4
        Board[0x66]           = BLACK | 1;            // g7
        Board[0x77]           = BLACK | KING_VALUE;   // h8
        SideToMove            = WHITE;
    }
    if (which == 18) {
        // Black's knight on d4, whose every move loses bonus, and a pawn on a5, whose push across
        // the middle loses none: searched to depth 2 in the full window, the node's best is the
        // push, which the bulk count scores by the pawn's rank.
        Board[116]  = 0;
        Board[0x33] = BLACK | KNIGHT_VALUE;  // d4
        Board[0x40] = BLACK | PAWN_VALUE;    // a5
        SideToMove  = BLACK;
    }
    if (which == 7) {
        // An en-passant square no game gives, for White, holding a white knight diagonally ahead
        // of a white pawn, which has no move onto it; searched to depth 3, whose node takes a
        // pawn's captures from its sets.
        Board[0x44]  = WHITE | PAWN_VALUE;    // e5
        Board[0x55]  = WHITE | KNIGHT_VALUE;  // f6
        Board[0x63]  = BLACK | PAWN_VALUE;    // d7
        LastEpSquare = 0x55;
        SideToMove   = WHITE;
    }
}

// Searches of one position whose budgets end where the fast search changes its ways: a few
// nodes before the search's own end, and with about as many nodes left as a depth-2 node needs to
// count its leaves in bulk (2,048). A fixture that needs one depth names it, and beta where the
// window is not the full one.
void SearchNearBudgets(int fixedDepth = 0, int fixedBeta = SCORE_BOUND) {
    const int depth = fixedDepth ? fixedDepth : 2 + Below(4);
    const int alpha = fixedDepth ? -SCORE_BOUND : Below(3) == 0 ? -SCORE_BOUND : Below(400) - 200;
    const int beta  = fixedDepth ? fixedBeta : Below(3) == 0 ? SCORE_BOUND : alpha + 1 + Below(300);
    const auto once = [&](std::int64_t from, int budget) {
        NodeCount  = from;
        NodeBudget = budget;
        const int result =
            Search(depth, alpha, beta, 1, LastEpSquare, LastCastleFrom, LastCastleThrough, NO_SQUARE, NO_SQUARE);
        std::printf("near depth=%d window=%d,%d budget=%d from=%lld\n", depth, alpha, beta, budget,
                    static_cast<long long>(from));
        PrintState("  ", result);
    };
    once(0, 4000000);
    const int size = static_cast<int>(NodeCount);
    for (int k = 0; k < 4; ++k) once(0, size - 1 - k);
    for (int k = -3; k <= 3; ++k) once(Below(100), 2048 + Below(40) + k);
}

}  // namespace

// Reads the seed and the number of rounds from standard input. A build forced onto a processor
// path this processor lacks searches nothing and ends with SKIPPED_STATUS.
int main() {
#ifndef OSTREL_LEAN
    if (!FastSearchPath().runs) {
        std::printf("this processor cannot run the fast search's %s path\n", FastSearchPath().name);
        return SKIPPED_STATUS;
    }
#endif
    unsigned long long seed = 1;
    int rounds              = 200;
    if (std::scanf("%llu %d", &seed, &rounds) < 1) return 1;
    RandomState = seed * 2 + 1;
    DeepMoveTally reached;  // positions whose searches made each kind of move at depth 3 or more
    // The fixed positions draw their windows from the seed too, and leave the random positions
    // after them as they would be without them.
    const std::uint64_t randomStart = RandomState;
    for (const char* line : FIXTURE_LINES) {
        NodeCount = 0;
        LoadLine(line);
        NextWord();
        PositionCommand();
        PrintState(line, 0);
        SearchNearBudgets();
    }
    for (int which = 0; which < 19; ++which) {
        FixtureBoard(which);
        PrintState("fixture", which);
        if (which == 8 || which == 9) {
            SearchNearBudgets(2, -100);  // beta below the score: every move cuts
        } else {
            SearchNearBudgets(which == 4 || which == 7 || which == 16 ? 3
                              : which == 15                           ? 5
                              : which == 17                           ? 6
                              : which >= 10                           ? 2
                                                                      : 0);
        }
    }
    RandomState = randomStart;
    for (int round = 0; round < rounds; ++round) {
        const DeepMoveTally before = DeepMoves;
        bool endingAhead           = false;  // the side to move can mate or stalemate at once
        if (Below(5) == 0) {
            RandomBoard();
        } else {
            endingAhead = RandomGame();
        }
        PrintState("position", 0);
        // The position itself, so that a difference can be set up again by hand.
        for (Square square = 0; square < BOARD_CELLS; ++square) {
            if (IsOnBoard(square)) std::printf("%02x%c", Board[square] & 0xff, FileOf(square) == 7 ? '\n' : ' ');
        }
        for (int search = 0; search < 4; ++search) {
            NodeCount  = Below(3) == 0 ? Below(1000) : 0;
            NodeBudget = Below(8) == 0 ? Below(50) - 10 : Below(60000);
            std::printf("budget=%d from=%lld\n", NodeBudget, static_cast<long long>(NodeCount));
            if (Below(3) == 0) {
                const Reply reply = RootSearch();
                PrintState("root", reply.found ? reply.from * 1000 + reply.to : -1);
                continue;
            }
            static const int DEPTHS[] = {1, 2, 3, 3, 4, 4, 5, 5};
            const int depth           = endingAhead ? 4 + Below(2) : DEPTHS[Below(8)];
            int alpha = 0, beta = 0;
            PickWindow(alpha, beta);
            const int ply = Below(4);
            const int result =
                Search(depth, alpha, beta, ply, LastEpSquare, LastCastleFrom, LastCastleThrough, NO_SQUARE, NO_SQUARE);
            std::printf("search depth=%d window=%d,%d ply=%d\n", depth, alpha, beta, ply);
            PrintState("  ", result);
        }
        // Counted from the searches alone: the replay makes its moves at depth 2.
        const long enPassants = DeepMoves.enPassants - before.enPassants, castles = DeepMoves.castles - before.castles,
                   promotions = DeepMoves.promotions - before.promotions;
        std::printf("deep moves: en passant %ld, castling %ld, promotion %ld\n", enPassants, castles, promotions);
        reached.enPassants += enPassants > 0;
        reached.castles += castles > 0;
        reached.promotions += promotions > 0;
    }
    std::printf("positions reaching at depth 3 or more: en passant %ld, castling %ld, promotion %ld\n",
                reached.enPassants, reached.castles, reached.promotions);
    return 0;
}
