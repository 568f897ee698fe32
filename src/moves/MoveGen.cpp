// Move generation, legality and check tests, static exchange evaluation, and making and
// unmaking moves and null moves on the global position.

#include "moves/MoveGen.h"

#include "eval/Evaluate.h"

int32_t searchPly = 0;
int32_t selDepth = 0;

namespace {

// Promotion types in generation order.
constexpr int AllPromotions[4] = {Queen, Knight, Rook, Bishop};
constexpr int UnderPromotions[3] = {Knight, Rook, Bishop};
constexpr int QueenPromotion[1] = {Queen};

// Board shift by a step; the diagonal steps drop the pieces that would wrap around an edge.
template <int Step>
constexpr Bitboard Shift(Bitboard b) {
    if constexpr (Step == 8) return b << 8;
    else if constexpr (Step == -8) return b >> 8;
    else if constexpr (Step == 7) return (b & ~FileMask[0]) << 7;
    else if constexpr (Step == 9) return (b & ~FileMask[7]) << 9;
    else if constexpr (Step == -9) return (b & ~FileMask[0]) >> 9;
    else return (b & ~FileMask[7]) >> 7;
}

// Directions, ranks and castling facts of one colour.
template <int Us>
struct Side {
    static constexpr int Them = Us ^ 1;
    static constexpr int Up = Us == White ? 8 : -8;
    static constexpr int UpA = Us == White ? 7 : -9;  // capture towards the a-file
    static constexpr int UpH = Us == White ? 9 : -7;  // capture towards the h-file
    static constexpr Bitboard Rank3 = RankMask[Us == White ? 2 : 5];
    static constexpr Bitboard Rank7 = RankMask[Us == White ? 6 : 1];
    static constexpr int KingSideRight = KingSideCastling[Us];
    static constexpr int QueenSideRight = QueenSideCastling[Us];
    static constexpr int KingSidePath = Us == White ? 0 : 2;  // index into CastlePath
    static constexpr int QueenSidePath = KingSidePath + 1;
};

// Attack set of a non-pawn piece type with the given occupancy.
template <int Type>
inline Bitboard Attacks(Square s, Bitboard occ) {
    if constexpr (Type == Knight) return KnightAttacks[s];
    else if constexpr (Type == Bishop) return BishopAttacks(s, occ);
    else if constexpr (Type == Rook) return RookAttacks(s, occ);
    else if constexpr (Type == Queen) return QueenAttacks(s, occ);
    else return KingAttacks[s];
}

inline Bitboard AttacksOfType(int type, Square s, Bitboard occ) {
    switch (type) {
        case Knight: return KnightAttacks[s];
        case Bishop: return BishopAttacks(s, occ);
        case Rook: return RookAttacks(s, occ);
        case Queen: return QueenAttacks(s, occ);
        default: return KingAttacks[s];
    }
}

inline int TypeOf(int code) { return code < 0 ? -code : code; }

// Whether a move of a piece of this type from..to is castling: the king steps two files.
inline bool IsCastling(int type, Square from, Square to) { return type == King && (to - from == 2 || from - to == 2); }

// The rook's squares when the king castles from..to.
inline void CastlingRookSquares(Square from, Square to, Square& rookFrom, Square& rookTo) {
    rookFrom = to > from ? to + 1 : to - 2;
    rookTo = to > from ? from + 1 : from - 1;
}

// Moves from one square to every target, all with the same flags.
inline int AddMoves(Square from, Bitboard targets, int flags, MoveEntry* list, int n) {
    while (targets) list[n++].move = MakeMoveCode(from, PopLowestBit(targets), flags);
    return n;
}

// Moves from one square to every target, flagged as captures where the target is occupied.
inline int AddMovesFlagged(Square from, Bitboard targets, Bitboard occ, MoveEntry* list, int n) {
    while (targets) {
        Square to = PopLowestBit(targets);
        list[n++].move = MakeMoveCode(from, to, int((occ >> to) & 1) << 15);
    }
    return n;
}

// Every piece of one type and colour, in square order, to its attack set AND targets.
template <int Type>
inline int AddPieceMoves(Bitboard own, Bitboard targets, int flags, MoveEntry* list, int n) {
    const Bitboard occ = Position.occupied;
    Bitboard pieces = Position.pieces[Type] & own;
    while (pieces) {
        Square from = PopLowestBit(pieces);
        n = AddMoves(from, Attacks<Type>(from, occ) & targets, flags, list, n);
    }
    return n;
}

template <int Type>
inline int AddPieceMovesFlagged(Bitboard own, Bitboard targets, MoveEntry* list, int n) {
    const Bitboard occ = Position.occupied;
    Bitboard pieces = Position.pieces[Type] & own;
    while (pieces) {
        Square from = PopLowestBit(pieces);
        n = AddMovesFlagged(from, Attacks<Type>(from, occ) & targets, occ, list, n);
    }
    return n;
}

// Pawn moves onto the destinations, each coming from destination - Step.
template <int Step>
inline int AddPawnMoves(Bitboard destinations, int flags, MoveEntry* list, int n) {
    while (destinations) {
        Square to = PopLowestBit(destinations);
        list[n++].move = MakeMoveCode(to - Step, to, flags);
    }
    return n;
}

// Promotions onto the destinations, one move per type in the order given.
template <int Step, int Count>
inline int AddPromotions(Bitboard destinations, int flags, const int (&types)[Count], MoveEntry* list, int n) {
    while (destinations) {
        Square to = PopLowestBit(destinations);
        for (int type : types) list[n++].move = MakeMoveCode(to - Step, to, flags | (type << 12));
    }
    return n;
}

// Castling of the side to move (king side first) when the right is set, the path is empty
// and the square the king crosses is not attacked. Out of check only.
template <int Us>
inline int AddCastling(MoveEntry* list, int n, bool checksOnly, Square enemyKing) {
    using S = Side<Us>;
    const PositionRecord& p = Position;
    const Square ksq = p.kingSquare[Us];
    if ((p.castling & S::KingSideRight) && !(p.occupied & CastlePath[S::KingSidePath]) &&
        !(AttackersTo(ksq + 1, p.occupied) & p.byColour[S::Them]) &&
        (!checksOnly || (RookAttacks(ksq + 1, p.occupied ^ SquareBB(ksq)) & SquareBB(enemyKing))))
        list[n++].move = MakeMoveCode(ksq, ksq + 2);
    if ((p.castling & S::QueenSideRight) && !(p.occupied & CastlePath[S::QueenSidePath]) &&
        !(AttackersTo(ksq - 1, p.occupied) & p.byColour[S::Them]) &&
        (!checksOnly || (RookAttacks(ksq - 1, p.occupied ^ SquareBB(ksq)) & SquareBB(enemyKing))))
        list[n++].move = MakeMoveCode(ksq, ksq - 2);
    return n;
}

template <int Us>
int Quiets(int start, Bitboard targets, MoveEntry* list) {
    using S = Side<Us>;
    const PositionRecord& p = Position;
    const Bitboard own = p.byColour[Us], empty = ~p.occupied;
    int n = start;
    n = AddPieceMoves<Knight>(own, targets, 0, list, n);
    n = AddPieceMoves<Bishop>(own, targets, 0, list, n);
    n = AddPieceMoves<Rook>(own, targets, 0, list, n);
    n = AddPieceMoves<Queen>(own, targets, 0, list, n);
    n = AddMoves(p.kingSquare[Us], KingAttacks[p.kingSquare[Us]] & targets, 0, list, n);
    n = AddCastling<Us>(list, n, false, NoSquare);

    const Bitboard pawns = p.pieces[Pawn] & own;
    const Bitboard single = Shift<S::Up>(pawns & ~S::Rank7) & empty;
    const Bitboard twice = Shift<S::Up>(single & S::Rank3) & empty & targets;
    n = AddPawnMoves<S::Up>(single & targets, 0, list, n);
    n = AddPawnMoves<2 * S::Up>(twice, 0, list, n);
    n = AddPromotions<S::Up>(Shift<S::Up>(pawns & S::Rank7) & empty & targets, 0, UnderPromotions, list, n);
    return n - start;
}

template <int Us>
int Captures(int start, Bitboard targets, MoveEntry* list) {
    using S = Side<Us>;
    const PositionRecord& p = Position;
    const Bitboard own = p.byColour[Us];
    int n = start;
    n = AddPieceMoves<Knight>(own, targets, CaptureFlag, list, n);
    n = AddPieceMoves<Bishop>(own, targets, CaptureFlag, list, n);
    n = AddPieceMoves<Rook>(own, targets, CaptureFlag, list, n);
    n = AddPieceMoves<Queen>(own, targets, CaptureFlag, list, n);
    n = AddMoves(p.kingSquare[Us], KingAttacks[p.kingSquare[Us]] & targets, CaptureFlag, list, n);

    const Bitboard pawns = p.pieces[Pawn] & own;
    const Bitboard normal = pawns & ~S::Rank7, seventh = pawns & S::Rank7;
    const Bitboard pawnTargets = targets | SquareBB(p.epSquare);
    n = AddPawnMoves<S::UpA>(Shift<S::UpA>(normal) & pawnTargets, CaptureFlag, list, n);
    n = AddPawnMoves<S::UpH>(Shift<S::UpH>(normal) & pawnTargets, CaptureFlag, list, n);
    if (seventh) {
        n = AddPromotions<S::UpA>(Shift<S::UpA>(seventh) & targets, CaptureFlag, AllPromotions, list, n);
        n = AddPromotions<S::UpH>(Shift<S::UpH>(seventh) & targets, CaptureFlag, AllPromotions, list, n);
        n = AddPromotions<S::Up>(Shift<S::Up>(seventh) & ~p.occupied, 0, QueenPromotion, list, n);
    }
    return n - start;
}

template <int Us>
int Evasions(int start, MoveEntry* list) {
    using S = Side<Us>;
    const PositionRecord& p = Position;
    const Bitboard own = p.byColour[Us], occ = p.occupied, empty = ~occ;
    const Square ksq = p.kingSquare[Us];
    int n = start;

    // The king may not stay on a checking slider's line (it may take the checker itself).
    Bitboard forbidden = 0;
    Bitboard sliders = p.checkers & (p.pieces[Bishop] | p.pieces[Rook] | p.pieces[Queen]);
    while (sliders) {
        Square s = PopLowestBit(sliders);
        forbidden |= Line[ksq][s] & ~SquareBB(s);
    }
    n = AddMovesFlagged(ksq, KingAttacks[ksq] & ~own & ~forbidden, occ, list, n);
    if (p.checkers & (p.checkers - 1)) return n - start;

    const Square checker = LowestBit(p.checkers);
    const Bitboard checkerBB = SquareBB(checker);
    const Bitboard target = Between[ksq][checker] | checkerBB;
    n = AddPieceMovesFlagged<Knight>(own, target, list, n);
    n = AddPieceMovesFlagged<Bishop>(own, target, list, n);
    n = AddPieceMovesFlagged<Rook>(own, target, list, n);
    n = AddPieceMovesFlagged<Queen>(own, target, list, n);

    const Bitboard pawns = p.pieces[Pawn] & own;
    const Bitboard normal = pawns & ~S::Rank7, seventh = pawns & S::Rank7;
    const Bitboard single = Shift<S::Up>(normal) & empty;
    n = AddPawnMoves<S::Up>(single & target, 0, list, n);
    n = AddPawnMoves<2 * S::Up>(Shift<S::Up>(single & S::Rank3) & empty & target, 0, list, n);
    n = AddPawnMoves<S::UpA>(Shift<S::UpA>(normal) & checkerBB, CaptureFlag, list, n);
    n = AddPawnMoves<S::UpH>(Shift<S::UpH>(normal) & checkerBB, CaptureFlag, list, n);

    // En passant removes a checking pawn that has just made its double step.
    if (p.epSquare != NoSquare && checker == p.epSquare - S::Up) {
        Bitboard takers = PawnAttacks[S::Them][p.epSquare] & normal;
        while (takers) list[n++].move = MakeMoveCode(PopLowestBit(takers), p.epSquare, CaptureFlag);
    }

    if (seventh) {
        n = AddPromotions<S::UpA>(Shift<S::UpA>(seventh) & checkerBB, CaptureFlag, AllPromotions, list, n);
        n = AddPromotions<S::UpH>(Shift<S::UpH>(seventh) & checkerBB, CaptureFlag, AllPromotions, list, n);
        n = AddPromotions<S::Up>(Shift<S::Up>(seventh) & empty & target, 0, AllPromotions, list, n);
    }
    return n - start;
}

// Sliders of one type that are not discovered-check candidates, onto checking squares.
template <int Type>
inline int AddSliderChecks(Bitboard own, Bitboard mask, Bitboard pseudoMask, MoveEntry* list, int n) {
    const Bitboard occ = Position.occupied;
    Bitboard pieces = Position.pieces[Type] & own;
    while (pieces) {
        Square from = PopLowestBit(pieces);
        Bitboard pseudo = Type == Bishop ? BishopPseudoAttacks[from]
                          : Type == Rook ? RookPseudoAttacks[from]
                                         : BishopPseudoAttacks[from] | RookPseudoAttacks[from];
        if (!(pseudo & pseudoMask)) continue;
        n = AddMoves(from, Attacks<Type>(from, occ) & mask, 0, list, n);
    }
    return n;
}

template <int Us>
int QuietChecks(int start, Bitboard targets, const CheckInfo& ci, MoveEntry* list) {
    using S = Side<Us>;
    const PositionRecord& p = Position;
    const Bitboard occ = p.occupied, empty = ~occ;
    const Square enemyKing = ci.enemyKingSquare;
    int n = start;

    // Discovered checks by pieces other than pawns: every quiet move.
    Bitboard candidates = ci.dcCandidates & ~p.pieces[Pawn];
    while (candidates) {
        Square from = PopLowestBit(candidates);
        int type = TypeOf(p.board[from]);
        Bitboard moves = AttacksOfType(type, from, occ) & empty;
        if (type == King) moves &= ~(RookPseudoAttacks[enemyKing] | BishopPseudoAttacks[enemyKing]);
        n = AddMoves(from, moves, 0, list, n);
    }

    // Direct checks by pieces.
    const Bitboard own = p.byColour[Us] & ~ci.dcCandidates;
    n = AddPieceMoves<Knight>(own, targets & ci.checkSquares[Knight], 0, list, n);
    n = AddSliderChecks<Bishop>(own, targets & ci.checkSquares[Bishop], targets & ci.checkSquares[Bishop], list, n);
    n = AddSliderChecks<Rook>(own, targets & ci.checkSquares[Rook], targets & ci.checkSquares[Rook], list, n);
    n = AddSliderChecks<Queen>(own, targets & ci.checkSquares[Queen], targets & ci.checkSquares[Queen], list, n);

    // Castling whose rook gives check.
    n = AddCastling<Us>(list, n, true, enemyKing);

    // Pawn pushes: direct checks, and discovered checks that leave the enemy king's file.
    const Bitboard pawns = p.pieces[Pawn] & p.byColour[Us] & ~S::Rank7;
    const Bitboard single = Shift<S::Up>(pawns) & empty;
    const Bitboard twice = Shift<S::Up>(single & S::Rank3) & empty;
    const Bitboard dcSingle = Shift<S::Up>(pawns & ci.dcCandidates) & empty;
    const Bitboard dcTwice = Shift<S::Up>(dcSingle & S::Rank3) & empty;
    const Bitboard offFile = ~FileMask[enemyKing & 7];
    n = AddPawnMoves<S::Up>(((single & ci.checkSquares[Pawn]) | (dcSingle & offFile)) & targets, 0, list, n);
    n = AddPawnMoves<2 * S::Up>(((twice & ci.checkSquares[Pawn]) | (dcTwice & offFile)) & targets, 0, list, n);
    return n - start;
}

// From-scratch recount of everything make/unmake keeps incrementally (debug builds).
#ifndef NDEBUG
bool PositionIsConsistent() {
    const PositionRecord& p = Position;
    Bitboard byColour[2] = {0, 0}, pieces[6] = {0, 0, 0, 0, 0, 0};
    int kings[2] = {0, 0};
    uint64_t key = 0, pawnKey = 0, materialKey = 0;
    int32_t pstMg = 0, pstEg = 0, nonPawn[2] = {0, 0};
    for (Square s = 0; s < 64; s++) {
        int code = p.board[s];
        if (!code) continue;
        int colour = code < 0 ? Black : White, type = TypeOf(code);
        byColour[colour] |= SquareBB(s);
        if (type == King) {
            kings[colour]++;
            if (p.kingSquare[colour] != s) return false;
        } else {
            pieces[type] |= SquareBB(s);
        }
        key ^= PieceKey[colour][type][s];
        if (type == Pawn) pawnKey ^= PieceKey[colour][Pawn][s];
        nonPawn[colour] += NonPawnValue[type];
        pstMg += PieceSquareMg[code + 6][s];
        pstEg += PieceSquareEg[code + 6][s];
    }
    if (kings[White] != 1 || kings[Black] != 1) return false;
    for (int type = Pawn; type <= Queen; type++)
        if (pieces[type] != p.pieces[type]) return false;
    if (byColour[White] != p.byColour[White] || byColour[Black] != p.byColour[Black]) return false;
    if (p.occupied != (byColour[White] | byColour[Black])) return false;
    if (p.epSquare != NoSquare) key ^= EpKey[p.epSquare];
    key ^= CastleKey[p.castling];
    if (p.sideToMove == Black) key ^= SideKey;
    for (int colour = White; colour <= Black; colour++)
        for (int type = Pawn; type <= Queen; type++)
            materialKey ^= MaterialKey[colour][type][PopCount(pieces[type] & byColour[colour])];
    int us = p.sideToMove;
    Bitboard checkers = AttackersTo(p.kingSquare[us], p.occupied) & p.byColour[us ^ 1];
    bool themInCheck = AttackersTo(p.kingSquare[us ^ 1], p.occupied) & p.byColour[us];
    return key == p.key && pawnKey == p.pawnKey && materialKey == p.materialKey && pstMg == p.pstMg &&
           pstEg == p.pstEg && nonPawn[White] == p.nonPawnMaterial[White] &&
           nonPawn[Black] == p.nonPawnMaterial[Black] && checkers == p.checkers && !themInCheck;
}
#endif

// Toggles squares of a piece type and colour in the bitboards (not in board).
inline void TogglePiece(PositionRecord& p, int colour, int type, Bitboard bb) {
    p.byColour[colour] ^= bb;
    p.occupied ^= bb;
    p.pieces[type] ^= bb;
}

}  // namespace

