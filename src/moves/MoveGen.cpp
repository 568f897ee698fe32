// Move generation by kind (quiets, captures, evasions, quiet checks, all legal moves), and the
// test of moves from the hash table and the killer slots.

#include "moves/MoveGen.h"

namespace {

// Promotion types in generation order.
constexpr int AllPromotions[4] = {Queen, Knight, Rook, Bishop};
constexpr int UnderPromotions[3] = {Knight, Rook, Bishop};
// Pushes to a queen are generated with the captures and the other three types with the quiets, so
// the two generators together give each promotion once.
constexpr int QueenPromotion[1] = {Queen};

// Board shift by a step; the diagonal steps drop the pieces that would wrap around an edge.
template <int Step>
constexpr Bitboard Shift(Bitboard b) {
    // The edge file is masked off before the shift: a pawn on a2 (8) stepping by 7 would otherwise
    // land on h2 (15). The last branch takes whatever Step is left, so it is right only for -7.
    if constexpr (Step == 8)
        return b << 8;
    else if constexpr (Step == -8)
        return b >> 8;
    else if constexpr (Step == 7)
        return (b & ~FileMask[0]) << 7;
    else if constexpr (Step == 9)
        return (b & ~FileMask[7]) << 9;
    else if constexpr (Step == -9)
        return (b & ~FileMask[0]) >> 9;
    else
        return (b & ~FileMask[7]) >> 7;
}

// Directions, ranks and castling facts of one colour.
template <int Us>
struct Side {
    static constexpr int Them = Us ^ 1;
    static constexpr int Up = Us == White ? 8 : -8;
    static constexpr int UpA = Us == White ? 7 : -9;  // capture towards the a-file
    static constexpr int UpH = Us == White ? 9 : -7;  // capture towards the h-file
    // Rank a pawn reaches by a single push from its start square, seen from Us. Pushing the pawns
    // found here once more gives the double steps: 12 to 20 to 28 for White.
    static constexpr Bitboard Rank3 = RankMask[Us == White ? 2 : 5];
    static constexpr Bitboard Rank7 = RankMask[Us == White ? 6 : 1];
    // The rights are numbered in pairs per colour, king side first, so the queen side is this
    // index plus one.
    static constexpr int KingSideIndex = 2 * Us;  // number of the king side castling right
};

// Attack set of a non-pawn piece type with the given occupancy.
template <int Type>
inline Bitboard Attacks(Square s, Bitboard occ) {
    if constexpr (Type == Knight)
        return KnightAttacks[s];
    else if constexpr (Type == Bishop)
        return BishopAttacks(s, occ);
    else if constexpr (Type == Rook)
        return RookAttacks(s, occ);
    else if constexpr (Type == Queen)
        return QueenAttacks(s, occ);
    else
        return KingAttacks[s];
}

// Moves from one square to every target, all with the same flags.
inline int AddMoves(Square from, Bitboard targets, int flags, MoveEntry* list, int n) {
    while (targets) list[n++].move = MakeMoveCode(from, PopLowestBit(targets), flags);
    return n;
}

// Moves from one square to every target, flagged as captures where the target is occupied.
inline int AddMovesFlagged(Square from, Bitboard targets, Bitboard occ, MoveEntry* list, int n) {
    // An occupied target yields 1 << 15 and an empty one 0. Own pieces must already be masked out
    // of targets, since they would be flagged as captures too.
    while (targets) {
        Square to = PopLowestBit(targets);
        list[n++].move = MakeMoveCode(from, to, int((occ >> to) & 1) << 15);
    }
    return n;
}

// Every piece of one type and colour, in square order, to its attack set AND targets.
template <int Type>
inline int AddPieceMoves(const Position& p, Bitboard own, Bitboard targets, int flags,
                         MoveEntry* list, int n) {
    // All moves share one flags value, so the caller passes targets that are either all empty
    // squares or all enemy pieces.
    const Bitboard occ = p.occupied;
    Bitboard pieces = p.pieces[Type] & own;
    while (pieces) {
        Square from = PopLowestBit(pieces);
        n = AddMoves(from, Attacks<Type>(from, occ) & targets, flags, list, n);
    }
    return n;
}

// The same walk for target sets that mix empty squares with an enemy piece, as when a check can be
// met by blocking or by taking the checker.
template <int Type>
inline int AddPieceMovesFlagged(const Position& p, Bitboard own, Bitboard targets, MoveEntry* list,
                                int n) {
    const Bitboard occ = p.occupied;
    Bitboard pieces = p.pieces[Type] & own;
    while (pieces) {
        Square from = PopLowestBit(pieces);
        n = AddMovesFlagged(from, Attacks<Type>(from, occ) & targets, occ, list, n);
    }
    return n;
}

// Pawn moves onto the destinations, each coming from destination - Step.
template <int Step>
inline int AddPawnMoves(Bitboard destinations, int flags, MoveEntry* list, int n) {
    // The origin is worked back from the destination, so Step must equal the total shift that
    // built the set: 28 comes from 20 with Step 8, but from 12 with Step 16.
    while (destinations) {
        Square to = PopLowestBit(destinations);
        list[n++].move = MakeMoveCode(to - Step, to, flags);
    }
    return n;
}

// Promotions onto the destinations, one move per type in the order given.
template <int Step, int Count>
inline int AddPromotions(Bitboard destinations, int flags, const int (&types)[Count],
                         MoveEntry* list, int n) {
    while (destinations) {
        Square to = PopLowestBit(destinations);
        for (int type : types) list[n++].move = MakeMoveCode(to - Step, to, flags | (type << 12));
    }
    return n;
}

// Castling of the side to move (king side first) when the right is set, the path is empty
// and the squares the king crosses are not attacked (its destination is left to the legality
// test). Out of check only; with checksOnly, only castling whose rook checks enemyKing.
template <int Us>
inline int AddCastling(const Position& p, MoveEntry* list, int n, bool checksOnly,
                       Square enemyKing) {
    using S = Side<Us>;
    for (int index = S::KingSideIndex; index <= S::KingSideIndex + 1; index++) {
        // The right is tested by its own bit, and one piece on the castling path is enough to skip
        // this side.
        if (!(p.castling & (1 << index)) || (p.occupied & p.castlingPath[index])) continue;
        Bitboard transit = p.castlingTransit[index];
        bool safe = true;
        while (transit && safe)
            safe = !(p.AttackersTo(PopLowestBit(transit), p.occupied) & p.byColour[S::Them]);
        if (!safe) continue;
        if (checksOnly) {
            const Square kingFrom = p.kingSquare[Us], rookFrom = p.castlingRook[index];
            const Square rookTo = CastlingRookTo[index];
            // Occupancy after castling. Both origins are cleared before the destinations are set,
            // so a square that one piece leaves and the other enters stays occupied. Clearing the
            // king's origin matters because the rook may give check through it.
            const Bitboard occ = (p.occupied ^ SquareBB(kingFrom) ^ SquareBB(rookFrom)) |
                                 SquareBB(CastlingKingTo[index]) | SquareBB(rookTo);
            if (!(RookAttacks(rookTo, occ) & SquareBB(enemyKing))) continue;
        }
        list[n++].move = p.castlingMove[index];
    }
    return n;
}

// Pseudo-legal quiet moves: king steps onto attacked squares and moves of pinned pieces still come
// out, and GenerateLegal sorts them out. Pushes that promote to a queen are left to Captures.
template <int Us>
int Quiets(const Position& p, int start, Bitboard targets, MoveEntry* list) {
    using S = Side<Us>;
    const Bitboard own = p.byColour[Us], empty = ~p.occupied;
    int n = start;
    n = AddPieceMoves<Knight>(p, own, targets, 0, list, n);
    n = AddPieceMoves<Bishop>(p, own, targets, 0, list, n);
    n = AddPieceMoves<Rook>(p, own, targets, 0, list, n);
    n = AddPieceMoves<Queen>(p, own, targets, 0, list, n);
    n = AddMoves(p.kingSquare[Us], KingAttacks[p.kingSquare[Us]] & targets, 0, list, n);
    n = AddCastling<Us>(p, list, n, false, NoSquare);

    const Bitboard pawns = p.pieces[Pawn] & own;
    // Not yet masked with targets, because a double step needs its middle square to be empty, not
    // to be a target itself.
    const Bitboard single = Shift<S::Up>(pawns & ~S::Rank7) & empty;
    const Bitboard twice = Shift<S::Up>(single & S::Rank3) & empty & targets;
    n = AddPawnMoves<S::Up>(single & targets, 0, list, n);
    n = AddPawnMoves<2 * S::Up>(twice, 0, list, n);
    n = AddPromotions<S::Up>(Shift<S::Up>(pawns & S::Rank7) & empty & targets, 0, UnderPromotions,
                             list, n);
    return n - start;
}

// Pseudo-legal captures. Targets must hold enemy pieces only, as each piece move onto them is
// flagged as a capture without a look at the board.
template <int Us>
int Captures(const Position& p, int start, Bitboard targets, MoveEntry* list) {
    using S = Side<Us>;
    const Bitboard own = p.byColour[Us];
    int n = start;
    n = AddPieceMoves<Knight>(p, own, targets, CaptureFlag, list, n);
    n = AddPieceMoves<Bishop>(p, own, targets, CaptureFlag, list, n);
    n = AddPieceMoves<Rook>(p, own, targets, CaptureFlag, list, n);
    n = AddPieceMoves<Queen>(p, own, targets, CaptureFlag, list, n);
    n = AddMoves(p.kingSquare[Us], KingAttacks[p.kingSquare[Us]] & targets, CaptureFlag, list, n);

    const Bitboard pawns = p.pieces[Pawn] & own;
    const Bitboard normal = pawns & ~S::Rank7, seventh = pawns & S::Rank7;
    // The en passant square is empty and so not among the targets; it is added for pawns alone,
    // since other pieces take nothing there.
    const Bitboard pawnTargets = targets | SquareBB(p.epSquare);
    n = AddPawnMoves<S::UpA>(Shift<S::UpA>(normal) & pawnTargets, CaptureFlag, list, n);
    n = AddPawnMoves<S::UpH>(Shift<S::UpH>(normal) & pawnTargets, CaptureFlag, list, n);
    if (seventh) {
        n = AddPromotions<S::UpA>(Shift<S::UpA>(seventh) & targets, CaptureFlag, AllPromotions,
                                  list, n);
        n = AddPromotions<S::UpH>(Shift<S::UpH>(seventh) & targets, CaptureFlag, AllPromotions,
                                  list, n);
        // This push ignores targets: even when the caller narrows the captures to a few squares,
        // all queen promotions by a push are generated. It carries no capture flag.
        n = AddPromotions<S::Up>(Shift<S::Up>(seventh) & ~p.occupied, 0, QueenPromotion, list, n);
    }
    return n - start;
}

// Pseudo-legal answers to a check: king moves first, then, against a single checker, captures of
// it and blocks. Pins and attacks on the king's new square by other pieces are left to the
// legality test.
template <int Us>
int Evasions(const Position& p, int start, MoveEntry* list) {
    using S = Side<Us>;
    const Bitboard own = p.byColour[Us], occ = p.occupied, empty = ~occ;
    const Square ksq = p.kingSquare[Us];
    int n = start;

    // The king may not stay on a checking slider's line (it may take the checker itself).
    Bitboard forbidden = 0;
    Bitboard sliders = p.checkers & (p.pieces[Bishop] | p.pieces[Rook] | p.pieces[Queen]);
    while (sliders) {
        Square s = PopLowestBit(sliders);
        // The line runs on behind the king, where the king itself hides the attack: with a king on
        // e4 checked by a rook on e8, both e5 and e3 are forbidden.
        forbidden |= Line[ksq][s] & ~SquareBB(s);
    }
    n = AddMovesFlagged(ksq, KingAttacks[ksq] & ~own & ~forbidden, occ, list, n);
    // Clearing the lowest bit leaves something only when two pieces give check. No single block or
    // capture answers both, so the king moves are all there is, and below this line there is
    // exactly one checker.
    if (p.checkers & (p.checkers - 1)) return n - start;

    const Square checker = LowestBit(p.checkers);
    const Bitboard checkerBB = SquareBB(checker);
    const Bitboard target = Between[ksq][checker] | checkerBB;
    n = AddPieceMovesFlagged<Knight>(p, own, target, list, n);
    n = AddPieceMovesFlagged<Bishop>(p, own, target, list, n);
    n = AddPieceMovesFlagged<Rook>(p, own, target, list, n);
    n = AddPieceMovesFlagged<Queen>(p, own, target, list, n);

    const Bitboard pawns = p.pieces[Pawn] & own;
    const Bitboard normal = pawns & ~S::Rank7, seventh = pawns & S::Rank7;
    // Kept free of the target mask for the double step: a pawn on e2 may block on e4 although e3
    // blocks nothing.
    const Bitboard single = Shift<S::Up>(normal) & empty;
    n = AddPawnMoves<S::Up>(single & target, 0, list, n);
    n = AddPawnMoves<2 * S::Up>(Shift<S::Up>(single & S::Rank3) & empty & target, 0, list, n);
    n = AddPawnMoves<S::UpA>(Shift<S::UpA>(normal) & checkerBB, CaptureFlag, list, n);
    n = AddPawnMoves<S::UpH>(Shift<S::UpH>(normal) & checkerBB, CaptureFlag, list, n);

    // En passant removes a checking pawn that has just made its double step.
    if (p.epSquare != NoSquare && checker == p.epSquare - S::Up) {
        // The squares from which our pawns attack the en passant square are those an enemy pawn
        // standing there would attack: c5 and e5 for a White capture on d6.
        Bitboard takers = PawnAttacks[S::Them][p.epSquare] & normal;
        while (takers) list[n++].move = MakeMoveCode(PopLowestBit(takers), p.epSquare, CaptureFlag);
    }

    if (seventh) {
        n = AddPromotions<S::UpA>(Shift<S::UpA>(seventh) & checkerBB, CaptureFlag, AllPromotions,
                                  list, n);
        n = AddPromotions<S::UpH>(Shift<S::UpH>(seventh) & checkerBB, CaptureFlag, AllPromotions,
                                  list, n);
        // The checker's own square is occupied, so with the empty mask this leaves only pushes
        // that block the check on the last rank.
        n = AddPromotions<S::Up>(Shift<S::Up>(seventh) & empty & target, 0, AllPromotions, list, n);
    }
    return n - start;
}

// Sliders of one type that are not discovered-check candidates, onto checking squares.
template <int Type>
inline int AddSliderChecks(const Position& p, Bitboard own, Bitboard mask, Bitboard pseudoMask,
                           MoveEntry* list, int n) {
    const Bitboard occ = p.occupied;
    Bitboard pieces = p.pieces[Type] & own;
    while (pieces) {
        Square from = PopLowestBit(pieces);
        Bitboard pseudo = Type == Bishop ? BishopPseudoAttacks[from]
                          : Type == Rook ? RookPseudoAttacks[from]
                                         : BishopPseudoAttacks[from] | RookPseudoAttacks[from];
        // A slider that could not reach a checking square even on an empty board is dropped before
        // its real attack set is looked up.
        if (!(pseudo & pseudoMask)) continue;
        n = AddMoves(from, Attacks<Type>(from, occ) & mask, 0, list, n);
    }
    return n;
}

// Quiet checks in an order that avoids duplicates: pieces that uncover a check give all their
// quiet moves first and are then left out of the direct checks, which would list some of those
// moves again.
template <int Us>
int QuietChecks(const Position& p, int start, Bitboard targets, const CheckInfo& ci,
                MoveEntry* list) {
    using S = Side<Us>;
    const Bitboard occ = p.occupied, empty = ~occ;
    const Square enemyKing = ci.enemyKingSquare;
    int n = start;

    // Discovered checks by pieces other than pawns: every quiet move.
    Bitboard candidates = ci.dcCandidates & ~p.pieces[Pawn];
    while (candidates) {
        Square from = PopLowestBit(candidates);
        int type = TypeOf(p.board[from]);
        Bitboard moves = AttacksOfType(type, from, occ) & empty;
        // The king uncovers the check only by leaving the line, so squares on any rank, file or
        // diagonal of the enemy king are dropped.
        if (type == King) moves &= ~(RookPseudoAttacks[enemyKing] | BishopPseudoAttacks[enemyKing]);
        n = AddMoves(from, moves, 0, list, n);
    }

    // Direct checks by pieces.
    const Bitboard own = p.byColour[Us] & ~ci.dcCandidates;
    n = AddPieceMoves<Knight>(p, own, targets & ci.checkSquares[Knight], 0, list, n);
    n = AddSliderChecks<Bishop>(p, own, targets & ci.checkSquares[Bishop],
                                targets & ci.checkSquares[Bishop], list, n);
    n = AddSliderChecks<Rook>(p, own, targets & ci.checkSquares[Rook],
                              targets & ci.checkSquares[Rook], list, n);
    n = AddSliderChecks<Queen>(p, own, targets & ci.checkSquares[Queen],
                               targets & ci.checkSquares[Queen], list, n);

    // Castling whose rook gives check.
    n = AddCastling<Us>(p, list, n, true, enemyKing);

    // Pawn pushes: direct checks, and discovered checks that leave the enemy king's file.
    const Bitboard pawns = p.pieces[Pawn] & p.byColour[Us] & ~S::Rank7;
    const Bitboard single = Shift<S::Up>(pawns) & empty;
    const Bitboard twice = Shift<S::Up>(single & S::Rank3) & empty;
    const Bitboard dcSingle = Shift<S::Up>(pawns & ci.dcCandidates) & empty;
    const Bitboard dcTwice = Shift<S::Up>(dcSingle & S::Rank3) & empty;
    // A push stays on its file, so a pawn that shields the enemy king along that file goes on
    // shielding it and uncovers nothing. With the king on g8 (62), 62 & 7 = 6 masks out the
    // g-file.
    const Bitboard offFile = ~FileMask[enemyKing & 7];
    // Direct and discovered checks are joined into one set first, so a push that gives both is
    // listed once.
    n = AddPawnMoves<S::Up>(((single & ci.checkSquares[Pawn]) | (dcSingle & offFile)) & targets, 0,
                            list, n);
    n = AddPawnMoves<2 * S::Up>(((twice & ci.checkSquares[Pawn]) | (dcTwice & offFile)) & targets,
                                0, list, n);
    return n - start;
}

}  // namespace

