// Special endgames: evaluators that replace the general evaluation, and scaling functions
// that lower the endgame scale factors.

#include "eval/Endgames.h"

#include <algorithm>

#include "board/PieceSquare.h"
#include "eval/Kpk.h"

namespace {

// clang-format off
// Bonus for driving the lone king to the edge, [square] a1..h8 (rank 1 first).
constexpr int PushToEdge[64] = {
    100, 90, 80, 70, 70, 80, 90, 100,
     90, 70, 60, 50, 50, 60, 70,  90,
     80, 60, 40, 30, 30, 40, 60,  80,
     70, 50, 30, 20, 20, 30, 50,  70,
     70, 50, 30, 20, 20, 30, 50,  70,
     80, 60, 40, 30, 30, 40, 60,  80,
     90, 70, 60, 50, 50, 60, 70,  90,
    100, 90, 80, 70, 70, 80, 90, 100,
};

// Bonus for bringing the kings together, [distance]; kings are never closer than 2.
constexpr int PushClose[8] = {0, 0, 50, 40, 30, 20, 10, 5};

// Scale factor of two pawns against one that cannot break through, [relative rank].
constexpr int TwoPawnsScale[9] = {0, 0, 12, 12, 24, 32, 48, 64, 0};
// clang-format on

// Bonus of a won queen-against-rook, rook-against-pawn or queen-against-pawn ending over its
// material: these verdicts come from rules of thumb, so they stay below the known win.
constexpr int WonEndingBonus = 100;

// Bishop and knight against king: the value of a step of the lone king towards a corner of the
// bishop's colour, and of a step towards the edge.
constexpr int CornerStepValue = 500;
constexpr int EdgeStepValue = 200;

constexpr Bitboard FileABB = FileMask[0];
constexpr Bitboard FileHBB = FileMask[7];

// A score from White's view turned to the side to move.
int ForMover(const Position& p, int whiteView) {
    return p.sideToMove == White ? whiteView : -whiteView;
}

bool IsDark(Square s) { return (DarkSquares & SquareBB(s)) != 0; }

int KingDistance(const Position& p) { return Distance[p.kingSquare[White]][p.kingSquare[Black]]; }

// A score from the strong side's view turned to the side to move.
int ForMover(const Position& p, int strong, int strongView) {
    return ForMover(p, strong == White ? strongView : -strongView);
}

// The material from the strong side's view: the endgame piece-square values of every piece but
// the kings, and the material table's imbalance, as the general evaluation counts them.
int Material(const Position& p, int strong, int egImbalance) {
    int whiteView = p.pstEg + egImbalance - PieceSquareEg[King + 6][p.kingSquare[White]] -
                    PieceSquareEg[6 - King][p.kingSquare[Black]];
    return strong == White ? whiteView : -whiteView;
}

// Driving the weak king to the edge and bringing the strong king close.
int PushToEdgeValue(const Position& p, int strong) {
    return PushToEdge[p.kingSquare[strong ^ 1]] + PushClose[KingDistance(p)];
}

// MateTheKing: a bare king against at least a rook's worth of pieces and any pawns. Bishops on
// one square colour alone cannot mate.
int MateTheKingValue(const Position& p, int egImbalance) {
    int strong = p.nonPawnMaterial[Black] == 0 ? White : Black;
    Bitboard army = p.byColour[strong] & ~SquareBB(p.kingSquare[strong]);
    if (!(army & ~p.pieces[Bishop]) && (!(army & DarkSquares) || !(army & LightSquares))) return 0;
    int v = KnownWin + Material(p, strong, egImbalance) + PushToEdgeValue(p, strong);
    return ForMover(p, strong, std::min(v, MaxSpecialValue));
}

// QueenVsRook: a win in general, but one that takes technique.
int QueenRookValue(const Position& p, int egImbalance) {
    int strong = (p.pieces[Queen] & p.byColour[White]) ? White : Black;
    return ForMover(p, strong,
                    Material(p, strong, egImbalance) + WonEndingBonus + PushToEdgeValue(p, strong));
}

// BishopKnight: bishop and knight mate only in a corner of the bishop's colour. The value grows
// with each step of the lone king towards the nearer of those corners (file and rank steps counted
// apart, so that each step along the edge out of a wrong corner counts), with each step towards
// the edge, where the king is held, and as the kings close in: a king in a wrong corner is worth
// more than one in the centre, which it must not reach again.
int BishopKnightValue(const Position& p) {
    int strong = p.nonPawnMaterial[Black] == 0 ? White : Black;
    Square king = p.kingSquare[strong ^ 1];
    // Mirrored by file for a light-squared bishop, the mating corners are a1 and h8.
    if (!(p.pieces[Bishop] & DarkSquares)) king ^= 7;
    int file = FileOf(king) - 1, rank = RankOf(king) - 1;
    int toCorner = std::min(file + rank, 14 - file - rank);
    int toEdge = std::min(std::min(file, 7 - file), std::min(rank, 7 - rank));
    int v = CornerStepValue * (7 - toCorner) + EdgeStepValue * (3 - toEdge) +
            2 * PushClose[KingDistance(p)];
    return ForMover(p, strong, KnownWin + Material(p, strong, 0) + v);
}

// KingPawn: king and pawn against king, from the bitbase.
int KingPawnValue(const Position& p) {
    Square pawn = LowestBit(p.pieces[Pawn]);
    int pawnSide = p.board[pawn] > 0 ? White : Black;
    Square strong = p.kingSquare[pawnSide], lone = p.kingSquare[pawnSide ^ 1];
    int side = p.sideToMove == pawnSide ? 0 : 1;
    if (pawnSide == Black) pawn ^= 56, strong ^= 56, lone ^= 56;
    if (FileOf(pawn) >= 5) pawn ^= 7, strong ^= 7, lone ^= 7;
    int f = ProbeKpk(side, pawn, strong, lone);
    if (f == 0) return 0;
    int win = KnownWin + Material(p, pawnSide, 0) - 5 * (f > 0 ? f : -f);
    return f > 0 ? win : -win;
}

// RookVsPawn: rook against pawn.
int RookPawnValue(const Position& p) {
    int strong = (p.pieces[Rook] & p.byColour[White]) ? White : Black;
    // Seen from the rook side, which then plays up the board as White would.
    int flip = strong == White ? 0 : 56;
    Square sk = p.kingSquare[strong] ^ flip, wk = p.kingSquare[strong ^ 1] ^ flip;
    Square rook = LowestBit(p.pieces[Rook]) ^ flip, pawn = LowestBit(p.pieces[Pawn]) ^ flip;
    Square queening = pawn & 7, front = pawn - 8;
    bool strongToMove = p.sideToMove == strong;

    int v;
    const int tempo = strongToMove ? 0 : 1;  // a move the rook side is behind
    int won = Material(p, strong, 0) + WonEndingBonus - Distance[sk][pawn];
    // Won: the rook side's king in front of the pawn, or on the queening square no later than
    // the pawn, or the pawn's king far from its pawn and from the rook.
    if (FileOf(sk) == FileOf(pawn) && sk < pawn)
        v = won;
    else if (Distance[sk][queening] + tempo <= Distance[pawn][queening])
        v = won;
    else if (Distance[pawn][wk] - tempo >= 3 && Distance[rook][wk] + 1 - tempo >= 3)
        v = won;
    else {
        int d = Distance[sk][pawn] - (strongToMove ? 1 : 0);
        if (RankOf(wk) <= 3 && RankOf(sk) >= 4 && Distance[pawn][wk] == 1 && d > 2)
            v = 32 - 4 * d;
        else
            v = 80 - 4 * (Distance[sk][front] - Distance[wk][front] - Distance[pawn][queening]);
    }
    return ForMover(p, strong, v);
}

// QueenVsPawn: queen against pawn; a pawn on the seventh on files a, c, f or h with its king
// next to it may draw.
int QueenPawnValue(const Position& p) {
    int strong = (p.pieces[Queen] & p.byColour[White]) ? White : Black;
    Square pawn = LowestBit(p.pieces[Pawn]);
    Square weakKing = p.kingSquare[strong ^ 1];
    int v = PushClose[KingDistance(p)];
    int file = FileOf(pawn);
    bool drawish = RelativeRank(strong ^ 1, pawn) == 7 && Distance[weakKing][pawn] == 1 &&
                   (file == 1 || file == 3 || file == 6 || file == 8);
    if (!drawish) v += Material(p, strong, 0) + WonEndingBonus;
    return ForMover(p, strong, v);
}

// RookPawns, for one colour: rook pawns against a king in front of them.
void ScaleRookPawns(const Position& p, int colour, int& scale) {
    Bitboard pawns = p.pieces[Pawn] & p.byColour[colour];
    if (!pawns) return;
    bool fileA = !(pawns & ~FileABB), fileH = !(pawns & ~FileHBB);
    if (!fileA && !fileH) return;
    Square lead = colour == White ? HighestBit(pawns) : LowestBit(pawns);
    Square enemyKing = p.kingSquare[colour ^ 1];
    Square corner = fileA ? (colour == White ? A8 : A1) : (colour == White ? H8 : H1);
    bool ahead = RelativeRank(colour, enemyKing) > RelativeRank(colour, lead);
    if ((ahead && Distance[enemyKing][lead + PawnPush[colour]] <= 1) ||
        Distance[enemyKing][corner] <= 1)
        scale = 0;
}

// BishopPawnsWhite and BishopPawnsBlack: a single bishop with pawns (wrong rook pawn, or a knight
// blockading).
void ScaleBishopPawns(const Position& p, int colour, int& scale) {
    int them = colour ^ 1;
    Bitboard pawns = p.pieces[Pawn] & p.byColour[colour];
    Square bishop = LowestBit(p.pieces[Bishop] & p.byColour[colour]);
    Square enemyKing = p.kingSquare[them];
    bool darkBishop = IsDark(bishop);
    // a8/h8 for White's pawns, a1/h1 for Black's; a8 and h1 are light, a1 and h8 dark.
    Square cornerA = colour == White ? A8 : A1, cornerH = colour == White ? H8 : H1;
    if (!(pawns & ~FileABB) && Distance[enemyKing][cornerA] <= 1 && darkBishop == !IsDark(cornerA))
        scale = 0;
    if (!(pawns & ~FileHBB) && Distance[enemyKing][cornerH] <= 1 && darkBishop == !IsDark(cornerH))
        scale = 0;

    if (PopCount(p.pieces[Pawn]) == 1 && p.nonPawnMaterial[them] == NonPawnValue[Knight]) {
        Square pawn = LowestBit(p.pieces[Pawn]);
        bool ahead = RelativeRank(colour, enemyKing) > RelativeRank(colour, pawn);
        if (FileOf(enemyKing) == FileOf(pawn) && ahead &&
            (RelativeRank(colour, enemyKing) <= 6 || IsDark(enemyKing) != darkBishop))
            scale = 0;
    }
}

// QueenVsRookPawns: queen against rook and pawns, the rook defended by a pawn next to its king.
void ScaleQueenRookPawns(const Position& p, int& scaleWhite, int& scaleBlack) {
    Square rook = LowestBit(p.pieces[Rook]);
    Square wk = p.kingSquare[White], bk = p.kingSquare[Black];
    if (p.board[rook] < 0) {
        Bitboard guards =
            p.pieces[Pawn] & p.byColour[Black] & KingAttacks[bk] & PawnAttacks[White][rook];
        if (RankOf(bk) >= 7 && RankOf(wk) <= 5 && RankOf(rook) == 6 && guards) scaleWhite = 0;
    } else {
        Bitboard guards =
            p.pieces[Pawn] & p.byColour[White] & KingAttacks[wk] & PawnAttacks[Black][rook];
        if (RankOf(wk) <= 2 && RankOf(bk) >= 4 && RankOf(rook) == 3 && guards) scaleBlack = 0;
    }
}

// RookPawnVsBishopWhite and RookPawnVsBishopBlack: rook and rook pawn against bishop.
void ScaleRookPawnBishop(const Position& p, int colour, int& scale) {
    Square pawn = LowestBit(p.pieces[Pawn]);
    int file = FileOf(pawn);
    if (file != 1 && file != 8) return;
    // Seen from the pawn side: flip Black's squares vertically, Black's "rank 5" is rank 4.
    int flip = colour == White ? 0 : 56;
    Square pawnRel = pawn ^ flip;
    Square bishop = LowestBit(p.pieces[Bishop]);
    Square strongKingRel = p.kingSquare[colour] ^ flip;
    Square weakKing = p.kingSquare[colour ^ 1];
    Square corner = (file == 1 ? A8 : H8) ^ flip;
    Square beforeCorner = (file == 1 ? A7 : H7) ^ flip;
    Square exceptionSquare = file == 1 ? A6 : H6;  // relative to the pawn side
    // The bishop shares the pawn's square colour on its fifth rank.
    bool sameColour = IsDark(bishop) == IsDark(pawn);
    int rank = RankOf(pawnRel);
    if (rank == 5 && sameColour) {
        int d = Distance[weakKing][corner];
        scale = (d > 2 || (d == 0 && strongKingRel == exceptionSquare)) ? 48 : 24;
    }
    if (rank == 6 && Distance[weakKing][corner] <= 1 &&
        (BishopPseudoAttacks[bishop] & SquareBB(beforeCorner)) && Distance[bishop][pawn] > 1)
        scale = 12;
}

// TwoPawnsVsOneWhite and TwoPawnsVsOneBlack: rook and two pawns against rook and pawn, neither
// pawn passed.
void ScaleTwoPawnsAgainstOne(const Position& p, int colour, int& scale) {
    int them = colour ^ 1;
    Bitboard pawns = p.pieces[Pawn] & p.byColour[colour];
    Bitboard theirPawns = p.pieces[Pawn] & p.byColour[them];
    Square first = LowestBit(pawns), second = HighestBit(pawns);
    if (!(PassedPawnMask[colour][first] & theirPawns) ||
        !(PassedPawnMask[colour][second] & theirPawns))
        return;
    Square lead = colour == White ? second : first;
    int r = RelativeRank(colour, lead);
    Square king = p.kingSquare[them];
    bool ahead = RelativeRank(colour, king) > r;
    if (FileDistance[king][first] < 2 && FileDistance[king][second] < 2 && ahead)
        scale = TwoPawnsScale[r];
}

}  // namespace