std::string MoveToText(Move move) {
    std::string text = std::string(SquareName[FromSquare(move)]) + SquareName[ToSquare(move)];
    if (PromotionType(move)) text.push_back(PieceChars[6 - PromotionType(move)]);
    return text;
}

Bitboard Blockers(int colour, int kingColour) {
    const PositionRecord& p = Position;
    Square king = p.kingSquare[kingColour];
    Bitboard enemy = p.byColour[kingColour ^ 1];
    Bitboard sliders = ((BishopPseudoAttacks[king] & (p.pieces[Bishop] | p.pieces[Queen])) |
                        (RookPseudoAttacks[king] & (p.pieces[Rook] | p.pieces[Queen]))) &
                       enemy;
    Bitboard result = 0;
    while (sliders) {
        Bitboard between = Between[king][PopLowestBit(sliders)] & p.occupied;
        if (PopCount(between) <= 1) result |= between & p.byColour[colour];
    }
    return result;
}

void FillCheckInfo(CheckInfo& ci) {
    const PositionRecord& p = Position;
    int us = p.sideToMove, them = us ^ 1;
    Square king = p.kingSquare[them];
    ci.enemyKingSquare = king;
    ci.dcCandidates = Blockers(us, them);
    ci.pinned = Blockers(us, us);
    ci.checkSquares[0] = 0;
    ci.checkSquares[Pawn] = PawnAttacks[them][king];
    ci.checkSquares[Knight] = KnightAttacks[king];
    ci.checkSquares[Bishop] = BishopAttacks(king, p.occupied);
    ci.checkSquares[Rook] = RookAttacks(king, p.occupied);
    ci.checkSquares[Queen] = ci.checkSquares[Bishop] | ci.checkSquares[Rook];
    ci.checkSquares[King] = 0;
}

