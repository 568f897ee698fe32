// Pawn structure: classification and scores, spans, the pawn hash, king shelter and the
// passed-pawn terms.

#include <gtest/gtest.h>

#include "eval/EvalTestSupport.h"
#include "eval/Pawns.h"

namespace {

using evaltest::Set;

constexpr Bitboard Squares(std::initializer_list<Square> list) {
    Bitboard b = 0;
    for (Square s : list) b |= SquareBB(s);
    return b;
}

// Squares of one file from one rank to another, inclusive.
constexpr Bitboard FileRun(int file, int fromRank, int toRank) {
    Bitboard b = 0;
    for (int r = fromRank; r <= toRank; r++) b |= SquareBB((r - 1) * 8 + file);
    return b;
}

TEST(Pawns, ConnectedTable) {
    EXPECT_EQ(ConnectedMg[7][1][1][2], 106);
    EXPECT_EQ(ConnectedEg[7][1][1][2], 132);
    EXPECT_EQ(ConnectedMg[5][0][0][0], 12);
    EXPECT_EQ(ConnectedEg[5][0][0][0], 9);
    for (int u = 0; u < 2; u++)
        for (int p = 0; p < 2; p++)
            for (int n = 0; n < 3; n++) EXPECT_EQ(ConnectedEg[2][u][p][n], 0);
}

struct PawnCase {
    const char* fen;
    int mg, eg;
    Bitboard passed;
};

const PawnCase PawnCases[] = {
    // Isolated and unopposed: -15/-20; nothing in front, so passed.
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", -15, -20, Squares({E2})},
    // e4 isolated, opposed, with e2 behind it and no enemy pawn beside: -15/-40; e2 and
    // e6 isolated and opposed: -5/-15 each (they cancel). Nothing is passed.
    {"4k3/8/4p3/8/4P3/8/4P3/4K3 w - - 0 1", -15, -40, 0},
    // e3 supported by d2: connected 16/4 and doubled -15/-40; d2 and e2 a phalanx on rank 2:
    // 6/0 each. The rear e-pawn is not passed.
    {"4k3/8/8/8/8/4P3/3PP3/4K3 w - - 0 1", 13, -36, Squares({D2, E3})},
    // d3 backward (c5 would take it after d4), unopposed: -20/-40; e4 supported: 24/12;
    // Black's c5 isolated: -15/-20 for Black.
    {"4k3/8/8/2p5/4P3/3P4/8/4K3 w - - 0 1", 19, -8, Squares({E4})},
    // The only stopper of each pawn is a pawn it attacks: both passed (isolated, unopposed).
    {"4k3/8/3p4/4P3/8/8/8/4K3 w - - 0 1", 0, 0, Squares({E5, D6})},
    // d5's only stopper is e7, which it would attack after d6, and e5 stands beside it.
    // Phalanx on rank 5: d5 unopposed 36/27, e5 opposed 24/18; e7 isolated, opposed -5/-15.
    {"4k3/4p3/8/3PP3/8/8/8/4K3 w - - 0 1", 65, 60, Squares({D5})},
};

TEST(Pawns, StructureScoresAndPassedPawns) {
    Position pos;
    EvalCaches caches;
    for (const PawnCase& c : PawnCases) {
        Set(pos, c.fen);
        const PawnHashEntry& e = caches.pawns.Probe(pos);
        EXPECT_EQ(e.key, pos.pawnKey) << c.fen;
        EXPECT_EQ(e.passed, c.passed) << c.fen;
        EXPECT_EQ(e.mg, c.mg) << c.fen;
        EXPECT_EQ(e.eg, c.eg) << c.fen;
    }
}

TEST(Pawns, AttackSpans) {
    Position pos;
    EvalCaches caches;
    // A free pawn's span covers the adjacent files ahead.
    Set(pos, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    EXPECT_EQ(caches.pawns.Probe(pos).span[White], FileRun(3, 3, 8) | FileRun(5, 3, 8));
    EXPECT_EQ(caches.pawns.Probe(pos).span[Black], 0u);
    // A backward pawn (d3, and Black's c5) keeps only its current attacks.
    Set(pos, "4k3/8/8/2p5/4P3/3P4/8/4K3 w - - 0 1");
    EXPECT_EQ(caches.pawns.Probe(pos).span[White],
              Squares({C4, E4}) | FileRun(3, 5, 8) | FileRun(5, 5, 8));
    EXPECT_EQ(caches.pawns.Probe(pos).span[Black], Squares({B4, D4}));
}

TEST(Pawns, PawnlessPositionsUseTheZeroKeyEntry) {
    Position pos;
    EvalCaches caches;
    Set(pos, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    ASSERT_EQ(pos.pawnKey, 0u);
    PawnHashEntry& e = caches.pawns.Probe(pos);
    EXPECT_EQ(e.key, 0u);
    EXPECT_EQ(e.mg, 0);
    EXPECT_EQ(e.passed, 0u);
    EXPECT_EQ(e.span[White] | e.span[Black], 0u);
    // A hit returns the entry as stored, without computing anything.
    e.mg = 55;
    EXPECT_EQ(caches.pawns.Probe(pos).mg, 55);
}

TEST(Pawns, FreshTableHasNoShelterCached) {
    // A zero-filled entry matches pawn key 0; it must not pass for a cached shelter of a
    // king on a1 without castling rights (files a-c, no pawns: 32 + 48 + 32 + 3 x 4).
    EvalCaches caches;
    Position pos;
    Set(pos, "4k3/8/8/8/8/8/8/K6R w - - 0 1");
    PawnHashEntry& e = caches.pawns.Probe(pos);
    EXPECT_EQ(KingShelter(pos, e, White), 124);
    EXPECT_EQ(e.kingSquare[White], A1);
    EXPECT_EQ(e.shelter[White], 124);
}

struct ShelterCase {
    const char* fen;
    int white;
};

const ShelterCase ShelterCases[] = {
    // Own f2/g2, none on h (32), h2 enemy pawn on the edge (-128), f/g free (4 + 4): -88 -> 0.
    {"4k3/8/8/8/8/8/5PPp/7K w - - 0 1", 0},
    // No own pawns on a-c (112), enemy a4 (16), b3 and c3 (64 each): 256 -> 224.
    {"4k3/8/8/8/p7/1pp5/8/1K6 w - - 0 1", 224},
    // e1: d and e files bare (32 + 32), f2 (0), no enemies (12) = 76; g1: 0 + 0 + 4 + 12 = 16.
    {"4k3/8/8/8/8/8/5PPP/4K2R w K - 0 1", (76 + 16) / 2},
    {"4k3/8/8/8/8/8/5PPP/4K2R w - - 0 1", 76},
    // No rights left: the h1 value averaged with itself.
    {"4k3/8/8/8/8/8/5PPP/7K w - - 0 1", 16},
    // g3 stands in front of g2: blocked (32) instead of free (64).
    {"4k3/8/8/8/8/6p1/5PPP/6K1 w - - 0 1", 4 + 4 + 32 + 4},
};

TEST(Pawns, KingShelter) {
    Position pos;
    EvalCaches caches;
    for (const ShelterCase& c : ShelterCases) {
        Set(pos, c.fen);
        PawnHashEntry& e = caches.pawns.Probe(pos);
        EXPECT_EQ(KingShelter(pos, e, White), c.white) << c.fen;
        // Cached for this king square and these rights.
        EXPECT_EQ(e.shelter[White], c.white) << c.fen;
        EXPECT_EQ(e.kingSquare[White], pos.kingSquare[White]) << c.fen;
        EXPECT_EQ(e.castlingBits[White], pos.castling & 3) << c.fen;
        EXPECT_EQ(KingShelter(pos, e, White), c.white) << c.fen;
    }
    // Colour-mirrored positions give Black the same values.
    for (const ShelterCase& c : ShelterCases) {
        Set(pos, evaltest::FlipFen(c.fen));
        EXPECT_EQ(KingShelter(pos, caches.pawns.Probe(pos), Black), c.white) << c.fen;
    }
}

struct PassedCase {
    const char* fen;
    Square pawn;
    int mg, eg;
};

const PassedCase PassedCases[] = {
    // Rank 7, nothing in its way: 276/260, kings e8-a8 4 x 40, e8-e1 5 x 16, free 35 x 12.
    {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", E7, 276 + 420, 260 + 160 - 80 + 420},
    // Rank 6: also the second square e8 (5 x 6) and free 35 x 8.
    {"k7/8/4P3/8/8/8/8/4K3 w - - 0 1", E6, 168 + 280, 177 + 128 - 60 - 30 + 280},
    // Rank 3: base values only.
    {"k7/8/8/8/8/4P3/8/4K3 w - - 0 1", E3, 17, 33},
    // Blocked by a piece: no free-advance term.
    {"k3n3/4P3/8/8/8/8/8/4K3 w - - 0 1", E7, 276, 260 + 160 - 80},
    // Own rook behind: +5 on the free advance; king g1 at distance 5.
    {"k7/4P3/8/8/8/8/8/4R1K1 w - - 0 1", E7, 276 + 480, 260 + 160 - 80 + 480},
    // Enemy rook behind: the whole path counts as unsafe.
    {"k7/4P3/8/8/8/8/8/4r1K1 w - - 0 1", E7, 276, 260 + 160 - 80},
    // Black's pawn, mirrored: the same values subtracted.
    {"4k3/8/8/8/8/8/4p3/K7 w - - 0 1", E2, -(276 + 420), -(260 + 160 - 80 + 420)},
};

TEST(Pawns, PassedPawnTerms) {
    Position pos;
    for (const PassedCase& c : PassedCases) {
        Set(pos, c.fen);
        // Attack maps of the kings only (the rooks' maps do not matter here).
        Bitboard white = KingAttacks[pos.kingSquare[White]];
        Bitboard black = KingAttacks[pos.kingSquare[Black]];
        int mg = 0, eg = 0;
        EvaluatePassedPawns(pos, mg, eg, SquareBB(c.pawn), white, black);
        EXPECT_EQ(mg, c.mg) << c.fen;
        EXPECT_EQ(eg, c.eg) << c.fen;
    }
}

}  // namespace