// The colour is chosen once here and becomes a template argument, so steps and rank masks are
// constants inside the generator.
int GenerateQuiets(const Position& p, int start, Bitboard targets, MoveEntry* list) {
    return p.sideToMove == White ? Quiets<White>(p, start, targets, list)
                                 : Quiets<Black>(p, start, targets, list);
}

int GenerateCaptures(const Position& p, int start, Bitboard targets, MoveEntry* list) {
    return p.sideToMove == White ? Captures<White>(p, start, targets, list)
                                 : Captures<Black>(p, start, targets, list);
}

int GenerateEvasions(const Position& p, int start, MoveEntry* list) {
    return p.sideToMove == White ? Evasions<White>(p, start, list)
                                 : Evasions<Black>(p, start, list);
}

int GenerateQuietChecks(const Position& p, int start, Bitboard targets, const CheckInfo& ci,
                        MoveEntry* list) {
    return p.sideToMove == White ? QuietChecks<White>(p, start, targets, ci, list)
                                 : QuietChecks<Black>(p, start, targets, ci, list);
}

int GenerateLegal(const Position& p, int start, MoveEntry* list) {
    const int us = p.sideToMove;
    // Own pieces that shield their own king; moving one of them may expose it.
    const Bitboard pinned = p.Blockers(us, us);
    // Room for every pseudo-legal move, which may outnumber the legal ones.
    MoveEntry pseudo[2 * MaxMoves];
    int count;
    if (p.checkers) {
        count = GenerateEvasions(p, 0, pseudo);
    } else {
        count = GenerateCaptures(p, 0, p.byColour[us ^ 1], pseudo);
        // The quiets are written after the captures, starting at count, and the sum is the length
        // of the whole pseudo-legal list.
        count += GenerateQuiets(p, count, ~p.occupied, pseudo);
    }
    const Square ksq = p.kingSquare[us];
    int n = start;
    if (pinned) {
        for (int i = 0; i < count; i++)
            if (p.IsLegal(pseudo[i].move, pinned)) list[n++].move = pseudo[i].move;
    } else {
        for (int i = 0; i < count; i++) {
            Move m = pseudo[i].move;
            // With nothing pinned, only king moves (castling included) and en passant, a capture
            // onto an empty square, can be illegal. En passant lifts two pawns off one rank at
            // once, so it may open that rank to a rook although neither pawn was pinned.
            bool special = FromSquare(m) == ksq || (IsCapture(m) && !p.board[ToSquare(m)]);
            if (!special || p.IsLegal(m, pinned)) list[n++].move = m;
        }
    }
    return n - start;
}