int GenerateQuiets(int start, Bitboard targets, MoveEntry* list) {
    return Position.sideToMove == White ? Quiets<White>(start, targets, list) : Quiets<Black>(start, targets, list);
}

int GenerateCaptures(int start, Bitboard targets, MoveEntry* list) {
    return Position.sideToMove == White ? Captures<White>(start, targets, list)
                                        : Captures<Black>(start, targets, list);
}

int GenerateEvasions(int start, MoveEntry* list) {
    return Position.sideToMove == White ? Evasions<White>(start, list) : Evasions<Black>(start, list);
}

int GenerateQuietChecks(int start, Bitboard targets, const CheckInfo& ci, MoveEntry* list) {
    return Position.sideToMove == White ? QuietChecks<White>(start, targets, ci, list)
                                        : QuietChecks<Black>(start, targets, ci, list);
}

int GenerateLegal(int start, MoveEntry* list) {
    const PositionRecord& p = Position;
    const int us = p.sideToMove;
    const Bitboard pinned = Blockers(us, us);
    // Room for every pseudo-legal move, which may outnumber the legal ones.
    MoveEntry pseudo[2 * MaxMoves];
    int count;
    if (p.checkers) {
        count = GenerateEvasions(0, pseudo);
    } else {
        count = GenerateCaptures(0, p.byColour[us ^ 1], pseudo);
        count += GenerateQuiets(count, ~p.occupied, pseudo);
    }
    const Square ksq = p.kingSquare[us];
    int n = start;
    if (pinned) {
        for (int i = 0; i < count; i++)
            if (IsLegal(pseudo[i].move, pinned)) list[n++].move = pseudo[i].move;
    } else {
        for (int i = 0; i < count; i++) {
            Move m = pseudo[i].move;
            bool special = FromSquare(m) == ksq || (IsCapture(m) && !p.board[ToSquare(m)]);
            if (!special || IsLegal(m, pinned)) list[n++].move = m;
        }
    }
    return n - start;
}

