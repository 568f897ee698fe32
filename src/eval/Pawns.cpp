// Pawn structure: pawn evaluation cached per pawn key, king shelter, passed-pawn scoring.

#include "eval/Pawns.h"

#include <algorithm>

// Scores pawn structure once per pawn configuration and adds the terms that depend on kings and
// pieces separately. PawnTable::Probe finds an entry by pawn key and, on a miss, overwrites it
// with both colours' scores, passed pawns and spans; KingShelter later fills the shelter slots of
// that entry. EvaluatePassedPawns takes the passed pawns and attack maps from its caller and
// caches nothing. InitPawnTables has to run before the first miss, because scores read from the
// connected-pawn tables stay in the entry.
int32_t ConnectedMg[9][2][2][3];
int32_t ConnectedEg[9][2][2][3];

namespace {

// clang-format off
// Connected-pawn seeds, [relative rank].
constexpr int ConnectedSeed[9] = {0, 0, 2, 4, 8, 12, 18, 30, 0};

// Shelter danger, [edge distance of the file][relative rank 1..8; 1 also = no such pawn].
constexpr int OwnShelter[4][9] = {
    {0, 32,  4,  0, 12, 16, 24, 24, 24},
    {0, 48,  0, 12, 32, 40, 48, 48, 48},
    {0, 32,  0, 12, 20, 32, 32, 32, 32},
    {0, 32,  4, 16, 24, 32, 32, 32, 32},
};
constexpr int BlockedStorm[9] = {0, 0, 0, 32, 0, 0, 0, 0, 0};
constexpr int FreeStorm[4][9] = {
    {0,  4, -128, -32, 16, 4, 0, 0, 0},
    {0,  4,   -8,  64, 16, 4, 0, 0, 0},
    {0,  4,   40,  64, 16, 4, 0, 0, 0},
    {0,  4,   24,  64, 16, 4, 0, 0, 0},
};

// Passed-pawn terms, [relative rank 1..8].
constexpr int PassedMg[9]          = {0, 0, 10, 17, 15,  62, 168, 276, 0};
constexpr int PassedEg[9]          = {0, 0, 28, 33, 41,  72, 177, 260, 0};
constexpr int EnemyKingFactor[9]   = {0, 0,  0,  0,  6,  18,  32,  40, 0};
constexpr int OwnKingFactor[9]     = {0, 0,  0,  0,  3,   8,  12,  16, 0};
constexpr int OwnKingSecond[9]     = {0, 0,  0,  0,  2,   4,   6,   8, 0};
constexpr int FreeAdvanceWeight[9] = {0, 0,  0,  0,  2,   4,   8,  12, 0};
// clang-format on

// Empties both shelter caches of an entry.
void ClearShelterCache(PawnHashEntry& e) {
    e.kingSquare[White] = e.kingSquare[Black] = -1;
    e.castlingBits[White] = e.castlingBits[Black] = 255;
}

// Squares of the file of s strictly ahead of s for the colour.
inline Bitboard FileAhead(int colour, Square s) {
    // Passing the other colour gives the squares behind a pawn, which callers use for doubled
    // pawns and for rooks behind passers.
    return ForwardRanks[colour][s] & FileMask[s & 7];
}

// Scores the pawns of Us into mg/eg (White's view) and fills Us's passed pawns and span.
template <int Us>
void EvaluatePawnsOf(const Position& p, PawnHashEntry& e, int& mg, int& eg) {
    constexpr int Them = Us ^ 1;
    constexpr int Sign = Us == White ? 1 : -1;
    const Bitboard ourPawns = p.pieces[Pawn] & p.byColour[Us];
    const Bitboard theirPawns = p.pieces[Pawn] & p.byColour[Them];
    const int push = PawnPush[Us];

    Bitboard list = ourPawns;
    while (list) {
        Square s = PopLowestBit(list);
        int r = RelativeRank(Us, s);
        e.span[Us] |= PawnAttacks[Us][s];

        bool isolated = !(ourPawns & AdjacentFiles[s]);
        Bitboard stoppers = theirPawns & PassedPawnMask[Us][s];
        bool blocked = theirPawns & SquareBB(s + push);
        // Only an own pawn directly behind counts: with White pawns on e3 and e4, the e4 pawn
        // alone pays.
        bool doubled = ourPawns & SquareBB(s - push);
        bool opposed = theirPawns & FileAhead(Us, s);
        Bitboard lever = theirPawns & PawnAttacks[Us][s];
        Bitboard leverPush = theirPawns & PawnAttacks[Us][s + push];
        // RankOf counts from 1 but RankMask is indexed from 0.
        Bitboard phalanx = ourPawns & AdjacentFiles[s] & RankMask[RankOf(s) - 1];
        // An enemy pawn on s would attack exactly the squares from which our pawns defend s.
        Bitboard support = ourPawns & PawnAttacks[Them][s];
        // A neighbour level with the pawn or behind it prevents this. Isolated pawns can also
        // qualify, which matters for the span; the scoring chain below tests isolated first.
        bool backward =
            !(ourPawns & AdjacentFiles[s] & ~ForwardRanks[Us][s]) && (leverPush || blocked);

        // A pawn free to advance may later attack any square ahead on the adjacent files; a
        // backward or blocked one keeps only its present attacks.
        if (!backward && !blocked) e.span[Us] |= AdjacentFiles[s] & ForwardRanks[Us][s];

        // Passed also covers pawns whose only stoppers can be captured now, or guard just the next
        // square and are matched by pawns alongside. White d5 and e5 against a lone d7 pawn: e5
        // has one stopper and one phalanx pawn, so it counts.
        if (!(ourPawns & FileAhead(Us, s)) &&
            (stoppers == lever ||
             (stoppers == leverPush && PopCount(phalanx) >= PopCount(leverPush))))
            e.passed |= SquareBB(s);

        int pmg = 0, peg = 0;
        if (support | phalanx) {
            int n = PopCount(support);
            pmg = ConnectedMg[r][!opposed][phalanx != 0][n];
            peg = ConnectedEg[r][!opposed][phalanx != 0][n];
        } else if (isolated) {
            if (opposed && (ourPawns & FileAhead(Them, s)) && !(theirPawns & AdjacentFiles[s]))
                pmg = -15, peg = -40;
            else if (!opposed)
                pmg = -15, peg = -20;
            else
                pmg = -5, peg = -15;
        } else if (backward) {
            if (!opposed)
                pmg = -20, peg = -40;
            else
                pmg = -15, peg = -25;
        }
        // Comes on top of the branch above: an unopposed isolated doubled pawn totals -30 and -60.
        if (doubled) pmg -= 15, peg -= 40;

        mg += Sign * pmg;
        eg += Sign * peg;
    }
}

// Shelter danger (0..224) of a king of colour c standing on k.
int ShelterAt(const Position& p, int c, Square k) {
    int them = c ^ 1;
    Bitboard considered = ~ForwardRanks[them][k];  // k's rank and the ranks ahead of it
    // Kept unfiltered because the pawn blocking an enemy pawn on the king's own rank stands one
    // rank behind the king.
    Bitboard ownAll = p.pieces[Pawn] & p.byColour[c];
    Bitboard own = ownAll & considered;
    Bitboard enemy = p.pieces[Pawn] & p.byColour[them] & considered;
    // Clamping keeps three files on the board: a king on the a-file is judged on files a to c.
    int centre = std::max(1, std::min(6, (k & 7)));
    int sum = 0;
    for (int f = centre - 1; f <= centre + 1; f++) {
        int d = std::min(f, 7 - f);
        // Of several pawns on a file, the one nearest the colour's own back rank counts, for both
        // sides' pawns.
        Bitboard o = own & FileMask[f];
        if (!o)
            sum += OwnShelter[d][1];
        else
            sum += OwnShelter[d][RelativeRank(c, c == White ? LowestBit(o) : HighestBit(o))];
        Bitboard en = enemy & FileMask[f];
        if (!en)
            sum += FreeStorm[d][1];
        else {
            Square sq = c == White ? LowestBit(en) : HighestBit(en);
            int r = RelativeRank(c, sq);
            if (ownAll & SquareBB(sq - PawnPush[c]))
                sum += BlockedStorm[r];
            else
                sum += FreeStorm[d][r];
        }
    }
    // FreeStorm has negative entries, so the sum can drop below 0; the cap lets the result fit the
    // entry's uint8_t.
    return std::max(0, std::min(224, sum));
}

// Passed-pawn terms of one passed pawn of Us on s, added to mg/eg from Us's view.
template <int Us>
void ScorePassedPawn(const Position& p, Square s, Bitboard ownAttacks, Bitboard theirAttacks,
                     int& mg, int& eg) {
    constexpr int Them = Us ^ 1;
    int r = RelativeRank(Us, s);
    mg += PassedMg[r];
    eg += PassedEg[r];
    if (r < 4) return;

    Square block = s + PawnPush[Us];
    Square ownKing = p.kingSquare[Us], theirKing = p.kingSquare[Them];
    // A far enemy king and a near own king help. On rank 6, distances 5 and 1 give 5 * 32 - 1 * 12
    // = 148.
    eg += std::min<int>(Distance[block][theirKing], 5) * EnemyKingFactor[r] -
          std::min<int>(Distance[block][ownKing], 5) * OwnKingFactor[r];
    // From rank 7 the block square is already on the last rank, so a second push would leave the
    // board.
    if (r < 7) eg -= std::min<int>(Distance[block + PawnPush[Us]][ownKing], 5) * OwnKingSecond[r];

    if (!(p.occupied & SquareBB(block))) {
        Bitboard toQueen = FileAhead(Us, s);
        Bitboard behind = FileAhead(Them, s) & (p.pieces[Rook] | p.pieces[Queen]);
        Bitboard unsafe = PassedPawnMask[Us][s];
        // An enemy rook or queen behind the pawn leaves the whole mask unsafe, so k starts at 0.
        if (!(behind & p.byColour[Them])) unsafe &= theirAttacks;
        // Tiers: nothing attacked, path to promotion clear, only the next square clear, none. On
        // rank 6, 35 plus 5 for support gives 40 * 8 = 320 in both phases.
        int k = !unsafe ? 35 : !(unsafe & toQueen) ? 20 : !(unsafe & SquareBB(block)) ? 9 : 0;
        if ((behind & p.byColour[Us]) || (ownAttacks & SquareBB(block))) k += 5;
        mg += k * FreeAdvanceWeight[r];
        eg += k * FreeAdvanceWeight[r];
    }
}

}  // namespace

