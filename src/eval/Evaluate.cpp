// Static evaluation: attack maps, mobility, minor-piece and rook terms, king danger,
// threats and the tapered blend; the mobility and piece-square tables.

#include "eval/Evaluate.h"

#include <algorithm>
#include <cstdlib>

#include "eval/Endgames.h"
#include "moves/MoveGen.h"

int32_t MobilityMg[7][28];
int32_t MobilityEg[7][28];

namespace {

constexpr int Tempo = 12;
constexpr int AllPieces = 0;  // index of the union map in EvalInfo::attacked

// clang-format off
// [piece type]:                       -  pawn knight bishop rook queen king
constexpr int KingAttackWeight[7]  = {0,    0,   100,    64,  64,   32,   0};
constexpr int ThreatByMinorMg[7]   = {0,   15,    20,    25,  30,   35,   0};
constexpr int ThreatByMinorEg[7]   = {0,   10,    15,    20,  25,   30,   0};
constexpr int ThreatByRookMg[7]    = {0,   10,    15,    20,  25,   30,  30};
constexpr int ThreatByRookEg[7]    = {0,   10,    15,    20,  25,   25,  25};

// Mobility curves, [piece type]: entries, mg from, mg to, eg from, eg to.
constexpr int MobilityCurve[7][5] = {
    {0,   0,   0,   0,   0},
    {0,   0,   0,   0,   0},
    {9, -40,  24, -30,  20},   // knight
    {14, -20, 40, -30,  40},   // bishop
    {15, -25, 30, -30,  70},   // rook
    {28, -40, 70, -25, 130},   // queen
    {0,   0,   0,   0,   0},
};
// clang-format on

constexpr Bitboard FileABB = FileMask[0];
constexpr Bitboard FileHBB = FileMask[7];

// Squares where a minor piece of the colour may earn the outpost bonus: files b..g,
// ranks 4-6 for White, 3-5 for Black.
constexpr Bitboard OutpostRanks[2] = {InnerMidRanks, InnerMidRanks >> 8};

// Ranks 2-3 (White) and 7-6 (Black): pawns there count as low.
constexpr Bitboard LowRanks[2] = {RankMask[1] | RankMask[2], RankMask[6] | RankMask[5]};

// Squares attacked by pawns of the colour standing on b.
template <int Colour>
constexpr Bitboard PawnAttackSet(Bitboard b) {
    if constexpr (Colour == White)
        return ((b & ~FileABB) << 7) | ((b & ~FileHBB) << 9);
    else
        return ((b & ~FileABB) >> 9) | ((b & ~FileHBB) >> 7);
}

// Squares attacked twice by pawns of the colour standing on b.
template <int Colour>
constexpr Bitboard PawnDoubleAttackSet(Bitboard b) {
    if constexpr (Colour == White)
        return ((b & ~FileABB) << 7) & ((b & ~FileHBB) << 9);
    else
        return ((b & ~FileABB) >> 9) & ((b & ~FileHBB) >> 7);
}

// One step towards the opponent for the colour.
template <int Colour>
constexpr Bitboard Forward(Bitboard b) {
    return Colour == White ? b << 8 : b >> 8;
}

// One step back towards the colour's own side.
template <int Colour>
constexpr Bitboard Backward(Bitboard b) {
    return Colour == White ? b >> 8 : b << 8;
}

// The working sets and counters of one evaluation.
struct EvalInfo {
    Bitboard attacked[2][7];  // [colour][0 = all pieces, pawn..king]
    Bitboard doubleAttacked[2];
    Bitboard pawnDoubleAttacks[2];
    Bitboard kingRing[2];
    Bitboard mobilityArea[2];
    Bitboard pinned[2];
    Bitboard outposts[2];
    int attackerCount[2];
    int attackerWeight[2];
    int adjacentAttacks[2];
    int mobility[2][2];  // [colour][mg, eg]
    int pieces[2][2];
    int kingSafety[2][2];
    int kingDanger[2];
    int threats[2][2];
};

// num / den (den > 0) rounded to the nearest integer, exact halves to the even neighbour.
int RoundHalfEven(int num, int den) {
    int q = num / den, r = num % den;
    if (r < 0) q--, r += den;  // floor division
    if (2 * r > den || (2 * r == den && (q & 1))) q++;
    return q;
}

// Value of the mobility curve at entry i of n. The curve is defined by decimal fractions of
// the span; the arithmetic is done exactly in hundredths so that ties (such as -22.5) are
// real ties whatever the compiler does with floating point.
int CurvePoint(int i, int n, int lo, int hi) {
    int d = hi - lo, h = n / 2, k = n - h;
    if (i == 0) return lo;
    if (i == n - 1) return hi;
    if (i == 1) return RoundHalfEven(100 * lo + 15 * d, 100);
    if (i == 2) return RoundHalfEven(100 * lo + 25 * d, 100);
    if (i <= k)
        return RoundHalfEven((100 * lo + 25 * d) * (k - 2) + 45 * d * (i - 2), 100 * (k - 2));
    return RoundHalfEven((100 * lo + 70 * d) * (h - 1) + 30 * d * (i - k), 100 * (h - 1));
}

// Pawn and king attack maps, pins and the mobility area (the enemy pawn attacks are taken out
// later, once both colours' maps exist).
template <int Us>
void InitColour(const Position& p, EvalInfo& ei) {
    Bitboard pawns = p.pieces[Pawn] & p.byColour[Us];
    Square king = p.kingSquare[Us];

    Bitboard pawnMap = PawnAttackSet<Us>(pawns);
    ei.pawnDoubleAttacks[Us] = PawnDoubleAttackSet<Us>(pawns);
    ei.attacked[Us][Pawn] = pawnMap;
    ei.attacked[Us][King] = KingAttacks[king];
    ei.attacked[Us][AllPieces] = pawnMap | KingAttacks[king];
    ei.doubleAttacked[Us] = ei.pawnDoubleAttacks[Us] | (KingAttacks[king] & pawnMap);
    for (int kind = Knight; kind <= Queen; kind++) ei.attacked[Us][kind] = 0;

    ei.pinned[Us] = p.Blockers(Us, Us);
    Bitboard lowPawns = pawns & (Backward<Us>(p.occupied) | LowRanks[Us]);
    ei.mobilityArea[Us] =
        ~(ei.pinned[Us] | lowPawns | SquareBB(king) | (p.pieces[Queen] & p.byColour[Us]));
}

// Once both colours' pawn maps exist: the mobility area without enemy pawn attacks, the king
// ring with the enemy pawns attacking it, and the outpost squares.
template <int Us>
void InitRingAndOutposts(const Position& p, EvalInfo& ei, const PawnHashEntry& pe) {
    constexpr int Them = Us ^ 1;
    Square king = p.kingSquare[Us];

    ei.mobilityArea[Us] &= ~ei.attacked[Them][Pawn];

    Bitboard ring = KingAttacks[king] | SquareBB(king);
    if (RelativeRank(Us, king) == 1) ring |= Forward<Us>(ring);
    if (FileOf(king) == 1)
        ring |= ring << 1;
    else if (FileOf(king) == 8)
        ring |= ring >> 1;
    ei.attackerCount[Them] = PopCount(ei.attacked[Them][Pawn] & ring);
    ei.kingRing[Us] = ring & ~ei.pawnDoubleAttacks[Us];

    ei.outposts[Us] =
        OutpostRanks[Us] & (ei.attacked[Us][Pawn] | Backward<Us>(p.pieces[Pawn])) & ~pe.span[Them];
}

// Attack maps, mobility and piece terms of every piece of one kind, both colours, in ascending
// square order.
template <int Kind>
void EvaluatePieces(const Position& p, EvalInfo& ei) {
    Bitboard list = p.pieces[Kind];
    while (list) {
        Square s = PopLowestBit(list);
        int us = p.board[s] > 0 ? White : Black, them = us ^ 1;
        Bitboard own = p.byColour[us];
        Square ownKing = p.kingSquare[us];

        // Attack set, with x-rays through own pieces of the same line type.
        Bitboard a;
        if constexpr (Kind == Knight)
            a = KnightAttacks[s];
        else if constexpr (Kind == Bishop)
            a = BishopAttacks(s, p.occupied & ~(own & (p.pieces[Bishop] | p.pieces[Queen])));
        else if constexpr (Kind == Rook)
            a = RookAttacks(s, p.occupied & ~(own & (p.pieces[Rook] | p.pieces[Queen])));
        else
            a = QueenAttacks(s, p.occupied);
        if (ei.pinned[us] & SquareBB(s)) a &= Line[s][ownKing];

        ei.doubleAttacked[us] |= a & ei.attacked[us][AllPieces];
        ei.attacked[us][Kind] |= a;
        ei.attacked[us][AllPieces] |= a;

        bool ringAttack = (a & ei.kingRing[them]) != 0;
        if (ringAttack) {
            ei.adjacentAttacks[us] += PopCount(a & ei.attacked[them][King]);
            ei.attackerCount[us]++;
            ei.attackerWeight[us] += KingAttackWeight[Kind];
        }

        int m = PopCount(a & ei.mobilityArea[us]);
        ei.mobility[us][0] += MobilityMg[Kind][m];
        ei.mobility[us][1] += MobilityEg[Kind][m];

        if constexpr (Kind == Queen) continue;

        int mg = 0, eg = 0;
        const Bitboard ownPawns = p.pieces[Pawn] & own;

        if constexpr (Kind == Knight || Kind == Bishop) {
            // A pawn in front shields the minor piece; distance from the own king costs.
            if (RelativeRank(us, s) != 8 && (p.pieces[Pawn] & SquareBB(s + PawnPush[us]))) mg += 20;
            mg -= 25 * Distance[s][ownKing];
            eg -= 10 * Distance[s][ownKing];
        }

        if constexpr (Kind == Knight) {
            if (ei.outposts[us] & SquareBB(s))
                mg += 30, eg += 15;
            else if (a & ei.outposts[us] & ~own)
                mg += 30, eg += 10;
        } else if constexpr (Kind == Bishop) {
            Bitboard pawnOnlyAttacks = BishopAttacks(s, p.pieces[Pawn]);
            if (!ringAttack && (pawnOnlyAttacks & ei.kingRing[them])) mg += 20;
            if (ei.outposts[us] & SquareBB(s)) mg += 25, eg += 10;
            Bitboard sameColour = (DarkSquares & SquareBB(s)) ? DarkSquares : LightSquares;
            int n = PopCount(ownPawns & sameColour);
            Bitboard blocked = ownPawns & (us == White ? p.occupied >> 8 : p.occupied << 8);
            int x = ((ei.attacked[us][Pawn] & SquareBB(s)) ? 0 : 1) +
                    PopCount(blocked & CenterFiles[us]);
            mg -= 10 * n * x;
            eg -= 5 * n * x;
            if (PopCount(pawnOnlyAttacks & CenterSquares) > 1) mg += 25;
        } else if constexpr (Kind == Rook) {
            Bitboard file = FileMask[FileOf(s) - 1];
            if (file & p.pieces[Queen]) mg += 10, eg += 15;
            if (!ringAttack && (file & ei.kingRing[them])) mg += 15;
            if (!(file & ownPawns)) {
                if (!(file & p.pieces[Pawn] & p.byColour[them]))
                    mg += 30, eg += 40;
                else
                    mg += 20, eg += 5;
            } else if (m < 4 && !(p.castling & CastlingOf[us])) {
                int kf = FileOf(ownKing), rf = FileOf(s);
                if (((kf < 5 && rf < kf) || (kf >= 5 && rf > kf)) &&
                    (RelativeRank(us, ownKing) == 1 || RankOf(ownKing) == RankOf(s)))
                    mg -= 50;
            }
        }
        ei.pieces[us][0] += mg;
        ei.pieces[us][1] += eg;
    }
}

// The danger of Us's attack on the enemy king, plus the enemy's shelter danger.
template <int Us>
void EvaluateKingDanger(const Position& p, EvalInfo& ei, int enemyShelter) {
    constexpr int Them = Us ^ 1;
    Square king = p.kingSquare[Them];
    Bitboard ours = p.byColour[Us];

    ei.kingSafety[Us][0] += enemyShelter;
    int queens = PopCount(p.pieces[Queen] & ours);
    if (ei.attackerCount[Us] <= 1 - queens) return;

    Bitboard weak =
        ei.attacked[Us][AllPieces] & ~ei.doubleAttacked[Them] &
        (~ei.attacked[Them][AllPieces] | ei.attacked[Them][King] | ei.attacked[Them][Queen]);
    Bitboard safe = ~ours & (~ei.attacked[Them][AllPieces] | (weak & ei.doubleAttacked[Us]));
    Bitboard rookLines = RookAttacks(king, p.occupied) & ~ours;
    Bitboard bishopLines = BishopAttacks(king, p.occupied) & ~ours;

    int danger = ei.attackerCount[Us] * ei.attackerWeight[Us];
    Bitboard unsafeChecks = 0;

    Bitboard rookChecks = rookLines & ei.attacked[Us][Rook] & safe;
    if (rookChecks)
        danger += 800;
    else
        unsafeChecks |= rookLines & ei.attacked[Us][Rook];

    Bitboard queenChecks = (rookLines | bishopLines) & ei.attacked[Us][Queen] & safe & ~rookChecks &
                           ~ei.attacked[Them][Queen];
    if (queenChecks) danger += 700;

    Bitboard bishopChecks = bishopLines & ei.attacked[Us][Bishop] & safe & ~queenChecks;
    if (bishopChecks)
        danger += 600;
    else
        unsafeChecks |= bishopLines & ei.attacked[Us][Bishop];

    Bitboard knightChecks = KnightAttacks[king] & ei.attacked[Us][Knight] & safe;
    if (knightChecks)
        danger += 650;
    else
        unsafeChecks |= KnightAttacks[king] & ei.attacked[Us][Knight] & ~ours;

    danger += 180 * ei.adjacentAttacks[Us] + 150 * PopCount(weak & ei.kingRing[Them]) +
              180 * PopCount(ei.pinned[Them]);
    if (ei.attacked[Them][Knight] & ei.attacked[Them][King]) danger -= 140;
    if (ei.attacked[Them][Bishop] & ei.attacked[Them][King]) danger -= 25;
    if (queens == 0) danger -= 800;
    danger += 150 * PopCount(unsafeChecks);

    ei.kingDanger[Us] = danger;
    DangerBonus bonus = KingDangerBonus(danger);
    ei.kingSafety[Us][0] += bonus.mg;
    ei.kingSafety[Us][1] += bonus.eg;
}

// Threats by Us against the enemy's pieces, and safe pawn threats.
template <int Us>
void EvaluateThreats(const Position& p, EvalInfo& ei) {
    constexpr int Them = Us ^ 1;
    Bitboard theirs = p.byColour[Them];
    Bitboard nonPawn = theirs & ~p.pieces[Pawn];
    Bitboard strong = ei.attacked[Them][Pawn] | (ei.doubleAttacked[Them] & ~ei.doubleAttacked[Us]);
    Bitboard defended = nonPawn & strong;
    Bitboard weak = theirs & ~strong & ei.attacked[Us][AllPieces];
    int mg = 0, eg = 0;

    if (defended | weak) {
        Bitboard b = (defended | weak) & (ei.attacked[Us][Knight] | ei.attacked[Us][Bishop]);
        while (b) {
            int kind = std::abs(p.board[PopLowestBit(b)]);
            mg += ThreatByMinorMg[kind];
            eg += ThreatByMinorEg[kind];
        }
        b = weak & ei.attacked[Us][Rook];
        while (b) {
            int kind = std::abs(p.board[PopLowestBit(b)]);
            mg += ThreatByRookMg[kind];
            eg += ThreatByRookEg[kind];
        }
        if (weak & ei.attacked[Us][King]) mg += 10, eg += 25;
        int hanging =
            PopCount(weak & (~ei.attacked[Them][AllPieces] | (nonPawn & ei.doubleAttacked[Us])));
        mg += 30 * hanging;
        eg += 15 * hanging;
    }

    Bitboard safe = ~ei.attacked[Them][AllPieces] | ei.attacked[Us][AllPieces];
    Bitboard safePawns = p.pieces[Pawn] & p.byColour[Us] & safe;
    int threatened = PopCount(PawnAttackSet<Us>(safePawns) & nonPawn);
    mg += 75 * threatened;
    eg += 40 * threatened;

    ei.threats[Us][0] += mg;
    ei.threats[Us][1] += eg;
}

template <bool Tracing>
int EvaluatePosition(const Position& p, EvalCaches& caches, EvalTrace* trace) {
    // Material entry; a recognised endgame has its own evaluator.
    const MaterialHashEntry& me = caches.material.Probe(p);
    if (me.evalCode != 0) {
        int v = EvaluateSpecialEndgame(p, me.evalCode, me.eg);
        if constexpr (Tracing) {
            *trace = EvalTrace{};
            trace->evalCode = me.evalCode;
            trace->result = v;
        }
        return v;
    }
    int mg = me.mg, eg = me.eg;
    int scale[2] = {me.scale[White], me.scale[Black]};
    int phase = me.phase;
    if (me.scaleCode != 0) ScaleSpecialEndgame(p, me.scaleCode, scale[White], scale[Black]);

    // Piece-square sums and pawn structure.
    mg += p.pstMg;
    eg += p.pstEg;
    PawnHashEntry& pe = caches.pawns.Probe(p);
    mg += pe.mg;
    eg += pe.eg;

    // Attack maps, pins, mobility areas, shelter, king rings, outposts.
    EvalInfo ei{};
    InitColour<White>(p, ei);
    InitColour<Black>(p, ei);
    int shelter[2] = {KingShelter(p, pe, White), KingShelter(p, pe, Black)};
    InitRingAndOutposts<White>(p, ei, pe);
    InitRingAndOutposts<Black>(p, ei, pe);

    // The pieces.
    EvaluatePieces<Knight>(p, ei);
    EvaluatePieces<Bishop>(p, ei);
    EvaluatePieces<Rook>(p, ei);
    EvaluatePieces<Queen>(p, ei);

    // King danger.
    EvaluateKingDanger<White>(p, ei, shelter[Black]);
    EvaluateKingDanger<Black>(p, ei, shelter[White]);
    mg += ei.kingSafety[White][0] - ei.kingSafety[Black][0];
    eg += ei.kingSafety[White][1] - ei.kingSafety[Black][1];

    // Passed pawns.
    int passedMg = 0, passedEg = 0;
    if (pe.passed)
        EvaluatePassedPawns(p, passedMg, passedEg, pe.passed, ei.attacked[White][AllPieces],
                            ei.attacked[Black][AllPieces]);
    mg += passedMg;
    eg += passedEg;

    // Threats.
    EvaluateThreats<White>(p, ei);
    EvaluateThreats<Black>(p, ei);
    mg += ei.threats[White][0] - ei.threats[Black][0];
    eg += ei.threats[White][1] - ei.threats[Black][1];

    // Mobility and piece terms.
    mg += ei.mobility[White][0] - ei.mobility[Black][0] + ei.pieces[White][0] - ei.pieces[Black][0];
    eg += ei.mobility[White][1] - ei.mobility[Black][1] + ei.pieces[White][1] - ei.pieces[Black][1];

    // Scale factor of the stronger side.
    int sf = EndgameScaleFactor(p, eg, scale[White], scale[Black], pe.passed);
    int scaledEg = sf != 64 ? eg * sf / 64 : eg;

    // Blend by phase, side to move, tempo.
    int v = (mg * phase + scaledEg * (32 - phase)) / 32;
    int result = p.sideToMove == White ? v + Tempo : Tempo - v;

    if constexpr (Tracing) {
        EvalTrace& t = *trace;
        t.evalCode = 0;
        t.imbalance[0] = me.mg;
        t.imbalance[1] = me.eg;
        t.pieceSquare[0] = p.pstMg;
        t.pieceSquare[1] = p.pstEg;
        t.pawnStructure[0] = pe.mg;
        t.pawnStructure[1] = pe.eg;
        t.passedPawns[0] = passedMg;
        t.passedPawns[1] = passedEg;
        for (int c = White; c <= Black; c++) {
            for (int k = 0; k < 2; k++) {
                t.mobility[c][k] = ei.mobility[c][k];
                t.pieces[c][k] = ei.pieces[c][k];
                t.kingSafety[c][k] = ei.kingSafety[c][k];
                t.threats[c][k] = ei.threats[c][k];
            }
            t.kingDanger[c] = ei.kingDanger[c];
            t.attackerCount[c] = ei.attackerCount[c];
            t.kingRing[c] = ei.kingRing[c];
            t.mobilityArea[c] = ei.mobilityArea[c];
        }
        t.mg = mg;
        t.eg = eg;
        t.scaleFactor = sf;
        t.phase = phase;
        t.blended = v;
        t.result = result;
    }
    return result;
}

}  // namespace