bool IsLegal(Move move, Bitboard pinned) {
    const PositionRecord& p = Position;
    const int us = p.sideToMove, them = us ^ 1;
    const Square from = FromSquare(move), to = ToSquare(move), ksq = p.kingSquare[us];
    if (from == ksq) return !(AttackersTo(to, p.occupied) & p.byColour[them]);
    if (IsCapture(move) && !p.board[to]) {
        Bitboard occ = (p.occupied ^ SquareBB(from) ^ SquareBB(to - PawnPush[us])) | SquareBB(to);
        const Bitboard enemy = p.byColour[them];
        return !(BishopAttacks(ksq, occ) & enemy & (p.pieces[Bishop] | p.pieces[Queen])) &&
               !(RookAttacks(ksq, occ) & enemy & (p.pieces[Rook] | p.pieces[Queen]));
    }
    return !(pinned & SquareBB(from)) || (Between[ksq][to] & SquareBB(from)) || (Between[ksq][from] & SquareBB(to));
}

bool GivesCheck(Move move, const CheckInfo& ci) {
    const PositionRecord& p = Position;
    const Square from = FromSquare(move), to = ToSquare(move), enemyKing = ci.enemyKingSquare;
    const int type = TypeOf(p.board[from]);
    const Bitboard kingBB = SquareBB(enemyKing);

    // Direct check.
    if (ci.checkSquares[type] & SquareBB(to)) return true;
    // Discovered check: the piece leaves the line between an own slider and the enemy king.
    if ((ci.dcCandidates & SquareBB(from)) && !(Between[from][enemyKing] & SquareBB(to)) &&
        !(Between[to][enemyKing] & SquareBB(from)))
        return true;

    if (int promotion = PromotionType(move))
        return AttacksOfType(promotion, to, p.occupied ^ SquareBB(from)) & kingBB;

    const int us = p.sideToMove;
    const Bitboard own = p.byColour[us];
    if (IsCapture(move) && !p.board[to]) {
        // En passant may open a line through either vacated square.
        Bitboard occ = (p.occupied ^ SquareBB(from) ^ SquareBB(to - PawnPush[us])) | SquareBB(to);
        return (BishopAttacks(enemyKing, occ) & own & (p.pieces[Bishop] | p.pieces[Queen])) ||
               (RookAttacks(enemyKing, occ) & own & (p.pieces[Rook] | p.pieces[Queen]));
    }
    if (IsCastling(type, from, to)) {
        Square rookFrom, rookTo;
        CastlingRookSquares(from, to, rookFrom, rookTo);
        if (!(RookPseudoAttacks[rookTo] & kingBB)) return false;
        Bitboard occ = (p.occupied ^ SquareBB(from) ^ SquareBB(rookFrom)) | SquareBB(to) | SquareBB(rookTo);
        return RookAttacks(rookTo, occ) & kingBB;
    }
    return false;
}

