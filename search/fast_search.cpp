// SPDX-License-Identifier: MIT
#ifndef OSTREL_LEAN

#include "search/fast_search.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <type_traits>

#include "board/board.h"
#include "search/make.h"
#include "search/search.h"
#include "search/trace_checks.h"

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

// The steps a piece of one type takes from one square, in the walk's order, without those whose
// first square is off the board (they produce nothing). Built from StepTable exactly as
// WalkMoves reads it. Black pawns, the one piece whose steps are negated, walk by WalkPawn.
struct Directions {
    SquareSet firstTargets;  // the first square of every listed step
    std::int8_t count;
    std::int8_t step[8];
};

struct DirectionTable {
    Directions of[8][64];  // by PieceType and square bit
};

constexpr DirectionTable MakeDirectionTable() {
    DirectionTable table{};
    for (int type = 0; type < 8; ++type) {
        for (int bit = 0; bit < 64; ++bit) {
            const Square origin    = SquareOfBit(bit);
            Directions& directions = table.of[type][bit];
            int index              = StepTable[type];
            int step               = StepTable[index];
            while (step != 0) {
                if (IsOnBoard(origin + step)) {
                    directions.step[directions.count++] = static_cast<std::int8_t>(step);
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

// The moves of one piece as WalkMoves produces them, for a piece whose ValueCode (and so its type
// and SLIDER bit) is known at compile time, on the steps of DIRECTIONS: WalkMoves' ray walk with
// those known. `visit` also receives the ValueCode, as a type, and the origin's bonus. A piece none
// of whose first squares is free of pieces of its own side (`own`) produces nothing and is passed
// over at once.
template <int Value>
using ValueTag = std::integral_constant<int, Value>;

// The walks, makes and unmakes below are made for the ValueCodes of the six pieces; every other
// code (no game has one) shares one instantiation that reads it from the mover.
constexpr int ANY_VALUE = -1;

template <int Value>
constexpr int CodeOf(PieceCode mover) {
    return Value == ANY_VALUE ? mover & VALUE_MASK : Value;
}

template <int Value, class Visit>
[[gnu::always_inline]] inline bool WalkPiece(int bit, SquareSet own, PieceCode mover, int side, Square epSquare,
                                             Square castleFrom, Visit&& visit) {
    const int Type        = CodeOf<Value>(mover) & TYPE_MASK;
    const bool Slider     = (CodeOf<Value>(mover) & SLIDER) != 0;
    const Square origin   = SquareOfBit(bit);
    const int originBonus = Board[origin + BONUS_OFFSET];
    // A black pawn's code has ValueCode 2 alone, and goes to WalkPawn.
    const Directions& directions = DIRECTIONS.of[Type][bit];
    if (Type != PAWN_TYPE && (directions.firstTargets & ~own) == 0) return false;
#pragma GCC unroll 4
    for (int d = 0; d < directions.count; ++d) {
        const int step = directions.step[d];
        Square target  = origin + step;
        for (;;) {
            const PieceCode victim = Board[target];
            if (victim & side) break;
            const int distance = target > origin ? target - origin : origin - target;
            if (Type == PAWN_TYPE) {
                if (step == 16 || step == -16) {
                    if (victim) break;
                } else if (!victim && target != epSquare && target != castleFrom) {
                    break;
                }
            }
            if (Type == KING_TYPE) {
                if (distance == 2) {
                    const Square corner = target > origin ? target + 1 : target - 2;
                    if (!(mover & UNMOVED) || victim || !(Board[corner] & UNMOVED) || Board[target - 1]) break;
                }
            }
            if (visit(Move{origin, target, step, mover, victim}, ValueTag<Value>{}, originBonus)) return true;
            const bool goesOn = (Type == PAWN_TYPE && distance == 16 && (mover & UNMOVED)) ||
                                (Type == KING_TYPE && distance == 1 && !victim) || (Slider && !victim);
            if (!goesOn) break;
            target += step;
            if (!IsOnBoard(target)) break;
        }
    }
    return false;
}

// The same for a pawn (a pawn's code without SLIDER), written out: the capture toward the a-file
// (a black pawn's toward the h-file), the step ahead and the double step, the other capture.
template <bool Black, class Visit>
[[gnu::always_inline]] inline bool WalkPawn(Square origin, PieceCode mover, int side, Square epSquare,
                                            Square castleFrom, Visit&& visit) {
    constexpr int Up      = Black ? -1 : 1;
    const int originBonus = Board[origin + BONUS_OFFSET];
    const auto capture    = [&](int step) __attribute__((always_inline)) {
           const Square target = origin + step;
           if (!IsOnBoard(target)) return false;
        const PieceCode victim = Board[target];
           if (victim ? (victim & side) != 0 : target != epSquare && target != castleFrom) return false;
           return visit(Move{origin, target, step, mover, victim}, ValueTag<PAWN_VALUE>{}, originBonus);
    };
    if (capture(15 * Up)) return true;
    const Square ahead = origin + 16 * Up;
    if (IsOnBoard(ahead) && !Board[ahead]) {
        if (visit(Move{origin, ahead, 16 * Up, mover, 0}, ValueTag<PAWN_VALUE>{}, originBonus)) return true;
        const Square twoAhead = ahead + 16 * Up;
        if ((mover & UNMOVED) && IsOnBoard(twoAhead) && !Board[twoAhead]) {
            if (visit(Move{origin, twoAhead, 16 * Up, mover, 0}, ValueTag<PAWN_VALUE>{}, originBonus)) return true;
        }
    }
    return capture(17 * Up);
}

// WalkMoves over the squares of `pieces` only, read again after each piece, as the walk reads the
// board again at each square.
template <class Visit>
[[gnu::always_inline]] inline bool WalkPieces(const SquareSet& pieces, int side, Square epSquare, Square castleFrom,
                                              Visit&& visit) {
    for (SquareSet rest = pieces; rest;) {
        const int bit         = std::countr_zero(rest);
        rest                  = pieces & (~SquareSet{0} << bit << 1);
        const Square origin   = SquareOfBit(bit);
        const PieceCode mover = Board[origin];
        if ((mover & side) == 0) continue;
        bool stopped = false;
        switch (mover & VALUE_MASK) {
            case PAWN_VALUE:
                stopped = (mover & MOVED_MASK) == (BLACK | PAWN_VALUE)
                              ? WalkPawn<true>(origin, mover, side, epSquare, castleFrom, visit)
                              : WalkPawn<false>(origin, mover, side, epSquare, castleFrom, visit);
                break;
#define OSTREL_WALK(VALUE)                                                                 \
    case VALUE:                                                                            \
        stopped = WalkPiece<VALUE>(bit, pieces, mover, side, epSquare, castleFrom, visit); \
        break;
                OSTREL_WALK(KING_VALUE)
                OSTREL_WALK(KNIGHT_VALUE)
                OSTREL_WALK(BISHOP_VALUE)
                OSTREL_WALK(ROOK_VALUE)
                OSTREL_WALK(QUEEN_VALUE)
            default:
                stopped = WalkPiece<ANY_VALUE>(bit, pieces, mover, side, epSquare, castleFrom, visit);
                break;
#undef OSTREL_WALK
        }
        if (stopped) return true;
    }
    return false;
}

// A leaf of Frontier by Search's own steps, for the nodes that must refute castling or where the
// board may change (see Frontier): true if the move refutes the move before it, else the move is
// made and unmade and `delta` is its evaluation delta. `own` follows the board.
[[gnu::noinline]] bool UnusualLeaf(Square origin, Square target, int step, PieceCode mover, PieceCode victim,
                                   Square epSquare, Square castleFrom, Square castleThrough, SquareSet& own,
                                   bool& strange, int& delta) {
    const Move move{origin, target, step, mover, victim};
    if (move.target == castleThrough || move.target == castleFrom || IsKing(move.victim)) return true;
    const MoveEffect effect = MakeMove(move, epSquare);
    UnmakeMove(move, effect, epSquare);
    SquareSet unused = 0;
    if (effect.enPassantCapture) strange = true;
    if (strange) {
        // See Frontier: from here on the board may differ from the one the node started on.
        if (effect.enPassantCapture) Resync(epSquare ^ 16, SideToMove, own, unused);
        Resync(move.origin, SideToMove, own, unused);
    }
    delta = effect.delta;
    return false;
}

// A node of depth 2: every child is a leaf, scored without making the move (see fast_search.h).
// Only an en-passant capture writes to the board, as its unmake does. Two shortcuts on Search's
// steps, both exact: NodeCount lives in a count of leaves left before the budget is exceeded,
// written back before every return and before the mate probe, the only code here that reads it;
// and away from the root, where no best move is recorded, the node keeps the best leaf score
// instead of alpha and the legal flag: a score of beta or more cuts at once, and at the end alpha
// as raised is the larger of alpha and that best score, and some move was legal exactly when the
// best score is -19997 or more.
template <bool Root, bool Castled>
int Frontier(int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough, SquareSet own) {
    if constexpr (TRACE_CHECKS) CheckSideSet(own, SideToMove, "depth 2, own");
    const std::int64_t budget = NodeBudget;
    std::int64_t left         = budget - (NodeCount + 1);  // leaves that keep NodeCount within the budget
    const int eval            = EvalScore;
    int best                  = INT_MIN;
    int result                = 0;
    SquareSet unused          = 0;
    // Castling squares to refute, or a board where the unmake of an en-passant capture would
    // change a cell: then each leaf takes the long way.
    bool unusual = Castled;
    bool strange = false;
    // The leaf of `move`, whose make has the evaluation delta `delta`: count it and take its score.
    const auto score = [&](const Move& move, int delta) __attribute__((always_inline)) {
        const int value = eval + delta;
        if (--left < 0) {
            result = KING_CAPTURE_SCORE;
            return true;
        }
        if constexpr (Root) {
            if (value >= LEGAL_THRESHOLD && value > best) best = value;
            if (value > alpha) {
                BestFrom = move.origin;
                BestTo   = move.target;
                if (value >= beta) {
                    result = beta;
                    return true;
                }
                alpha = value;
            }
            return false;
        }
        if (value >= beta) {
            result = beta;
            return true;
        }
        if (value > best) best = value;
        return false;
    };
    const auto leaf = [&](const Move& move, auto value, int originBonus) __attribute__((always_inline)) {
        const int code = CodeOf<decltype(value)::value>(move.mover);
        if (unusual) {
            int delta = 0;
            if (UnusualLeaf(move.origin, move.target, move.step, move.mover, move.victim, epSquare, castleFrom,
                            castleThrough, own, strange, delta)) {
                result = KING_CAPTURE_SCORE;
                return true;
            }
            return score(move, delta);
        }
        const Square target = move.target;
        int delta           = 0;
        if (move.victim) {
            if (IsKing(move.victim)) {
                result = KING_CAPTURE_SCORE;
                return true;
            }
            delta = (move.victim & VALUE_MASK) * MATERIAL_UNIT;
        }
        if (code <= BONUS_PIECE_LIMIT) delta += Board[target + BONUS_OFFSET] - originBonus;
        if ((code & TYPE_MASK) == PAWN_TYPE) {
            if ((move.step + target + 1) & 0x80) delta += PROMOTION_GAIN;
            if (target == epSquare) {
                delta += EN_PASSANT_GAIN;
                // A make and unmake leave a pawn of the other side behind the en-passant square.
                // On a board a game reaches, that is the pawn that stood there; on any other board
                // the node makes and unmakes its moves from here on, to leave what Search leaves.
                const Square behind = epSquare ^ 16;
                if (Board[behind] != (move.mover ^ SIDE_FLIP) || behind == move.origin) {
                    Board[behind] = move.mover ^ SIDE_FLIP;
                    Resync(behind, SideToMove, own, unused);
                    unusual = strange = true;
                }
            }
        }
        return score(move, delta);
    };
    const bool stopped = WalkPieces(own, SideToMove, epSquare, Castled ? castleFrom : NO_SQUARE, leaf);
    NodeCount          = budget - left;
    if (stopped) return result;
    if (best >= LEGAL_THRESHOLD) return Root ? alpha : best > alpha ? best : alpha;
    return KingIsAttacked() ? ply - MATE_SCORE : 0;
}

// MakeMove and UnmakeMove for a mover whose ValueCode is known at compile time: the same steps in
// the same order, without the tests that cannot hold for it.
template <int Value>
[[gnu::always_inline]] inline MoveEffect Make(const Move& move, Square epSquare) {
    const int code        = CodeOf<Value>(move.mover);
    const int Type        = code & TYPE_MASK;
    const Square origin   = move.origin;
    const Square target   = move.target;
    const PieceCode mover = move.mover;
    MoveEffect effect{0, NO_SQUARE, NO_SQUARE, NO_SQUARE, NO_SQUARE, false};
    if (Type == PAWN_TYPE) {
        if (target - origin == 32 || origin - target == 32) effect.newEpSquare = (origin + target) / 2;
    }
    if (Type == KING_TYPE) {
        if (target - origin == 2 || origin - target == 2) {
            effect.crossedSquare        = (origin + target) / 2;
            effect.rookOrigin           = target > origin ? target + 1 : target - 2;
            effect.kingOrigin           = origin;
            Board[effect.crossedSquare] = Board[effect.rookOrigin];
            Board[effect.rookOrigin]    = 0;
        }
    }
    Board[target] = mover & MOVED_MASK;
    Board[origin] = 0;
    int delta     = (move.victim & VALUE_MASK) * MATERIAL_UNIT;
    if (code <= BONUS_PIECE_LIMIT) delta += Board[target + BONUS_OFFSET] - Board[origin + BONUS_OFFSET];
    if (Type == PAWN_TYPE) {
        if ((move.step + target + 1) & 0x80) {
            Board[target] ^= PROMOTION_MASK;
            delta += PROMOTION_GAIN;
        }
        if (target == epSquare) {
            Board[target ^ 16] = 0;
            delta += EN_PASSANT_GAIN;
            effect.enPassantCapture = true;
        }
    }
    effect.delta = delta;
    SideToMove ^= SIDE_FLIP;
    EvalScore = -EvalScore - delta;
    return effect;
}

template <int Value>
[[gnu::always_inline]] inline void Unmake(const Move& move, const MoveEffect& effect, Square epSquare) {
    const int Type     = CodeOf<Value>(move.mover) & TYPE_MASK;
    Board[move.origin] = move.mover;
    Board[move.target] = move.victim;
    if (Type == PAWN_TYPE) {
        if (effect.enPassantCapture) Board[epSquare ^ 16] = move.mover ^ SIDE_FLIP;
    }
    if (Type == KING_TYPE) {
        if (effect.rookOrigin != NO_SQUARE) {
            Board[effect.rookOrigin]    = Board[effect.crossedSquare];
            Board[effect.crossedSquare] = 0;
        }
    }
    SideToMove ^= SIDE_FLIP;
    EvalScore = -EvalScore - effect.delta;
}

// A node of depth 3 or more: Search's node procedure, with the piece sets handed to the child.
int Interior(int depth, int alpha, int beta, int ply, Square epSquare, Square castleFrom, Square castleThrough,
             SquareSet own, SquareSet other) {
    ++NodeCount;
    const int side = SideToMove;
    if constexpr (TRACE_CHECKS) {
        CheckSideSet(own, side, "interior, own");
        CheckSideSet(other, side ^ SIDE_FLIP, "interior, other");
    }
    bool strange       = false;
    bool legal         = false;
    int result         = 0;
    const bool stopped = WalkPieces(
        own, side, epSquare, castleFrom, [&](const Move& move, auto value, int) __attribute__((always_inline)) {
            constexpr int Value = decltype(value)::value;
            if (move.target == castleThrough || move.target == castleFrom || IsKing(move.victim)) {
                result = KING_CAPTURE_SCORE;
                return true;
            }
            const MoveEffect effect = Make<Value>(move, epSquare);
            if constexpr (TRACE_CHECKS) NoteDeepMove(move, effect);
            // The child's sets, its own side first: the make changed the origin and target cells and,
            // for castling or en passant, the rook's or the taken pawn's.
            // A piece of one colour leaves its origin and takes the target from the other side. A piece
            // of both colours leaves other bits, and so does a pawn whose origin the unmake of its own
            // step onto the en-passant square has given to a pawn of the other side (see below; the
            // walk goes on with the pawn it read): then both cells are read again.
            const SquareSet moved = Bit(move.origin) | Bit(move.target);
            SquareSet childOwn    = other & ~Bit(move.target);
            SquareSet childOther  = own ^ moved;
            const bool pawn       = (CodeOf<Value>(move.mover) & TYPE_MASK) == PAWN_TYPE;
            if ((move.mover & (side ^ SIDE_FLIP)) || (pawn && strange)) {
                Resync(move.origin, side ^ SIDE_FLIP, childOwn, childOther);
                Resync(move.target, side ^ SIDE_FLIP, childOwn, childOther);
            }
            if (effect.enPassantCapture) Resync(move.target ^ 16, side ^ SIDE_FLIP, childOwn, childOther);
            if (effect.rookOrigin != NO_SQUARE) {
                Resync(effect.rookOrigin, side ^ SIDE_FLIP, childOwn, childOther);
                Resync(effect.crossedSquare, side ^ SIDE_FLIP, childOwn, childOther);
            }
            const int score = depth != 3 ? -Interior(depth - 1, -beta, -alpha, ply + 1, effect.newEpSquare,
                                                     effect.kingOrigin, effect.crossedSquare, childOwn, childOther)
                              : effect.kingOrigin == NO_SQUARE
                                  ? -Frontier<false, false>(-beta, -alpha, ply + 1, effect.newEpSquare, NO_SQUARE,
                                                            NO_SQUARE, childOwn)
                                  : -Frontier<false, true>(-beta, -alpha, ply + 1, effect.newEpSquare,
                                                           effect.kingOrigin, effect.crossedSquare, childOwn);
            Unmake<Value>(move, effect, epSquare);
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
    if (depth == 2) {
        const bool castled = castleFrom != NO_SQUARE || castleThrough != NO_SQUARE;
        if (ply == 0) {
            return castled ? Frontier<true, true>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own)
                           : Frontier<true, false>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own);
        }
        return castled ? Frontier<false, true>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own)
                       : Frontier<false, false>(alpha, beta, ply, epSquare, castleFrom, castleThrough, own);
    }
    return Interior(depth, alpha, beta, ply, epSquare, castleFrom, castleThrough, own,
                    PiecesOf(SideToMove ^ SIDE_FLIP));
}

#endif
