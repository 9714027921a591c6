// SPDX-License-Identifier: MIT
#include "frontend/position.h"

#include <climits>

#include "board/board.h"
#include "frontend/word_cursor.h"
#include "search/search.h"

namespace {

// Material value code of the piece a promotion letter asks for, or 0 for a queen or any other letter.
int UnderPromotionValue(char letter) {
    if (letter == 'n') return KNIGHT_VALUE;
    if (letter == 'b') return BISHOP_VALUE;
    if (letter == 'r') return ROOK_VALUE;
    return 0;
}

}  // namespace

// Plays one move word if the side to move has that move. The engine itself only promotes to a
// queen, but the game may not: a knight, bishop or rook the word names replaces the queen, and
// the mover's gain shrinks by the material difference, as if the make step had made that piece.
void PlayMoveWord(const char* word) {
    if (!word[0] || !word[1] || !word[2] || !word[3]) return;
    const Square origin = (word[1] - '1') * 16 + (word[0] - 'a');
    const Square target = (word[3] - '1') * 16 + (word[2] - 'a');
    const int mover     = (origin & ~0x77) == 0 ? Board[origin] : 0;  // on the board, whatever the word held
    const int side      = SideToMove;

    Search(2, -SCORE_BOUND, SCORE_BOUND, 1, LastEpSquare, LastCastleFrom, LastCastleThrough, origin, target);

    const bool played    = SideToMove != side;
    const bool promotion = IsPawn(mover) && (RankOf(target) == 0 || RankOf(target) == 7);
    const int value      = UnderPromotionValue(word[4]);
    if (played && promotion && value) {
        Board[target] = (mover & SIDE_FLIP) | value;
        EvalScore += (QUEEN_VALUE - value) * MATERIAL_UNIT;
    }
}

void PositionCommand() {
    ResetToStart();
    NextWord();
    NextWord();
    // The replay is never cut short by the budget of the last go command.
    const int budget = NodeBudget;
    NodeBudget       = INT_MAX;
    while (const char* word = NextWord()) PlayMoveWord(word);
    NodeBudget = budget;
}
