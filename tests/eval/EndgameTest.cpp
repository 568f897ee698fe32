// Special endgames: evaluator values for either side to move and either colour, agreement
// with tablebase verdicts, no loss of score on capturing into a won ending, and the scaling
// functions on mirrored positions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "eval/Endgames.h"
#include "eval/EvalTestSupport.h"
#include "eval/Evaluate.h"
#include "eval/Material.h"
#include "moves/MoveGen.h"
#include "search/TranspositionTable.h"

namespace {

using evaltest::FlipFen;
using evaltest::Set;

struct EvaluatorCase {
    const char* fen;  // White to move
    int code;
    int value;       // for White to move
    int blackValue;  // the same placement with Black to move
};

// Endgame piece-square values of the pieces used below (data/pst.txt, material included):
// rook a1 1371, g1 1367, b1 1367, h1 1371; knight b1 789; bishop c1 878, d1 903, f1 878; queen d1
// 2656, h8 2607; pawns seen from their own side a6 234, d6 234, d7 227, c4 198.
const EvaluatorCase EvaluatorCases[] = {
    // Rook: known win, rook a1, lone king on e8 (edge 70), kings 7 apart (5).
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1, KnownWin + 1371 + 75, -(KnownWin + 1371 + 75)},
    // With a pawn (a2 196) as well.
    {"4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", 1, KnownWin + 1371 + 196 + 75,
     -(KnownWin + 1371 + 196 + 75)},
    // Bishop pair: both bishops, imbalance 83 + 10, plus the same 75.
    {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 1, KnownWin + 2 * 878 + 93 + 75,
     -(KnownWin + 2 * 878 + 93 + 75)},
    // Both bishops on light squares cannot mate.
    {"4k3/8/8/8/8/8/8/3BKB2 w - - 0 1", 1, 0, -0},
    {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 2, 0, -0},
    // Dark bishop, lone king in the dark corner h8: 7 corner steps of 500, 3 edge steps of 200,
    // kings 7 apart (2 x 5).
    {"7k/8/8/8/8/8/8/1NB1K3 w - - 0 1", 3, KnownWin + 789 + 878 + 4110,
     -(KnownWin + 789 + 878 + 4110)},
    // Light bishop: h8 is 7 steps from both light corners, on the edge.
    {"7k/8/8/8/8/8/8/1N1BK3 w - - 0 1", 3, KnownWin + 789 + 903 + 610,
     -(KnownWin + 789 + 903 + 610)},
    // Queen against rook: material 2656 - 1371, bonus 100; edge e8 70 + 5, and a king in the
    // corner with the kings close: 100 + 50.
    {"3rk3/8/8/8/8/8/8/3QK3 w - - 0 1", 4, 1285 + 100 + 75, -(1285 + 100 + 75)},
    {"7k/6r1/5K2/8/8/8/8/3Q4 w - - 0 1", 4, 1285 + 100 + 150, -(1285 + 100 + 150)},
    // Rook against pawn, won: material 1367 - 234, bonus 100, less the king's distance to the
    // pawn. Rook king in front of the pawn.
    {"7k/8/8/8/8/p7/8/K5R1 w - - 0 1", 10, 1133 + 100 - 2, -(1133 + 100 - 2)},
    // Rook king b2 on the queening square c1 in one move, the pawn c5 in four: rook h1 1371,
    // pawn 198.
    {"8/8/8/2p5/3k4/8/1K6/7R w - - 0 1", 10, 1173 + 100 - 3, -(1173 + 100 - 3)},
    // Lone king and rook both far from the pawn.
    {"k7/8/8/8/8/3p4/8/1R5K w - - 0 1", 10, 1133 + 100 - 4, -(1133 + 100 - 4)},
    // General case: 80 - 4 x (d(e5,d1) - d(c3,d1) - d(d2,d1)).
    // With Black to move the pawn's king is a step closer: 32 - 4 x 3 for White.
    {"8/8/8/4K3/8/2k5/3p4/R7 w - - 0 1", 10, 80 - 4 * (4 - 2 - 1), -(32 - 4 * 3)},
    // Queen against a c-pawn on the seventh with its king beside it: only the kings' distance.
    {"7Q/8/8/8/6K1/8/2pk4/8 w - - 0 1", 11, 40, -40},
    // A d-pawn: material 2607 - 227, bonus 100, kings' distance 50.
    {"7Q/8/8/8/6K1/8/3pk3/8 w - - 0 1", 11, 50 + 2380 + 100, -(50 + 2380 + 100)},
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
    // Queen against rook: edge and approach.
    EXPECT_GT(value("4k3/3r4/4K3/8/8/8/8/3Q4 w - - 0 1"),
              value("8/8/3r4/4k3/8/8/8/3QK3 w - - 0 1"));
    // A lone king against a rook: the material and the known win, far from the mate scores.
    int krk = value("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_GT(krk, KnownWin + 1300);
    EXPECT_LT(krk, MaxSpecialValue);
}

// Bishop and knight mate only in a corner of the bishop's colour, and the lone king runs for the
// other corners. With the strong side's king, dark-squared bishop and knight kept on b6, b8 and a8,
// each pair of lone king squares is ordered as the mate needs it, for the strong side: along the
// first rank each step from the wrong corner h1 towards a1 (the way the king is driven), the wrong
// corner over the centre, and the edge over the square inward of it (the king must not get off
// the edge). The same with either side to move, with the board mirrored (a light-squared bishop,
// corners h1 and a8) and with the colours exchanged.
TEST(Endgames, BishopKnightDrivesTheKingAlongTheEdgeToTheBishopsCorner) {
    struct Pair {
        Square better, worse;
    };
    const Pair pairs[] = {
        {G1, H1}, {F1, G1}, {E1, F1}, {D1, E1}, {C1, D1}, {B1, C1}, {A1, B1},  // along the edge
        {H1, E4}, {H1, D5}, {G2, D5},  // a wrong corner and its diagonal over the centre
        {H1, G2}, {F1, F2}, {C1, C3},  // the edge over the squares inward
    };
    auto mirrorFiles = [](std::string fen) {
        const size_t end = fen.find(' ');
        for (size_t rank = 0; rank < end;) {
            const size_t next = std::min(fen.find('/', rank), end);
            std::reverse(fen.begin() + long(rank), fen.begin() + long(next));
            rank = next + 1;
        }
        return fen;
    };
    Position pos;
    EvalCaches caches;
    // The value for the strong side with the lone king on lone and side to move, after transform
    // of the FEN; sign -1 where the lone king is then to move.
    auto value = [&](Square lone, const char* side, auto transform, int sign) {
        char board[64];
        for (char& c : board) c = '.';
        board[B6] = 'K', board[B8] = 'B', board[A8] = 'N', board[lone] = 'k';
        const std::string fen = transform(evaltest::PlacementOf(board) + " " + side + " - - 0 1");
        Set(pos, fen);
        EXPECT_EQ(caches.material.Probe(pos).evalCode, EndgameCode::BishopKnight) << fen;
        return sign * Evaluate(pos, caches);
    };
    auto same = [](std::string fen) { return fen; };
    auto flip = [](std::string fen) { return FlipFen(fen); };
    auto both = [&](std::string fen) { return FlipFen(mirrorFiles(fen)); };
    for (const Pair& p : pairs) {
        const std::string names =
            std::string(SquareName[p.better]) + " over " + SquareName[p.worse];
        // White holds the pieces; after FlipFen Black does, and the side to move is turned.
        EXPECT_GT(value(p.better, "w", same, 1), value(p.worse, "w", same, 1)) << names;
        EXPECT_GT(value(p.better, "b", same, -1), value(p.worse, "b", same, -1)) << names;
        EXPECT_GT(value(p.better, "w", mirrorFiles, 1), value(p.worse, "w", mirrorFiles, 1))
            << names << ", mirrored";
        EXPECT_GT(value(p.better, "w", flip, 1), value(p.worse, "w", flip, 1))
            << names << ", colours exchanged";
        EXPECT_GT(value(p.better, "b", both, -1), value(p.worse, "b", both, -1))
            << names << ", mirrored, colours exchanged";
    }
}

TEST(Endgames, ValuesStayBelowTheMateScores) {
    static_assert(MaxSpecialValue < MateThreshold - 10000);
    // Eight queens against a bare king would pass 30000 without the ceiling.
    Position pos;
    EvalCaches caches;
    Set(pos, "k7/8/8/8/8/8/QQQQQQQQ/4K3 b - - 0 1");
    EXPECT_EQ(Evaluate(pos, caches), -MaxSpecialValue);
}

// A static value clearly won, or clearly not decided.
constexpr int WinMargin = 400;  // two pawns in the endgame
constexpr int DrawMargin = 200;

// Quiet 3-4-piece positions (not in check, no capture or promotion to play) with their
// tablebase verdicts for the side to move, taken with fathom by scripts/gen/pick-endgames.
TEST(Endgames, StaticValuesAgreeWithTablebaseVerdicts) {
    Position pos;
    EvalCaches caches;
    std::ifstream in(std::string(NORVEX_TEST_DATA) + "/endgame-verdicts.epd");
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        // <placement> <side> <castling> <ep> wdl win|draw|loss; id "<material>";
        size_t at = line.find(" wdl ");
        ASSERT_NE(at, std::string::npos) << line;
        std::string verdict = line.substr(at + 5, line.find(';', at) - at - 5);
        Set(pos, line.substr(0, at) + " 0 1");
        int v = Evaluate(pos, caches);
        if (verdict == "win")
            EXPECT_GE(v, WinMargin) << line;
        else if (verdict == "loss")
            EXPECT_LE(v, -WinMargin) << line;
        else
            EXPECT_LE(std::abs(v), DrawMargin) << line;
        count++;
    }
    EXPECT_GE(count, 40);
}