bool IsPseudoLegal(Move move) {
    const PositionRecord& p = Position;
    const int us = p.sideToMove, them = us ^ 1;
    const Square from = FromSquare(move), to = ToSquare(move);
    if (from == to || (move & ~0xFFFF)) return false;
    const int piece = p.board[from], type = TypeOf(piece);
    const bool capture = IsCapture(move);

    // En passant, castling and promotions: valid exactly when the legal generator produces them.
    bool enPassant = type == Pawn && capture && !p.board[to] && to == p.epSquare;
    bool castling = type == King && FileDistance[from][to] == 2;
    if (enPassant || castling || PromotionType(move)) {
        MoveList legal;
        int count = GenerateLegal(0, legal);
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
            bool twice = to == from + 2 * up && RelativeRank(us, from) == 2 && !p.board[from + up] &&
                         !p.board[to];
            if (!single && !twice) return false;
        }
    } else {
        if (!(AttacksOfType(type, from, p.occupied) & SquareBB(to))) return false;
        // The flag must describe the target: making a move trusts it.
        if (capture != enemyOnTarget) return false;
    }

    if (!p.checkers) return true;
    if (type == King) return !(AttackersTo(to, p.occupied ^ SquareBB(from)) & p.byColour[them]);
    if (p.checkers & (p.checkers - 1)) return false;
    const Square ksq = p.kingSquare[us], checker = LowestBit(p.checkers);
    return to == checker || (Between[ksq][checker] & SquareBB(to));
}