// Checks a move that may stem from another position against this board without generating moves,
// except for the special kinds. For ordinary moves, true does not mean legal: pins, and king steps
// into attack when not in check, are not tested.
bool IsPseudoLegal(const Position& p, Move move) {
    const int us = p.sideToMove, them = us ^ 1;
    const Square from = FromSquare(move), to = ToSquare(move);
    // Refuses the empty move 0, whose two squares are equal, and any code with bits outside those
    // MoveBits keeps.
    if (from == to || move != MoveBits(move)) return false;
    const int piece = p.board[from], type = TypeOf(piece);
    const bool capture = IsCapture(move);

    // En passant, castling and promotions: valid exactly when the legal generator produces them.
    bool enPassant = type == Pawn && capture && !p.board[to] && to == p.epSquare;
    // Castling may be written as a two-file king step or as the king taking its own rook, so both
    // forms go to the generator, which accepts only the one it produces itself.
    bool castling =
        type == King && (FileDistance[from][to] == 2 || p.board[to] == (piece > 0 ? Rook : -Rook));
    if (enPassant || castling || PromotionType(move)) {
        MoveList legal;
        int count = GenerateLegal(p, 0, legal);
        for (int i = 0; i < count; i++)
            if (legal[i].move == move) return true;
        return false;
    }

    if (!piece || (piece < 0) != (us == Black)) return false;
    if (p.byColour[us] & SquareBB(to)) return false;
    const bool enemyOnTarget = p.byColour[them] & SquareBB(to);

    if (type == Pawn) {
        if (SquareBB(to) & EdgeRanks) return false;  // promotions carry their type
        if (capture) {
            if (!(PawnAttacks[us][from] & SquareBB(to)) || !enemyOnTarget) return false;
        } else {
            const int up = PawnPush[us];
            bool single = to == from + up && !p.board[to];
            // Relative ranks count from 1 here, so 2 is the pawn's start rank for either colour.
            // The square passed over must be empty as well.
            bool twice = to == from + 2 * up && RelativeRank(us, from) == 2 &&
                         !p.board[from + up] && !p.board[to];
            if (!single && !twice) return false;
        }
    } else {
        if (!(AttacksOfType(type, from, p.occupied) & SquareBB(to))) return false;
        // The flag must describe the target: making a move trusts it.
        if (capture != enemyOnTarget) return false;
    }

    if (!p.checkers) return true;
    // The king is lifted off its old square first, or it would hide the squares behind it from the
    // slider that gives check.
    if (type == King) return !(p.AttackersTo(to, p.occupied ^ SquareBB(from)) & p.byColour[them]);
    if (p.checkers & (p.checkers - 1)) return false;
    const Square ksq = p.kingSquare[us], checker = LowestBit(p.checkers);
    // Against a single checker, any other piece must take it or step in between. An en passant
    // capture of the checker lands on neither kind of square, but it was already settled by the
    // generator above.
    return to == checker || (Between[ksq][checker] & SquareBB(to));
}
