#ifndef OSTREL_LEAN

#include "search/fast_search.h"

#include <bit>
#include <cstdint>

#include "board/board.h"
#include "search/make.h"
#include "search/search.h"
#include "search/walk.h"

namespace {

// One bit per square, rank * 8 + file, so that lower bits come first in the walk's order.
using SquareSet = std::uint64_t;

constexpr SquareSet Bit(Square square) {
    return SquareSet{1} << ((square + (square & 7)) >> 1);
}
constexpr Square SquareOfBit(int bit) {
    return bit + (bit & ~7);
}

// The squares holding a piece of `side`, by the same test as the walk's.
SquareSet PiecesOf(int side) {
    SquareSet pieces = 0;
    for (Square square = 0; square < BOARD_CELLS; ++square) {
        if (IsOnBoard(square) && (Board[square] & side)) pieces |= Bit(square);
    }
    return pieces;
}

// Brings the two sets up to date with what `square` now holds.
inline void Resync(Square square, int side, SquareSet& own, SquareSet& other) {
    if (!IsOnBoard(square)) return;
    const SquareSet bit = Bit(square);
    own                 = (Board[square] & side) ? own | bit : own & ~bit;
    other               = (Board[square] & (side ^ SIDE_FLIP)) ? other | bit : other & ~bit;
}

// The steps a piece takes from one square, in the walk's order, without those whose first square
// is off the board (they produce nothing). Built from StepTable exactly as WalkPieceMoves reads it;
// a black pawn's steps come negated, so the walk needs no colour test.
struct Directions {
    SquareSet firstTargets;  // the first square of every listed step
    int count;
    int step[8];
};

constexpr int BLACK_PAWN_KIND = 8;  // kinds 0..7 are the piece types, as their walks differ only there
constexpr int WALK_KINDS      = 9;

struct DirectionTable {
    Directions of[WALK_KINDS][64];
};

constexpr DirectionTable MakeDirectionTable() {
    DirectionTable table{};
    for (int kind = 0; kind < WALK_KINDS; ++kind) {
        const int type = kind == BLACK_PAWN_KIND ? PAWN_TYPE : kind;
        for (int bit = 0; bit < 64; ++bit) {
            const Square origin    = SquareOfBit(bit);
            Directions& directions = table.of[kind][bit];
            int index              = StepTable[type];
            int step               = StepTable[index];
            while (step != 0) {
                if (kind == BLACK_PAWN_KIND) step = -step;
                if (IsOnBoard(origin + step)) {
                    directions.step[directions.count++] = step;
                    directions.firstTargets |= Bit(origin + step);
                }
                if (step > 0 && type != PAWN_TYPE) {
                    step = -step;
                } else {
                    step = StepTable[++index];
                }
            }
        }
    }
    return table;
}

constexpr DirectionTable DIRECTIONS = MakeDirectionTable();

// WalkPieceMoves for a piece whose type and SLIDER bit are known at compile time, on the steps of
// DIRECTIONS. The body is WalkPieceMoves' ray walk with those two known.
template <int Type, bool Slider, class Visit>
[[gnu::always_inline]] inline bool WalkPiece(const Directions& directions, Square origin, PieceCode mover, int side,
                                             Square epSquare, Square castleFrom, Visit&& visit) {
    for (int d = 0; d < directions.count; ++d) {
        const int step = directions.step[d];
        Square target  = origin + step;
        for (;;) {
            const PieceCode victim = Board[target];
            if (victim & side) break;
            const int distance = target > origin ? target - origin : origin - target;
            if constexpr (Type == PAWN_TYPE) {
                if (step == 16 || step == -16) {
                    if (victim) break;
                } else if (!victim && target != epSquare && target != castleFrom) {
                    break;
                }
            }
            if constexpr (Type == KING_TYPE) {
                if (distance == 2) {
                    const Square corner = target > origin ? target + 1 : target - 2;
                    if (!(mover & UNMOVED) || victim || !(Board[corner] & UNMOVED) || Board[target - 1]) break;
                }
            }
            if (visit(Move{origin, target, step, mover, victim})) return true;
            const bool goesOn = (Type == PAWN_TYPE && distance == 16 && (mover & UNMOVED)) ||
                                (Type == KING_TYPE && distance == 1 && !victim) || (Slider && !victim);
            if (!goesOn) break;
            target += step;
            if (!IsOnBoard(target)) break;
        }
    }
    return false;
}

// WalkMoves over the squares of `pieces` only. With Live, the set is read again after each piece,
// as the walk reads the board again at each square. A piece none of whose first squares is free
// of its own side's pieces produces nothing and is passed over (pawns excepted: their first
// squares depend on more than that).
template <bool Live, class Visit>
[[gnu::always_inline]] inline bool WalkPieces(const SquareSet& pieces, int side, Square epSquare, Square castleFrom,
                                              Visit&& visit) {
    for (SquareSet rest = pieces; rest;) {
        const int bit         = std::countr_zero(rest);
        rest                  = Live ? pieces & (~SquareSet{0} << bit << 1) : rest & (rest - 1);
        const Square origin   = SquareOfBit(bit);
        const PieceCode mover = Board[origin];
        if ((mover & side) == 0) continue;
        const int kind = (mover & MOVED_MASK) == (BLACK | PAWN_VALUE) ? BLACK_PAWN_KIND : mover & TYPE_MASK;
        const Directions& directions = DIRECTIONS.of[kind][bit];
        if (!IsPawn(mover) && (directions.firstTargets & ~pieces) == 0) continue;
        bool stopped = false;
#define OSTREL_WALK(TYPE, SLIDER_BIT)                                                                        \
    case TYPE | (SLIDER_BIT ? SLIDER : 0):                                                                       \
        stopped = WalkPiece<TYPE, SLIDER_BIT>(directions, origin, mover, side, epSquare, castleFrom, visit); \
        break;
        switch (mover & (TYPE_MASK | SLIDER)) {
            OSTREL_WALK(0, true)
            OSTREL_WALK(1, true)
            OSTREL_WALK(2, false)
            OSTREL_WALK(4, false)
            OSTREL_WALK(5, true)
            OSTREL_WALK(7, false)
            OSTREL_WALK(0, false)
            OSTREL_WALK(1, false)
            OSTREL_WALK(2, true)
            OSTREL_WALK(3, false)
            OSTREL_WALK(3, true)
            OSTREL_WALK(4, true)
            OSTREL_WALK(5, false)
            OSTREL_WALK(6, false)
            OSTREL_WALK(6, true)
            OSTREL_WALK(7, true)
        }
#undef OSTREL_WALK
        if (stopped) return true;
    }
    return false;
}

// A node of depth 2: every child is a leaf, scored without making the move (see fast_search.h).
// Only an en-passant capture writes to the board, as its unmake does.
// NodeCount lives in a local while the node runs and is written back before every return and
// before the mate probe, the only code here that reads it.
int Frontier(int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough, SquareSet own) {
    std::int64_t nodes        = NodeCount + 1;
    const std::int64_t budget = NodeBudget;
    const int eval            = EvalScore;
    bool legal                = false;
    int result                = 0;
    SquareSet unused          = 0;
    bool strange              = false;
    // The leaf of `move`, whose make has the evaluation delta `delta`: count it and take its score.
    const auto Score = [&](const Move& move, int delta) {
        const int score = eval + delta;
        ++nodes;
        if (score >= LEGAL_THRESHOLD) legal = true;
        if (nodes > budget) {
            result = KING_CAPTURE_SCORE;
            return true;
        }
        if (score > alpha) {
            if (ply == 0) {
                BestFrom = move.origin;
                BestTo   = move.target;
            }
            if (score >= beta) {
                result = beta;
                return true;
            }
            alpha = score;
        }
        return false;
    };
    const bool stopped = WalkPieces<true>(own, SideToMove, epSquare, castleFrom, [&](const Move& move) {
        if (move.target == castleThrough || move.target == castleFrom || IsKing(move.victim)) {
            result = KING_CAPTURE_SCORE;
            return true;
        }
        if (strange) {
            const MoveEffect effect = MakeMove(move, epSquare);
            UnmakeMove(move, effect, epSquare);
            if (effect.enPassantCapture) Resync(epSquare ^ 16, SideToMove, own, unused);
            Resync(move.origin, SideToMove, own, unused);
            return Score(move, effect.delta);
        }
        const PieceCode mover = move.mover;
        int delta             = (move.victim & VALUE_MASK) * MATERIAL_UNIT;
        if ((mover & VALUE_MASK) <= BONUS_PIECE_LIMIT) {
            delta += Board[move.target + BONUS_OFFSET] - Board[move.origin + BONUS_OFFSET];
        }
        if (IsPawn(mover)) {
            if ((move.step + move.target + 1) & 0x80) delta += PROMOTION_GAIN;
            if (move.target == epSquare) {
                delta += EN_PASSANT_GAIN;
                // A make and unmake leave a pawn of the other side behind the en-passant square.
                // On a board a game reaches, that is the pawn that stood there; on any other board
                // the node goes on making and unmaking its moves, to leave what Search leaves.
                const Square behind = epSquare ^ 16;
                if (Board[behind] != (mover ^ SIDE_FLIP) || behind == move.origin) {
                    Board[behind] = mover ^ SIDE_FLIP;
                    Resync(behind, SideToMove, own, unused);
                    strange = true;
                }
            }
        }
        return Score(move, delta);
    });
    NodeCount          = nodes;
    if (stopped) return result;
    if (legal) return alpha;
    return KingIsAttacked() ? ply - MATE_SCORE : 0;
}

// A node of depth 3 or more: Search's node procedure, with the piece sets handed to the child.
int Interior(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough,
             SquareSet own, SquareSet other) {
    ++NodeCount;
    const int side     = SideToMove;
    bool strange       = false;
    bool legal         = false;
    int result         = 0;
    const bool stopped = WalkPieces<true>(own, side, epSquare, castleFrom, [&](const Move& move) {
        if (move.target == castleThrough || move.target == castleFrom || IsKing(move.victim)) {
            result = KING_CAPTURE_SCORE;
            return true;
        }
        const MoveEffect effect = MakeMove(move, epSquare);
        // The child's sets, its own side first: the make changed the origin and target cells and,
        // for castling or en passant, the rook's or the taken pawn's.
        SquareSet childOwn   = other;
        SquareSet childOther = own;
        Resync(move.origin, side ^ SIDE_FLIP, childOwn, childOther);
        Resync(move.target, side ^ SIDE_FLIP, childOwn, childOther);
        if (effect.enPassantCapture) Resync(move.target ^ 16, side ^ SIDE_FLIP, childOwn, childOther);
        if (effect.rookOrigin != NO_SQUARE) {
            Resync(effect.rookOrigin, side ^ SIDE_FLIP, childOwn, childOther);
            Resync(effect.crossedSquare, side ^ SIDE_FLIP, childOwn, childOther);
        }
        const int score = depth == 3 ? -Frontier(-beta, -alpha, ply + 1, effect.newEpSquare, effect.kingOrigin,
                                                 effect.crossedSquare, childOwn)
                                     : -Interior(depth - 1, -beta, -alpha, ply + 1, effect.newEpSquare,
                                                 effect.kingOrigin, effect.crossedSquare, childOwn, childOther);
        UnmakeMove(move, effect, epSquare);
        // The unmake puts a pawn of the other side back behind the en-passant square, whatever
        // stood there before the make; on any board a game can reach that is the pawn taken. On
        // others it may even have been the origin, which later unmakes put the mover back on.
        if (effect.enPassantCapture) {
            Resync(epSquare ^ 16, side, own, other);
            strange = true;
        }
        if (strange) Resync(move.origin, side, own, other);
        if (score >= LEGAL_THRESHOLD) legal = true;
        if (NodeCount > NodeBudget) {
            result = KING_CAPTURE_SCORE;
            return true;
        }
        if (score > alpha) {
            if (ply == 0) {
                BestFrom = move.origin;
                BestTo   = move.target;
            }
            if (score >= beta) {
                result = beta;
                return true;
            }
            alpha = score;
        }
        return false;
    });
    if (stopped) return result;
    if (legal) return alpha;
    return KingIsAttacked() ? ply - MATE_SCORE : 0;
}

}  // namespace

int FastSearch(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough) {
    const SquareSet own = PiecesOf(SideToMove);
    if (depth == 2) return Frontier(alpha, beta, ply, epSquare, castleFrom, castleThrough, own);
    return Interior(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough, own,
                    PiecesOf(SideToMove ^ SIDE_FLIP));
}

#endif