int EvaluateSpecialEndgame(const Position& p, int code, int egImbalance) {
    switch (code) {
        case EndgameCode::MateTheKing:
            return MateTheKingValue(p, egImbalance);
        case EndgameCode::TwoKnights:
            return 0;
        case EndgameCode::BishopKnight:
            return BishopKnightValue(p);
        case EndgameCode::QueenVsRook:
            return QueenRookValue(p, egImbalance);
        case EndgameCode::KingPawn:
            return KingPawnValue(p);
        case EndgameCode::RookVsPawn:
            return RookPawnValue(p);
        case EndgameCode::QueenVsPawn:
            return QueenPawnValue(p);
        default:
            return 0;
    }
}

void ScaleSpecialEndgame(const Position& p, int code, int& scaleWhite, int& scaleBlack) {
    switch (code) {
        case EndgameCode::RookPawns:
            ScaleRookPawns(p, White, scaleWhite);
            ScaleRookPawns(p, Black, scaleBlack);
            break;
        case EndgameCode::BishopPawnsWhite:
            ScaleBishopPawns(p, White, scaleWhite);
            break;
        case EndgameCode::BishopPawnsBlack:
            ScaleBishopPawns(p, Black, scaleBlack);
            break;
        case EndgameCode::QueenVsRookPawns:
            ScaleQueenRookPawns(p, scaleWhite, scaleBlack);
            break;
        case EndgameCode::RookPawnVsBishopWhite:
            ScaleRookPawnBishop(p, White, scaleWhite);
            break;
        case EndgameCode::RookPawnVsBishopBlack:
            ScaleRookPawnBishop(p, Black, scaleBlack);
            break;
        case EndgameCode::TwoPawnsVsOneWhite:
            ScaleTwoPawnsAgainstOne(p, White, scaleWhite);
            break;
        case EndgameCode::TwoPawnsVsOneBlack:
            ScaleTwoPawnsAgainstOne(p, Black, scaleBlack);
            break;
        default:
            break;
    }
}
