// Special endgames: evaluator values for either side to move and either colour, and the
// scaling functions on mirrored positions.

#include <gtest/gtest.h>

#include "eval/EvalTestSupport.h"
#include "eval/Endgames.h"
#include "eval/Evaluate.h"
#include "eval/Material.h"

namespace {

using evaltest::FlipFen;
using evaltest::Set;

struct EvaluatorCase {
    const char* fen;  // White to move
    int code;
    int value;        // for White to move
    int blackValue;   // the same placement with Black to move
};

const EvaluatorCase EvaluatorCases[] = {
    // Rook: lone king on e8 (edge 70), kings 7 apart (5).
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1, 75, -75},
    // Bishop pair: imbalance 83 + 10, plus the same 75.
    {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 1, 93 + 75, -(93 + 75)},
    {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 2, 0, -0},
    // Dark bishop, lone king in the dark corner h8: 256 x 64 + 256 x 2 + 64 x 2.
    {"7k/8/8/8/8/8/8/1NB1K3 w - - 0 1", 3, 17024, -17024},
    // Light bishop: h8 is 7 away from both light corners.
    {"7k/8/8/8/8/8/8/1N1BK3 w - - 0 1", 3, 256 + 512 + 128, -(256 + 512 + 128)},
    // Queen against rook: edge e8 70 + 5; king in the corner with the kings close: 100 + 50.
    {"3rk3/8/8/8/8/8/8/3QK3 w - - 0 1", 4, 75, -75},
    {"7k/6r1/5K2/8/8/8/8/3Q4 w - - 0 1", 4, 150, -150},
    // Rook against pawn: rook king in front of the pawn.
    {"7k/8/8/8/8/p7/8/K5R1 w - - 0 1", 10, 715 - 2, -(715 - 2)},
    // Lone king and rook both far from the pawn.
    {"k7/8/8/8/8/3p4/8/1R5K w - - 0 1", 10, 715 - 4, -(715 - 4)},
    // General case: 80 - 4 x (d(e5,d1) - d(c3,d1) - d(d2,d1)).
    // With Black to move the pawn's king is a step closer: 32 - 4 x 3 for White.
    {"8/8/8/4K3/8/2k5/3p4/R7 w - - 0 1", 10, 80 - 4 * (4 - 2 - 1), -(32 - 4 * 3)},
    // Queen against a c-pawn on the seventh with its king beside it: only the kings' distance.
    {"7Q/8/8/8/6K1/8/2pk4/8 w - - 0 1", 11, 40, -40},
    {"7Q/8/8/8/6K1/8/3pk3/8 w - - 0 1", 11, 50 + 1187, -(50 + 1187)},
};

TEST(Endgames, EvaluatorsForEitherSideAndColour) {
    Position pos;
    EvalCaches caches;
    for (const EvaluatorCase& c : EvaluatorCases) {
        std::string fen = c.fen;
        Set(pos, fen);
        EXPECT_EQ(caches.material.Probe(pos).evalCode, c.code) << fen;
        EXPECT_EQ(Evaluate(pos, caches), c.value) << fen;
        fen.replace(fen.find(" w "), 3, " b ");
        Set(pos, fen);
        EXPECT_EQ(Evaluate(pos, caches), c.blackValue) << fen;
        // Colours exchanged, Black to move: the same value for the mover.
        Set(pos, FlipFen(c.fen));
        EXPECT_EQ(Evaluate(pos, caches), c.value) << FlipFen(c.fen);
    }
}