int See(Move move) {
    const PositionRecord& p = Position;
    const Square from = FromSquare(move), to = ToSquare(move);
    const int moverType = TypeOf(p.board[from]);
    if (IsCastling(moverType, from, to)) return 0;

    int gain[32];
    gain[0] = PieceValue[TypeOf(p.board[to])];
    Bitboard occ = p.occupied ^ SquareBB(from);
    int side = ColourOf(from) ^ 1;
    if (IsCapture(move) && !p.board[to] && moverType == Pawn) {
        occ ^= SquareBB(to - PawnPush[side ^ 1]);
        gain[0] = PieceValue[Pawn];
    }
    Bitboard attackers = AttackersTo(to, occ) & occ;
    if (!(attackers & p.byColour[side])) return gain[0];

    const Bitboard diagonal = p.pieces[Bishop] | p.pieces[Queen];
    const Bitboard straight = p.pieces[Rook] | p.pieces[Queen];
    int captured = moverType, n = 0, attackerType;
    do {
        n++;
        gain[n] = PieceValue[captured] - gain[n - 1];
        const Bitboard sideAttackers = attackers & p.byColour[side];
        Bitboard candidates = 0;
        for (attackerType = Pawn; attackerType <= Queen; attackerType++)
            if ((candidates = sideAttackers & p.pieces[attackerType])) break;
        if (attackerType != King) {
            occ ^= candidates & (0 - candidates);
            if (attackerType == Pawn || attackerType == Bishop || attackerType == Queen)
                attackers |= BishopAttacks(to, occ) & diagonal;
            if (attackerType == Rook || attackerType == Queen) attackers |= RookAttacks(to, occ) & straight;
            attackers &= occ;
        }
        captured = attackerType;
        side ^= 1;
    } while ((attackers & p.byColour[side]) && attackerType != King && n < 31);

    // A king may not capture into a square the other side still attacks.
    if (attackerType == King && (attackers & p.byColour[side])) n--;
    for (int k = n; k >= 1; k--) gain[k - 1] = Min(gain[k - 1], -gain[k]);
    return gain[0];
}

int SeeSign(Move move) {
    const PositionRecord& p = Position;
    if (PieceValue[TypeOf(p.board[ToSquare(move)])] >= PieceValue[TypeOf(p.board[FromSquare(move)])]) return 10000;
    return See(move);
}