void InitPawnTables() {
    for (int r = 0; r <= 8; r++)
        for (int u = 0; u <= 1; u++)
            for (int ph = 0; ph <= 1; ph++)
                for (int n = 0; n <= 2; n++) {
                    int v = ConnectedSeed[r] * (1 + u + ph) + 8 * n;
                    // Without this, the 8 * n term would give ranks 1 and 8 a bonus despite their
                    // zero seeds.
                    bool valid = r >= 2 && r <= 7;
                    ConnectedMg[r][u][ph][n] = valid ? v : 0;
                    // The endgame share grows with rank: r 5, opposed, phalanx, one supporter
                    // gives v = 12 * 2 + 8 = 32 and 32 * 3 / 4 = 24.
                    ConnectedEg[r][u][ph][n] = valid ? v * (r - 2) / 4 : 0;
                }
}

void PawnTable::Resize(int count) {
    entries.assign(size_t(count), PawnHashEntry{});
    // Zero bytes everywhere, but the shelter caches start empty: a pawnless position
    // (pawn key 0) matches a fresh entry and must not read a shelter cached for a1.
    for (PawnHashEntry& e : entries) ClearShelterCache(e);
    // Probe selects a slot with this mask, so every slot is reachable only when count is a power
    // of two.
    mask = uint64_t(count - 1);
}

