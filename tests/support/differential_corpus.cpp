#include "support/differential_corpus.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <ostream>

#include "board/board.h"
#include "search/legality.h"
#include "search/make.h"
#include "search/search.h"
#include "search/walk.h"

namespace {

constexpr int MAX_GAME_PLIES   = 220;
constexpr int MAX_SCRIPT_CLOCK = 4000;  // milliseconds of one go command's own clock

// splitmix64: the same numbers with every compiler and library, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x2545F4914F6CDD1DULL + 1) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z               = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z               = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    // Mostly small, now and then up to `high`: each further doubling is taken with a chance of 55%.
    int LogUniform(int low, int high) {
        int value = low;
        while (value < high && Chance(55)) value = value * 2 + Below(value + 1);
        return value < high ? value : high;
    }

private:
    std::uint64_t state_;
};

std::string SquareText(Square square) {
    return {static_cast<char>('a' + FileOf(square)), static_cast<char>('1' + RankOf(square))};
}

bool IsCastling(const Move& move) {
    return IsKing(move.mover) && (move.target - move.origin == 2 || move.origin - move.target == 2);
}
bool IsPromotion(const Move& move) {
    return IsPawn(move.mover) && (RankOf(move.target) == 0 || RankOf(move.target) == 7);
}
bool IsEnPassant(const Move& move) {
    return IsPawn(move.mover) && move.target == LastEpSquare && !move.victim;
}

std::vector<Move> LegalMoves(Square epSquare, Square castleFrom) {
    std::vector<Move> moves;
    WalkLegalMoves(epSquare, castleFrom, [&](const Move& move) {
        moves.push_back(move);
        return false;
    });
    return moves;
}

// Could the side not to move capture the king of the side to move?
bool InCheck() {
    SideToMove ^= SIDE_FLIP;
    const bool attacked = WalkMoves(NO_SQUARE, NO_SQUARE, [](const Move& reply) { return IsKing(reply.victim); });
    SideToMove ^= SIDE_FLIP;
    return attacked;
}

// Does `move` leave the opponent without a legal reply (mate or stalemate)?
bool EndsGame(const Move& move) {
    const MoveEffect effect = MakeMove(move, LastEpSquare);
    bool hasReply           = false;
    WalkLegalMoves(effect.newEpSquare, effect.kingOrigin, [&](const Move&) { return hasReply = true; });
    UnmakeMove(move, effect, LastEpSquare);
    return !hasReply;
}

// Plays the move for good the way a position line does: through the search's execute mode, with a
// named under-promotion replacing the queen.
void Play(const Move& move, char promotionLetter) {
    NodeCount  = 0;
    NodeBudget = INT_MAX;
    Search(2, -SCORE_BOUND, SCORE_BOUND, 1, LastEpSquare, LastCastleFrom, LastCastleThrough, move.origin, move.target);
    const int value = promotionLetter == 'n'   ? KNIGHT_VALUE
                      : promotionLetter == 'b' ? BISHOP_VALUE
                      : promotionLetter == 'r' ? ROOK_VALUE
                                               : 0;
    if (IsPromotion(move) && value) Board[move.target] = (move.mover & SIDE_FLIP) | value;
}

const Move& PickFrom(const std::vector<const Move*>& moves, Random& random) {
    return *moves[static_cast<std::size_t>(random.Below(static_cast<int>(moves.size())))];
}

// A random game from the start position as move words. The choice leans towards the moves that
// are rare in random play (castling, en passant, promotion, captures that thin the board, and
// moves that mate or stalemate) so that the corpus meets all of them.
std::vector<std::string> RandomGame(Random& random, Coverage& coverage) {
    ResetToStart();
    std::vector<std::string> words;
    const int length = random.Below(MAX_GAME_PLIES + 1);
    for (int ply = 0; ply < length; ++ply) {
        const std::vector<Move> legal = LegalMoves(LastEpSquare, LastCastleFrom);
        if (legal.empty()) {
            if (InCheck()) {
                ++coverage.mates;
            } else {
                ++coverage.stalemates;
            }
            break;
        }
        std::vector<const Move*> ending, special, captures, pawns, all;
        for (const Move& move : legal) {
            all.push_back(&move);
            if (IsCastling(move) || IsEnPassant(move) || IsPromotion(move)) special.push_back(&move);
            if (move.victim) captures.push_back(&move);
            if (IsPawn(move.mover)) pawns.push_back(&move);
            if (ply > 20 && EndsGame(move)) ending.push_back(&move);
        }
        const Move& move = !ending.empty() && random.Chance(70)     ? PickFrom(ending, random)
                           : !special.empty() && random.Chance(80)  ? PickFrom(special, random)
                           : !captures.empty() && random.Chance(45) ? PickFrom(captures, random)
                           : !pawns.empty() && random.Chance(30)    ? PickFrom(pawns, random)
                                                                    : PickFrom(all, random);
        coverage.castles += IsCastling(move);
        coverage.enPassants += IsEnPassant(move);
        std::string word = SquareText(move.origin) + SquareText(move.target);
        char letter      = 0;
        if (IsPromotion(move)) {
            ++coverage.promotions;
            static constexpr char LETTERS[] = "qqnbr";
            if (random.Chance(50)) letter = LETTERS[random.Below(5)];
            if (letter) word += letter;
        }
        Play(move, letter);
        words.push_back(word);
    }
    return words;
}