uint64_t KeyAfter(Move move) {
    const PositionRecord& p = Position;
    const int us = p.sideToMove, them = us ^ 1;
    const Square from = FromSquare(move), to = ToSquare(move);
    const int type = TypeOf(p.board[from]), captured = p.board[to];
    uint64_t k = p.key ^ SideKey ^ PieceKey[us][type][from] ^ PieceKey[us][type][to];
    if (captured) k ^= PieceKey[them][TypeOf(captured)][to];
    else if (IsCapture(move)) k ^= PieceKey[them][Pawn][to - PawnPush[us]];
    if (p.epSquare != NoSquare) k ^= EpKey[p.epSquare];
    const int castling = p.castling & CastleMask[from] & CastleMask[to];
    if (castling != p.castling) k ^= CastleKey[p.castling] ^ CastleKey[castling];
    if (IsCastling(type, from, to)) {
        Square rookFrom, rookTo;
        CastlingRookSquares(from, to, rookFrom, rookTo);
        k ^= PieceKey[us][Rook][rookFrom] ^ PieceKey[us][Rook][rookTo];
    } else if (type == Pawn) {
        if (to - from == 16 || from - to == 16) k ^= EpKey[from + PawnPush[us]];
        else if (const int promotion = PromotionType(move)) k ^= PieceKey[us][Pawn][to] ^ PieceKey[us][promotion][to];
    }
    return k;
}

void SaveState(UndoInfo& undo) {
    const PositionRecord& p = Position;
    undo.epSquare = p.epSquare;
    undo.castling = p.castling;
    undo.rule50 = p.rule50;
    undo.checkers = p.checkers;
    undo.capturedPiece = p.capturedPiece;
    undo.key = p.key;
    undo.pawnKey = p.pawnKey;
    undo.materialKey = p.materialKey;
    undo.nonPawnMaterial[White] = p.nonPawnMaterial[White];
    undo.nonPawnMaterial[Black] = p.nonPawnMaterial[Black];
    undo.pstMg = p.pstMg;
    undo.pstEg = p.pstEg;
    undo.pliesFromNull = p.pliesFromNull;
}

void MakeMove(Move move, UndoInfo& undo, bool givesCheck) {
    PositionRecord& p = Position;
    const int us = p.sideToMove, them = us ^ 1;
    const Square from = FromSquare(move), to = ToSquare(move);
    const int piece = p.board[from], type = TypeOf(piece);
    int captured = p.board[to];

    undo.captureFlag = IsCapture(move);
    undo.epFlag = undo.captureFlag && !captured;
    undo.castleFlag = IsCastling(type, from, to);

    uint64_t k = p.key ^ SideKey;
    p.rule50++;

    if (undo.captureFlag) {
        p.rule50 = 0;
        const Square square = undo.epFlag ? to - PawnPush[us] : to;
        captured = p.board[square];
        const int capturedType = TypeOf(captured);
        const Bitboard bb = SquareBB(square);
        if (capturedType == Pawn) p.pawnKey ^= PieceKey[them][Pawn][square];
        else p.nonPawnMaterial[them] -= NonPawnValue[capturedType];
        p.board[square] = 0;
        TogglePiece(p, them, capturedType, bb);
        const int left = PopCount(p.pieces[capturedType] & p.byColour[them]);
        p.materialKey ^= MaterialKey[them][capturedType][left] ^ MaterialKey[them][capturedType][left + 1];
        p.pstMg -= PieceSquareMg[captured + 6][square];
        p.pstEg -= PieceSquareEg[captured + 6][square];
        k ^= PieceKey[them][capturedType][square];
    }

    if (p.epSquare != NoSquare) {
        k ^= EpKey[p.epSquare];
        p.epSquare = NoSquare;
    }

    const int castling = p.castling & CastleMask[from] & CastleMask[to];
    if (castling != p.castling) {
        k ^= CastleKey[p.castling] ^ CastleKey[castling];
        p.castling = castling;
    }

    // The moving piece.
    const Bitboard fromTo = SquareBB(from) | SquareBB(to);
    p.board[from] = 0;
    p.board[to] = piece;
    p.byColour[us] ^= fromTo;
    p.occupied ^= fromTo;
    if (type == King) p.kingSquare[us] = to;
    else p.pieces[type] ^= fromTo;
    k ^= PieceKey[us][type][from] ^ PieceKey[us][type][to];
    p.pstMg += PieceSquareMg[piece + 6][to] - PieceSquareMg[piece + 6][from];
    p.pstEg += PieceSquareEg[piece + 6][to] - PieceSquareEg[piece + 6][from];

    if (undo.castleFlag) {
        Square rookFrom, rookTo;
        CastlingRookSquares(from, to, rookFrom, rookTo);
        const int rook = us == White ? Rook : -Rook;
        p.board[rookFrom] = 0;
        p.board[rookTo] = rook;
        TogglePiece(p, us, Rook, SquareBB(rookFrom) | SquareBB(rookTo));
        k ^= PieceKey[us][Rook][rookFrom] ^ PieceKey[us][Rook][rookTo];
        p.pstMg += PieceSquareMg[rook + 6][rookTo] - PieceSquareMg[rook + 6][rookFrom];
        p.pstEg += PieceSquareEg[rook + 6][rookTo] - PieceSquareEg[rook + 6][rookFrom];
    }

    if (type == Pawn) {
        p.rule50 = 0;
        p.pawnKey ^= PieceKey[us][Pawn][from] ^ PieceKey[us][Pawn][to];
        if (to - from == 16 || from - to == 16) {
            p.epSquare = from + PawnPush[us];
            k ^= EpKey[p.epSquare];
        } else if (const int promotion = PromotionType(move)) {
            const int promoted = us == White ? promotion : -promotion;
            const Bitboard bb = SquareBB(to);
            p.board[to] = promoted;
            p.pieces[Pawn] ^= bb;
            p.pieces[promotion] ^= bb;
            k ^= PieceKey[us][Pawn][to] ^ PieceKey[us][promotion][to];
            p.pawnKey ^= PieceKey[us][Pawn][to];
            const Bitboard own = p.byColour[us];
            const int pawnsLeft = PopCount(p.pieces[Pawn] & own), promotedNow = PopCount(p.pieces[promotion] & own);
            p.materialKey ^= MaterialKey[us][Pawn][pawnsLeft] ^ MaterialKey[us][Pawn][pawnsLeft + 1] ^
                             MaterialKey[us][promotion][promotedNow] ^ MaterialKey[us][promotion][promotedNow - 1];
            p.nonPawnMaterial[us] += NonPawnValue[promotion];
            p.pstMg += PieceSquareMg[promoted + 6][to] - PieceSquareMg[piece + 6][to];
            p.pstEg += PieceSquareEg[promoted + 6][to] - PieceSquareEg[piece + 6][to];
        }
    }

    p.key = k;
    p.gamePly++;
    p.sideToMove = them;
    p.capturedPiece = undo.captureFlag ? captured : 0;
    p.pliesFromNull++;
    searchPly++;
    if (searchPly > selDepth) selDepth = searchPly;
    p.checkers = givesCheck ? AttackersTo(p.kingSquare[them], p.occupied) & p.byColour[us] : 0;
    assert(PositionIsConsistent());
}