PawnHashEntry& PawnTable::Probe(const Position& p) {
    // Each key has one slot, so a later Probe may overwrite an entry whose reference is still
    // held.
    PawnHashEntry& e = entries[p.pawnKey & mask];
    if (e.key == p.pawnKey) return e;

    int mg = 0, eg = 0;
    // EvaluatePawnsOf ORs into these fields, so the previous occupant's bits must go first.
    e.passed = 0;
    e.span[White] = e.span[Black] = 0;
    EvaluatePawnsOf<White>(p, e, mg, eg);
    EvaluatePawnsOf<Black>(p, e, mg, eg);
    e.key = p.pawnKey;
    e.mg = int16_t(mg);
    e.eg = int16_t(eg);
    // Once the key is replaced, KingShelter would otherwise accept a shelter computed for the old
    // pawns.
    ClearShelterCache(e);
    return e;
}

int KingShelter(const Position& p, PawnHashEntry& entry, int colour) {
    Square king = p.kingSquare[colour];
    // The result depends on castling rights as well as the king's square, so both must match for a
    // cache hit.
    int bits = p.castling & CastlingOf[colour];
    bool keyMatches = entry.key == p.pawnKey;
    if (keyMatches && entry.kingSquare[colour] == king && entry.castlingBits[colour] == bits)
        return entry.shelter[colour];

    int v = ShelterAt(p, colour, king), best = v;
    if (p.castling & KingSideCastling[colour])
        best = std::min(best, ShelterAt(p, colour, colour == White ? G1 : G8));
    if (p.castling & QueenSideCastling[colour])
        best = std::min(best, ShelterAt(p, colour, colour == White ? C1 : C8));
    // Averages the danger here with the best reachable by castling: 100 here and 20 on G1 give 60.
    // Without rights, best equals v.
    int result = (v + best) / 2;
    // An entry holding other pawns must not store this result, or its own position would read it
    // later.
    if (keyMatches) {
        entry.shelter[colour] = uint8_t(result);
        entry.kingSquare[colour] = int8_t(king);
        entry.castlingBits[colour] = uint8_t(bits);
    }
    return result;
}

void EvaluatePassedPawns(const Position& p, int& mg, int& eg, Bitboard passed,
                         Bitboard whiteAttacks, Bitboard blackAttacks) {
    Bitboard b = passed & p.byColour[White];
    while (b) ScorePassedPawn<White>(p, PopLowestBit(b), whiteAttacks, blackAttacks, mg, eg);
    // Black's terms are gathered from its own view, then subtracted to keep mg and eg in White's
    // view.
    int blackMg = 0, blackEg = 0;
    b = passed & p.byColour[Black];
    while (b)
        ScorePassedPawn<Black>(p, PopLowestBit(b), blackAttacks, whiteAttacks, blackMg, blackEg);
    mg -= blackMg;
    eg -= blackEg;
}