TEST(Endgames, ValuesGrowTowardsTheWin) {
    Position pos;
    EvalCaches caches;
    auto value = [&](const char* fen) {
        Set(pos, fen);
        return Evaluate(pos, caches);
    };
    // Bishop and knight: nearer the corner of the bishop's colour is better.
    EXPECT_GT(value("8/8/8/8/8/8/6k1/1NB1K3 w - - 0 1"), value("8/8/8/3k4/8/8/8/1NB1K3 w - - 0 1"));
    // Queen against rook: edge and approach.
    EXPECT_GT(value("4k3/3r4/4K3/8/8/8/8/3Q4 w - - 0 1"), value("8/8/3r4/4k3/8/8/8/3QK3 w - - 0 1"));
    // Rook against bishop, lone-king endings never include the material.
    int krk = value("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_GE(krk, 25);
    EXPECT_LE(krk, 150);
}

struct ScaleCase {
    const char* fen;
    int code;
    int white, black;  // factors after scaling from 64/64
};

const ScaleCase ScaleCases[] = {
    // Rook pawns with the defending king in the corner; a far king changes nothing.
    {"k7/8/8/8/P7/P7/8/K7 w - - 0 1", 5, 0, 64},
    {"7k/8/8/8/P7/P7/8/K7 w - - 0 1", 5, 64, 64},
    // Wrong bishop for the a-pawns (c1 dark, a8 light); the right one (d1) wins.
    {"k7/8/8/8/8/P7/P7/2B1K3 w - - 0 1", 7, 0, 64},
    {"k7/8/8/8/8/P7/P7/3BK3 w - - 0 1", 7, 64, 64},
    // Knight's king in front of the pawn on rank 6, or on the bishop's other colour.
    {"8/8/4k3/8/4P3/8/8/2B1K1n1 w - - 0 1", 7, 0, 64},
    {"8/4k3/8/8/4P3/8/8/2B1K1n1 w - - 0 1", 7, 64, 64},
    {"8/4k3/8/8/4P3/8/8/3BK1n1 w - - 0 1", 7, 0, 64},
    // Queen against rook defended by a pawn next to its king.
    {"8/3pk3/4r3/8/8/8/8/Q3K3 w - - 0 1", 12, 0, 64},
    // Rook and a-pawn against a dark bishop: pawn on a5, king in the corner 24, with the
    // attacking king on a6 48; pawn on a6 with the bishop covering a7: 12.
    {"k4b2/8/8/P7/8/8/8/1R2K3 w - - 0 1", 13, 24, 64},
    {"k4b2/8/K7/P7/8/8/8/1R6 w - - 0 1", 13, 48, 64},
    {"kb6/8/P7/8/8/8/8/1R2K3 w - - 0 1", 13, 12, 64},
    // Two pawns against one with the king in front: neither passed, lead on rank 4.
    {"r7/8/6k1/6p1/5PP1/8/8/R5K1 w - - 0 1", 15, 24, 64},
    {"r7/8/6k1/6p1/1P4P1/8/8/R5K1 w - - 0 1", 15, 64, 64},
};

TEST(Endgames, ScalingFunctionsAndTheirMirrors) {
    Position pos;
    EvalCaches caches;
    for (const ScaleCase& c : ScaleCases) {
        Set(pos, c.fen);
        int code = caches.material.Probe(pos).scaleCode;
        EXPECT_EQ(code, c.code) << c.fen;
        int white = 64, black = 64;
        ScaleSpecialEndgame(pos, code, white, black);
        EXPECT_EQ(white, c.white) << c.fen;
        EXPECT_EQ(black, c.black) << c.fen;
        // The mirrored position uses the mirrored code (7/8, 13/14, 15/16) with the same
        // factor for the other colour.
        std::string flipped = FlipFen(c.fen);
        Set(pos, flipped);
        int mirrored = caches.material.Probe(pos).scaleCode;
        if (c.code == 5 || c.code == 12) EXPECT_EQ(mirrored, c.code) << flipped;
        else EXPECT_EQ(mirrored, c.code + 1) << flipped;
        white = black = 64;
        ScaleSpecialEndgame(pos, mirrored, white, black);
        EXPECT_EQ(white, c.black) << flipped;
        EXPECT_EQ(black, c.white) << flipped;
    }
}

TEST(Endgames, ScaledEndgameReachesTheBlend) {
    Position pos;
    EvalCaches caches;
    // Rook pawns against the king in the corner: the endgame part vanishes, phase 0.
    Set(pos, "k7/8/8/8/P7/P7/8/K7 w - - 0 1");
    EvalTrace t{};
    EXPECT_EQ(EvaluateWithTrace(pos, caches, t), 12);
    EXPECT_EQ(t.scaleFactor, 0);
    EXPECT_GT(t.eg, 0);
}

}  // namespace