void UnmakeMove(Move move, const UndoInfo& undo) {
    PositionRecord& p = Position;
    const int us = p.sideToMove ^ 1, them = us ^ 1;
    const Square from = FromSquare(move), to = ToSquare(move);
    p.sideToMove = us;
    int piece = p.board[to];

    if (undo.castleFlag) {
        Square rookFrom, rookTo;
        CastlingRookSquares(from, to, rookFrom, rookTo);
        p.board[rookTo] = 0;
        p.board[rookFrom] = us == White ? Rook : -Rook;
        TogglePiece(p, us, Rook, SquareBB(rookFrom) | SquareBB(rookTo));
    }
    if (const int promotion = PromotionType(move)) {
        const Bitboard bb = SquareBB(to);
        p.pieces[promotion] ^= bb;
        p.pieces[Pawn] ^= bb;
        piece = us == White ? Pawn : -Pawn;
    }

    const Bitboard fromTo = SquareBB(from) | SquareBB(to);
    const int type = TypeOf(piece);
    p.board[to] = 0;
    p.board[from] = piece;
    p.byColour[us] ^= fromTo;
    p.occupied ^= fromTo;
    if (type == King) p.kingSquare[us] = from;
    else p.pieces[type] ^= fromTo;

    if (undo.captureFlag) {
        const Square square = undo.epFlag ? to - PawnPush[us] : to;
        const int captured = p.capturedPiece;
        p.board[square] = captured;
        TogglePiece(p, them, TypeOf(captured), SquareBB(square));
    }

    p.epSquare = undo.epSquare;
    p.castling = undo.castling;
    p.rule50 = undo.rule50;
    p.checkers = undo.checkers;
    p.capturedPiece = undo.capturedPiece;
    p.key = undo.key;
    p.pawnKey = undo.pawnKey;
    p.materialKey = undo.materialKey;
    p.nonPawnMaterial[White] = undo.nonPawnMaterial[White];
    p.nonPawnMaterial[Black] = undo.nonPawnMaterial[Black];
    p.pstMg = undo.pstMg;
    p.pstEg = undo.pstEg;
    p.pliesFromNull = undo.pliesFromNull;
    p.gamePly--;
    searchPly--;
    assert(PositionIsConsistent());
}

void MakeNullMove() {
    PositionRecord& p = Position;
    assert(!p.checkers);
    if (p.epSquare != NoSquare) {
        p.key ^= EpKey[p.epSquare];
        p.epSquare = NoSquare;
    }
    p.key ^= SideKey;
    p.pliesFromNull = 0;
    p.sideToMove ^= 1;
    assert(PositionIsConsistent());
}

void UnmakeNullMove(const UndoInfo& undo) {
    PositionRecord& p = Position;
    p.sideToMove ^= 1;
    p.epSquare = undo.epSquare;
    p.key = undo.key;
    p.pliesFromNull = undo.pliesFromNull;
    assert(PositionIsConsistent());
}