// Random positions with White to move and one unit more than a special ending: every capture
// or promotion that lands in a special ending the evaluator calls won scores at least as much
// as the position before it (no check on either side, where static values mean little).
TEST(Endgames, CapturingIntoAWonEndingNeverLosesScore) {
    struct Material {
        const char* white;
        const char* black;
    };
    const Material before[] = {
        {"R", "P"},  {"R", "N"},  {"RR", "P"}, {"BN", "P"}, {"RP", "P"}, {"Q", "P"},
        {"Q", "R"},  {"R", "PP"}, {"R", "PN"}, {"Q", "PP"}, {"Q", "PB"}, {"Q", "RP"},
        {"Q", "RN"}, {"P", ""},   {"P", "P"},  {"P", "N"},  {"P", "R"},  {"PP", ""},
    };
    Position pos;
    EvalCaches caches;
    std::mt19937 rng(11);
    int checked = 0;
    for (const Material& m : before) {
        int made = 0;
        while (made < 500) {
            char board[64];
            for (char& c : board) c = '.';
            auto place = [&](char piece) {
                for (;;) {
                    int s = int(rng() % 64);
                    bool pawnRank = (piece == 'P' || piece == 'p') && (s < 8 || s >= 56);
                    if (board[s] == '.' && !pawnRank) return void(board[s] = piece);
                }
            };
            place('K');
            place('k');
            for (const char* c = m.white; *c; c++) place(*c);
            for (const char* c = m.black; *c; c++) place(char(std::tolower(*c)));
            // An illegal placement (Black in check, kings side by side) is refused.
            if (!pos.SetFen(evaltest::PlacementOf(board) + " w - - 0 1").empty() || pos.checkers)
                continue;
            made++;
            const int value = Evaluate(pos, caches);
            MoveList list;
            const int n = GenerateLegal(pos, 0, list);
            for (int i = 0; i < n; i++) {
                const Move move = list[i].move;
                if (!IsCapture(move) && PromotionType(move) == 0) continue;
                Position after = pos;
                UndoInfo undo;
                after.MakeMove(move, undo);
                const bool special = caches.material.Probe(after).evalCode != 0 && !after.checkers;
                const int score = special ? -Evaluate(after, caches) : 0;
                if (!special || score < WinMargin) continue;
                checked++;
                EXPECT_GE(score, value)
                    << evaltest::PlacementOf(board) << " w " << MoveToText(move);
            }
        }
    }
    EXPECT_GT(checked, 2000);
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
        if (c.code == 5 || c.code == 12)
            EXPECT_EQ(mirrored, c.code) << flipped;
        else
            EXPECT_EQ(mirrored, c.code + 1) << flipped;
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
