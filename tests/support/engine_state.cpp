/*
 * Lets tests set, run and observe the engine through its global variables. ResetEngine gives the
 * known start that SetUpPosition builds on, RunLines drives the real command loop on that same
 * state, and CaptureState copies the state into a value that can be compared. The move lists come
 * from the engine's own walks, turned into text in walk order. Since the state is shared by the
 * whole process, a test has to reset or set up before it relies on a position.
 */
#include "support/engine_state.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "frontend/command_loop.h"
#include "search/legality.h"
#include "search/walk.h"

// Copies every board cell, bonus cells included. The node counters are left out, so two snapshots
// can be equal although nodes were counted in between.
EngineState CaptureState() {
    EngineState state{};
    for (int i = 0; i < BOARD_CELLS; ++i) state.board[i] = Board[i];
    state.sideToMove        = SideToMove;
    state.evalScore         = EvalScore;
    state.lastEpSquare      = LastEpSquare;
    state.lastCastleFrom    = LastCastleFrom;
    state.lastCastleThrough = LastCastleThrough;
    return state;
}

Square Sq(std::string_view text) {
    if (text.size() != 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') {
        throw std::invalid_argument("not a square: " + std::string(text));
    }
    // Ranks lie 16 apart: "e4" gives 3 * 16 + 4 = 52, "a8" gives 7 * 16 + 0 = 112.
    return (text[1] - '1') * 16 + (text[0] - 'a');
}

std::string SquareText(Square square) {
    return {static_cast<char>('a' + FileOf(square)), static_cast<char>('1' + RankOf(square))};
}

std::string MoveText(const Move& move) {
    return SquareText(move.origin) + SquareText(move.target);
}

void ResetEngine() {
    NodeCount  = 0;
    NodeBudget = INITIAL_NODE_BUDGET;
    ResetToStart();
}

void SetUpPosition(std::string_view picture, int sideToMove) {
    // The reset has to come first: the start pieces it puts on the board are what the UNMOVED test
    // below compares with.
    ResetEngine();
    std::string cells;
    for (const char c : picture) {
        if (c != ' ' && c != '\n') cells += c;
    }
    if (cells.size() != 64) throw std::invalid_argument("a picture needs 64 cells");
    for (int row = 0; row < 8; ++row) {
        for (int file = 0; file < 8; ++file) {
            const char c        = cells[static_cast<size_t>(row * 8 + file)];
            // The first character lands on a8 (112), the last on h1 (7). File stays below 8, so
            // the bonus cells are not written.
            const Square square = (7 - row) * 16 + file;
            const bool white    = c >= 'A' && c <= 'Z';
            int value           = 0;
            // Setting bit 0x20 folds capitals to small letters and leaves '.' as it is.
            switch (c | 0x20) {
                case 'p':
                    value = PAWN_VALUE;
                    break;
                case 'n':
                    value = KNIGHT_VALUE;
                    break;
                case 'b':
                    value = BISHOP_VALUE;
                    break;
                case 'r':
                    value = ROOK_VALUE;
                    break;
                case 'q':
                    value = QUEEN_VALUE;
                    break;
                case 'k':
                    value = KING_VALUE;
                    break;
                case '.':
                    break;
                default:
                    throw std::invalid_argument(std::string("not a piece: ") + c);
            }
            int piece = value ? (white ? WHITE : BLACK) | value : 0;
            // This square still holds its start piece, as it is overwritten only on the next line.
            // A white rook on a1 matches and gets UNMOVED, so it can castle; one on a4 does not.
            if (piece && (Board[square] & MOVED_MASK) == piece) piece |= UNMOVED;
            Board[square] = piece;
        }
    }
    SideToMove = sideToMove;
}

std::string RunLines(const std::string& input) {
    std::FILE* in  = std::tmpfile();
    char* text     = nullptr;
    size_t size    = 0;
    std::FILE* out = open_memstream(&text, &size);
    if (!in || !out) throw std::runtime_error("cannot redirect the command loop");
    std::fputs(input.c_str(), in);
    std::rewind(in);
    RunCommandLoop(in, out);
    std::fclose(in);
    std::fclose(out);
    // The buffer and its size are final only once the stream is closed, so the fclose above must
    // come first. Passing the size keeps any zero bytes in the output.
    std::string written(text, size);
    std::free(text);
    return written;
}

std::vector<std::string> ProducedMoves(Square epSquare, Square castleFrom, Square origin) {
    std::vector<std::string> moves;
    WalkMoves(epSquare, castleFrom, [&](const Move& move) {
        if (origin == NO_SQUARE || move.origin == origin) moves.push_back(MoveText(move));
        // Returning false asks the walk to go on to the next move.
        return false;
    });
    return moves;
}

std::vector<std::string> LegalMoves(Square epSquare, Square castleFrom) {
    std::vector<std::string> moves;
    WalkLegalMoves(epSquare, castleFrom, [&](const Move& move) {
        moves.push_back(MoveText(move));
        return false;
    });
    return moves;
}
