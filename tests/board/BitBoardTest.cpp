// Attack tables, lines, masks and distances.

#include <gtest/gtest.h>

#include <random>

#include "board/Bitboards.h"

namespace {

// Checks the engine's bitboard tables against answers worked out separately: a step-by-step slider
// walk for random occupancies, and hand-written square sets, masks and numbers for the rest.
// Squares builds such a set from square names, and WalkAttacks supplies the slider reference.
// Squares run from a1 = 0 to h8 = 63, with file s % 8 and rank s / 8. The tests share no state and
// do no set-up, so the tables must be filled before a test body runs.
Bitboard Squares(std::initializer_list<Square> squares) {
    Bitboard b = 0;
    for (Square s : squares) b |= SquareBB(s);
    return b;
}

// Reference slider walk, independent of the engine's own start-up code.
Bitboard WalkAttacks(Square s, Bitboard occ, bool rook) {
    static const int rookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    static const int bishopSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    Bitboard result = 0;
    for (const auto& step : rook ? rookSteps : bishopSteps) {
        // File and rank are bounded separately, so a ray stops at the board edge instead of
        // wrapping: from h1 (7) a step to the right would otherwise reach square 8, which is a2.
        for (int f = s % 8 + step[0], r = s / 8 + step[1]; f >= 0 && f < 8 && r >= 0 && r < 8;
             f += step[0], r += step[1]) {
            result |= SquareBB(r * 8 + f);
            // The blocker is added before the ray ends, so the first occupied square counts as
            // attacked whatever stands on it.
            if (occ & SquareBB(r * 8 + f)) break;
        }
    }
    return result;
}

TEST(BitBoard, MagicLookupsMatchASlowWalkForRandomOccupancies) {
    std::mt19937_64 rng(12345);
    for (Square s = 0; s < 64; s++)
        for (int i = 0; i < 400; i++) {
            // ANDing two random words sets each bit with chance 1/4, so about 16 squares are
            // occupied.
            Bitboard occ = rng() & rng();
            ASSERT_EQ(RookAttacks(s, occ), WalkAttacks(s, occ, true))
                << "rook on " << SquareName[s];
            ASSERT_EQ(BishopAttacks(s, occ), WalkAttacks(s, occ, false))
                << "bishop on " << SquareName[s];
            ASSERT_EQ(QueenAttacks(s, occ), WalkAttacks(s, occ, true) | WalkAttacks(s, occ, false));
        }
}

TEST(BitBoard, SlidingAttackExamples) {
    EXPECT_EQ(RookAttacks(A1, 0), 0x01010101010101FEULL);
    EXPECT_EQ(RookAttacks(A1, Squares({A2, B1})), Squares({A2, B1}));
    EXPECT_EQ(PopCount(BishopAttacks(D4, 0)), 13);
    Bitboard blocked = BishopAttacks(D4, SquareBB(F6));
    EXPECT_TRUE(blocked & SquareBB(F6));
    EXPECT_FALSE(blocked & (SquareBB(G7) | SquareBB(H8)));
    EXPECT_EQ(RookAttacks(E4, ~0ULL), Squares({E3, E5, D4, F4}));
    // Squares outside the rook's mask never change the result.
    Bitboard edges = Squares({E1, E8, A4, H4});
    EXPECT_EQ(RookAttacks(E4, edges), RookAttacks(E4, 0));
    EXPECT_EQ(RookAttacks(E4, ~0ULL & ~edges), RookAttacks(E4, ~0ULL));
}

TEST(BitBoard, BetweenAndLine) {
    EXPECT_EQ(Between[A1][H8], Squares({B2, C3, D4, E5, F6, G7}));
    EXPECT_EQ(Between[H8][A1], Between[A1][H8]);
    EXPECT_EQ(Between[A1][A8], Squares({A2, A3, A4, A5, A6, A7}));
    EXPECT_EQ(Between[H1][A8], Squares({G2, F3, E4, D5, C6, B7}));
    EXPECT_EQ(Between[C1][F1], Squares({D1, E1}));
    // Neighbours, equal squares and squares on no common line have nothing between them.
    for (auto [a, b] : {std::pair{A1, B2}, {A1, A1}, {A1, B3}, {E4, E5}})
        EXPECT_EQ(Between[a][b], 0ULL) << SquareName[a] << SquareName[b];

    EXPECT_EQ(Line[A1][C3], Squares({A1, B2, C3, D4, E5, F6, G7, H8}));
    EXPECT_EQ(Line[C3][A1], Line[A1][C3]);
    EXPECT_EQ(Line[E2][E7], FileMask[4]);
    EXPECT_EQ(Line[B5][G5], RankMask[4]);
    EXPECT_EQ(Line[A1][B3], 0ULL);
    EXPECT_EQ(Line[D4][D4], 0ULL);
}

TEST(BitBoard, KingPawnAndKnightAttacks) {
    EXPECT_EQ(KnightAttacks[A1], Squares({B3, C2}));
    EXPECT_EQ(KingAttacks[A1], Squares({A2, B1, B2}));
    EXPECT_EQ(PopCount(KingAttacks[E4]), 8);
    EXPECT_EQ(PawnAttacks[White][E4], Squares({D5, F5}));
    EXPECT_EQ(PawnAttacks[Black][E4], Squares({D3, F3}));
    EXPECT_EQ(PawnAttacks[White][A2], Squares({B3}));
    EXPECT_EQ(PawnAttacks[Black][H7], Squares({G6}));
}

TEST(BitBoard, ZonesMasksAndDistances) {
    // A negative square must give the empty set; a bare shift by -1 would be undefined.
    EXPECT_EQ(SquareBB(-1), 0ULL);
    // At an edge the 3x3 block moves inwards to keep nine squares: a1 gets the block around b2, h8
    // the one around g7.
    EXPECT_EQ(KingZone[A1], Squares({A1, B1, C1, A2, B2, C2, A3, B3, C3}));
    EXPECT_EQ(KingZone[E4], Squares({D3, E3, F3, D4, E4, F4, D5, E5, F5}));
    EXPECT_EQ(KingZone[H8], Squares({F6, G6, H6, F7, G7, H7, F8, G8, H8}));

    Bitboard whiteE2 = PassedPawnMask[White][E2];
    // Three files times the six ranks ahead, 3 to 8; for the a-pawn below only two files remain,
    // giving 12.
    EXPECT_EQ(PopCount(whiteE2), 18);
    EXPECT_EQ(whiteE2, (FileMask[3] | FileMask[4] | FileMask[5]) & ~(RankMask[0] | RankMask[1]));
    Bitboard blackA7 = PassedPawnMask[Black][A7];
    EXPECT_EQ(PopCount(blackA7), 12);
    EXPECT_EQ(blackA7, (FileMask[0] | FileMask[1]) & ~(RankMask[6] | RankMask[7]));
    EXPECT_EQ(AdjacentFiles[A5], FileMask[1]);
    EXPECT_EQ(AdjacentFiles[E5], FileMask[3] | FileMask[5]);
    EXPECT_EQ(ForwardRanks[White][A8], 0ULL);
    EXPECT_EQ(ForwardRanks[Black][C3], RankMask[0] | RankMask[1]);

    EXPECT_EQ(Distance[A1][H8], 7);
    EXPECT_EQ(FileDistance[A1][H8], 7);
    EXPECT_EQ(Distance[A1][A8], 7);
    EXPECT_EQ(FileDistance[A1][A8], 0);
    EXPECT_EQ(Distance[E4][F6], 2);

    // FileOf and RankOf count from 1, while FileMask and RankMask are indexed from 0.
    EXPECT_EQ(FileOf(H3), 8);
    EXPECT_EQ(RankOf(H3), 3);
}

TEST(BitBoard, ShippedMagicRows) {
    // Another set of working magics would still pass the walk comparison, so these constants are
    // pinned by value.
    EXPECT_EQ(RookMagic[0], 0x0080003020400280ULL);
    EXPECT_EQ(RookMagic[1], 0x0040001140082000ULL);
    EXPECT_EQ(BishopMagic[0], 0x0000900100240007ULL);
    EXPECT_EQ(BishopMagic[1], 0x000C208100430200ULL);
}

}  // namespace