std::string RandomBytes(Random& random, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        char c = static_cast<char>(random.Below(256));
        if (c == '\n') c = '\r';
        text += c;
    }
    if (!text.empty() && text[0] == 'q') text[0] = 'Q';  // keep the rest of the script alive
    return text;
}

// A sign and a number. (Written as "-" + std::to_string(...), GCC 12 gives a false -Wrestrict.)
std::string Signed(char sign, int value) {
    std::string text(1, sign);
    text += std::to_string(value);
    return text;
}

std::string ClockValue(Random& random) {
    switch (random.Below(40)) {
        case 0:
            return "0";
        case 1:
            return Signed('-', random.LogUniform(1, 100000));
        case 2:
            return "-99999999999999999999";  // clamps to the lowest budget: no iteration at all
        case 3:
            return Signed('+', random.LogUniform(1, 50));
        case 4:
            return std::to_string(random.LogUniform(1, 50)) + "ms";
        case 5:
            return "abc";
        default:
            return std::to_string(random.LogUniform(1, MAX_SCRIPT_CLOCK));
    }
}

std::string GoLine(Random& random) {
    std::string line = random.Chance(90) ? "go" : random.Chance(50) ? "gone" : "goes";
    if (random.Chance(5)) return line;  // no clock word: the last budget stays
    const std::string white = " wtime " + ClockValue(random), black = " btime " + ClockValue(random);
    if (random.Chance(20)) line += " ponder";
    line += random.Chance(70) ? white + black : black + white;
    if (random.Chance(25)) line += " winc 0 binc 0 movestogo " + std::to_string(random.Below(40));
    if (random.Chance(3)) line += random.Chance(50) ? " wtime" : " btime";  // a clock word with no value
    if (random.Chance(5)) line += "\r";
    return line;
}

// A position line for the first `plies` moves of the game, in one of the shapes a GUI or a fault sends.
std::string PositionLine(Random& random, const std::vector<std::string>& words, std::size_t plies) {
    std::string line = random.Chance(85) ? "position startpos" : random.Chance(50) ? "position fen" : "p";
    if (plies == 0 && random.Chance(50)) return line;
    line += " moves";
    for (std::size_t i = 0; i < plies; ++i) {
        line += random.Chance(3) ? "   " : " ";
        line += words[i];
        if (random.Chance(1)) {
            static const char* const SHORT_WORDS[] = {"e2", "e", "e2e", "z9z9", "a1a1", "e2e4e2", "h8h1"};
            line += std::string(" ") + SHORT_WORDS[random.Below(7)];
        }
    }
    return line;
}

const char* const ODD_LINES[] = {
    "ucinewgame",
    "info",
    "info string hello",
    "ponderhit",
    "uci x",
    "uci",
    "isready",
    "Quit",
    " isready",
    " quit",
    "",
    "stop",
    "debug on",
    "setoption name Hash value 16",
    "UCI",
    "uci\tx",
    "\r",
    "i",
    "register later",
};

const std::string UCI_REPLY      = "id name Ostrel\nid author Vandrik\nuciok\n";
const std::string PROMOTION_GAME = "position startpos moves a2a4 b7b5 a4b5 c7c6 b5c6 d8b6 c6d7 e8d8\n";
// After f7f5, g5 takes en passant at the root. Were the taken pawn's square left in the replies' square
// sets, a piece that later moves there would lose its moves, and ostrel would answer d1b3.
const std::string EN_PASSANT_GAME =
    "position startpos moves b1c3 b8c6 g1f3 g8f6 a2a4 a7a5 h2h4 c6b4 d2d4 h7h5 c1e3 b7b6 f3e5 d7d6 e5c4 c8e6 c4d2 "
    "b4c6 b2b4 a5b4 c3b5 d6d5 c2c4 b4c3 b5c3 g7g5 h4g5 f6d7 f2f4 f7f5\n";

}  // namespace