int EndgameScaleFactor(const Position& p, int eg, int scaleWhite, int scaleBlack, Bitboard passed) {
    int strong = eg > 0 ? White : Black;  // eg = 0 counts as Black stronger
    int sf = strong == White ? scaleWhite : scaleBlack;
    if (sf != 64) return sf;
    Bitboard bishops = p.pieces[Bishop];
    bool oppositeBishops = PopCount(bishops & p.byColour[White]) == 1 &&
                           PopCount(bishops & p.byColour[Black]) == 1 && (bishops & LightSquares) &&
                           (bishops & DarkSquares);
    if (oppositeBishops) {
        if (p.nonPawnMaterial[White] == NonPawnValue[Bishop] &&
            p.nonPawnMaterial[Black] == NonPawnValue[Bishop])
            sf = 18 + 4 * PopCount(passed & p.byColour[strong]);
        else
            sf = 22 + 3 * PopCount(p.byColour[strong]);
    } else
        sf = 36 + 7 * PopCount(p.pieces[Pawn] & p.byColour[strong]);
    return std::min(sf, 64);
}

void InitEvaluation() {
    for (int kind = Knight; kind <= Queen; kind++) {
        const int* c = MobilityCurve[kind];
        for (int i = 0; i < 28; i++) {
            MobilityMg[kind][i] = i < c[0] ? CurvePoint(i, c[0], c[1], c[2]) : 0;
            MobilityEg[kind][i] = i < c[0] ? CurvePoint(i, c[0], c[3], c[4]) : 0;
        }
    }
}

int Evaluate(const Position& pos, EvalCaches& caches) {
    if (caches.network.Active()) {
        const MaterialHashEntry& me = caches.material.Probe(pos);
        if (me.evalCode != 0) return EvaluateSpecialEndgame(pos, me.evalCode, me.eg);
        // Pawnless endings of four pieces or fewer, which the net has hardly seen (its games end
        // before them): the hand-written evaluation, which drives the weaker king to the edge and
        // away from its piece.
        if (pos.pieces[Pawn] == 0 && PopCount(pos.occupied) <= 4)
            return EvaluatePosition<false>(pos, caches, nullptr);
        return caches.network.Evaluate(pos);
    }
    return EvaluatePosition<false>(pos, caches, nullptr);
}

int EvaluateHandWritten(const Position& pos, EvalCaches& caches) {
    return EvaluatePosition<false>(pos, caches, nullptr);
}

int EvaluateWithTrace(const Position& pos, EvalCaches& caches, EvalTrace& trace) {
    return EvaluatePosition<true>(pos, caches, &trace);
}