std::string MakeScript(int index, Coverage& coverage) {
    Random random(static_cast<std::uint64_t>(index));
    const std::vector<std::string> words = RandomGame(random, coverage);
    std::vector<std::string> lines;
    if (random.Chance(80)) lines.push_back("uci");
    if (random.Chance(60)) lines.push_back("isready");
    const int cuts    = 1 + random.Below(4);
    std::size_t plies = 0;
    for (int cut = 0; cut < cuts; ++cut) {
        // The last cut often takes the whole game, so that its final position (mate, stalemate) is searched.
        const std::size_t left = words.size() - plies;
        plies += cut == cuts - 1 && random.Chance(50)
                     ? left
                     : static_cast<std::size_t>(random.Below(static_cast<int>(left) + 1));
        while (random.Chance(30)) lines.push_back(ODD_LINES[random.Below(sizeof ODD_LINES / sizeof *ODD_LINES)]);
        if (random.Chance(10)) lines.push_back(RandomBytes(random, random.Below(80)));
        if (random.Chance(3)) lines.push_back("position startpos moves " + RandomBytes(random, 12000));
        if (random.Chance(3)) lines.push_back(std::string(random.LogUniform(1, 30000), random.Chance(50) ? ' ' : 'x'));
        lines.push_back(PositionLine(random, words, plies));
        if (random.Chance(90)) lines.push_back(GoLine(random));
    }
    std::string script;
    for (const std::string& line : lines) script += line + "\n";
    switch (random.Below(5)) {
        case 0:
            break;  // end of input after a newline
        case 1:
            script += "go wtime " + std::to_string(random.Below(20));
            break;  // a last line with no newline
        case 2:
            script += "quit now\nisready\n";
            break;
        default:
            script += "quit\n";
            break;
    }
    return script;
}

void PrintTo(const FixedCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<FixedCase>& FixedCases() {
    static const std::vector<FixedCase> cases = {
        FixedCase{"Transcript", "uci\nisready\nposition startpos moves e2e4 e7e5\ngo wtime 2000 btime 2000\nquit\n",
                  UCI_REPLY + "readyok\nbestmove *"},
        FixedCase{"UciNewGameIsSilent", "ucinewgame\nisready\n", "readyok\n"},
        FixedCase{"InfoIsReady", "info\n", "readyok\n"},
        FixedCase{"PonderhitSetsUpTheStart", "position startpos moves e2e4\nponderhit\ngo wtime 2 btime 2\n",
                  "bestmove b1c3\n"},
        FixedCase{"GoneIsAGoCommand", "position startpos\ngone wtime 2\n", "bestmove b1c3\n"},
        FixedCase{"TwoMillisecondsFromTheStart", "position startpos\ngo wtime 2 btime 2\n", "bestmove b1c3\n"},
        FixedCase{"OneMillisecondAfterE2e4", "position startpos moves e2e4\ngo wtime 1 btime 1\n", "bestmove b8c6\n"},
        FixedCase{"PromotionToQueen", PROMOTION_GAME + "go wtime 2 btime 2\n", "bestmove d7c8q\n"},
        FixedCase{"EnPassantAtTheRoot", EN_PASSANT_GAME + "go wtime 2000 btime 2000\n", "bestmove g5f6\n"},
        // However much longer one of them takes over it, a minute gives the same move.
        FixedCase{"OneMinute", "position startpos moves e2e4 e7e5 g1f3\ngo wtime 60000 btime 60000\n", "bestmove *"},
        FixedCase{"NoIterationFinishes", "position startpos\ngo wtime -1\ngo wtime 0\n", "bestmove *"}};
    return cases;
}

std::string FirstDifference(const std::string& a, const std::string& b) {
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return "outputs part at byte " + std::to_string(at) + ": \"" + a.substr(at, 40) + "\" vs \"" + b.substr(at, 40) +
           "\"";
}

EngineStateGuard::~EngineStateGuard() {
    ResetToStart();
    NodeCount  = 0;
    NodeBudget = INITIAL_NODE_BUDGET;
    BestFrom = BestTo = 0;
}
