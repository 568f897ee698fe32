// Static evaluation: mobility tables, hand-checked scores, the edge cases of the blend and
// the scale factor, and colour symmetry.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "eval/Endgames.h"
#include "eval/EvalTestSupport.h"
#include "eval/Evaluate.h"
#include "eval/Material.h"
#include "eval/Pawns.h"
#include "moves/MoveGen.h"

namespace {

using evaltest::Set;

TEST(Mobility, TablesFollowTheCurve) {
    struct Table {
        int kind;
        std::vector<int> mg, eg;
    };
    const Table tables[] = {
        {Knight, {-40, -30, -24, -14, -5, 5, 11, 18, 24}, {-30, -22, -18, -10, -2, 5, 10, 15, 20}},
        {Bishop,
         {-20, -11, -5, 0, 6, 11, 17, 22, 25, 28, 31, 34, 37, 40},
         {-30, -20, -12, -6, 0, 6, 13, 19, 22, 26, 30, 33, 36, 40}},
        {Rook,
         {-25, -17, -11, -7, -3, 1, 5, 9, 14, 16, 19, 22, 24, 27, 30},
         {-30, -15, -5, 2, 10, 18, 25, 32, 40, 45, 50, 55, 60, 65, 70}},
        {Queen,
         {-40, -24, -12, -8, -4, 0,  4,  8,  12, 16, 20, 25, 29, 33,
          37,  40,  42,  45, 47, 50, 52, 55, 57, 60, 62, 65, 67, 70},
         {-25, -2, 14, 20, 25, 31,  37,  43,  49,  54,  60,  66,  72,  78,
          84,  87, 91, 94, 98, 101, 105, 109, 112, 116, 119, 123, 126, 130}},
    };
    for (const Table& t : tables)
        for (size_t i = 0; i < t.mg.size(); i++) {
            EXPECT_EQ(MobilityMg[t.kind][i], t.mg[i]) << "kind " << t.kind << " index " << i;
            EXPECT_EQ(MobilityEg[t.kind][i], t.eg[i]) << "kind " << t.kind << " index " << i;
        }
}

// Scores worked out by hand from the evaluation rules and the piece-square grids (not by
// running the program). Each line names the terms that are not zero.
struct HandCase {
    const char* fen;  // White to move; the same placement is also scored with Black to move
    int mg, eg;       // totals before scaling
    int scaleFactor, phase;
    int whiteToMove, blackToMove;
};

const HandCase HandCases[] = {
    // Pawns only (scaling code 5, phase 0). a2/b2: phalanx 6/0 each, passed on rank 2 10/28
    // each; pst mg 129+122+205-193 = 263, eg 196+200 = 396; shelters 108 each cancel.
    // eg 396 + 56 = 452, strong White with 2 pawns: sf 36 + 14 = 50 -> 353.
    {"4k3/8/8/8/8/8/PP6/4K3 w - - 0 1", 295, 452, 50, 0, 365, -341},
    // Lone knight: material scale 0 for both (phase 1). Nd4: mobility 8 (24/20), king
    // protector distance 3 (-75/-30); pst mg 837+205-193 = 849, eg 882. v = 798/32 = 24.
    {"4k3/8/8/8/3N4/8/8/4K3 w - - 0 1", 798, 872, 0, 1, 36, -12},
    // Rook on the open d-file (phase 3): mobility 10 of 11 attacked squares (e1 is the own
    // king) 19/50, open file 30/40; isolated unopposed passed pawns cancel; pst 1279/1362.
    // sf 36 + 7 = 43: eg 1452 -> 975; (1328 x 3 + 975 x 29) / 32 = 1008.
    {"4k3/p7/8/8/8/8/7P/3RK3 w - - 0 1", 1328, 1452, 43, 3, 1020, -996},
    // Knight pinned on e2 by the rook e8: mobility index 0 (-40/-30), protector -25/-10. Rook:
    // mobility 11 (22/55), open file 30/40, threat on the knight 15/15. Shelters 108 (e1) and
    // 124 (g8). pst -643/-478. Black stronger, material scale 4: eg -628 -> -39; phase 4.
    {"4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", -759, -628, 4, 4, -117, 141},
    // Queen h5 against the castled king: mobility 15 (40/87); one attacker of weight 32, two
    // adjacent attacks, two weak ring squares: danger 32 + 360 + 300 = 692 -> 47/13. Pawn
    // chains and shelters (4 each) cancel. pst 2541/2653. sf 36 + 21 = 57, phase 6.
    {"6k1/5ppp/8/7Q/8/8/5PPP/6K1 w - - 0 1", 2628, 2753, 57, 6, 2496, -2472},
    // Knight outpost e5 (30/15, mobility 7: 18/15, protector -100/-40); bishop c2 (mobility 8:
    // 25/22, one own pawn on its colour -10/-5, protector -100/-40); rook d8 (mobility 9:
    // 16/45, half-open file 20/5). Danger: 2 x 164 + bishop check 600 + 360 + 300 - 800 = 788
    // -> 62/15. Passed d4 15/37, a6 17/33. Threats: White 15/10 (bishop on h7), Black 40/25
    // (rook on the hanging d4). pst 429/426, phase 5, sf 57.
    {"3r2k1/6pp/p7/4N3/3P4/8/2B3PP/6K1 w - - 0 1", 291, 347, 57, 5, 318, -294},
};

TEST(Evaluate, HandCheckedPositions) {
    Position pos;
    EvalCaches caches;
    for (const HandCase& c : HandCases) {
        Set(pos, c.fen);
        EvalTrace t{};
        EXPECT_EQ(EvaluateWithTrace(pos, caches, t), c.whiteToMove) << c.fen;
        EXPECT_EQ(t.mg, c.mg) << c.fen;
        EXPECT_EQ(t.eg, c.eg) << c.fen;
        EXPECT_EQ(t.scaleFactor, c.scaleFactor) << c.fen;
        EXPECT_EQ(t.phase, c.phase) << c.fen;
        std::string black = c.fen;
        black.replace(black.find(" w "), 3, " b ");
        Set(pos, black);
        EXPECT_EQ(Evaluate(pos, caches), c.blackToMove) << black;
    }
}

// White's piece and threat terms of small positions, worked out by hand.
struct TermCase {
    const char* fen;
    int piecesMg, piecesEg;
    int threatsMg, threatsEg;
};

const TermCase TermCases[] = {
    // Rook h1 shut in by the king and h2 (mobility 0), no castling right: trapped -50; its
    // file reaches the king ring +15. (Black's pawn a7 keeps the bare-king evaluator away.)
    {"6k1/p7/8/8/8/8/5PPP/6KR w - - 0 1", -35, 0, 0, 0},
    // King e1 with the king-side right: not trapped. Without it: trapped.
    {"6k1/p7/8/8/8/8/5PPP/4K2R w K - 0 1", 15, 0, 0, 0},
    {"6k1/p7/8/8/8/8/5PPP/4K2R w - - 0 1", -35, 0, 0, 0},
    // Bishop b2 on the long diagonal (d4, e5) +25, attacks the ring; protector 3: -75/-30.
    {"6k1/8/8/8/8/8/1B6/4K3 w - - 0 1", -50, -30, 0, 0},
    // Blocked by the knight e5 it reaches the ring only through pawns-only lines: +20 more;
    // the undefended knight: minor threat 20/15 and hanging 30/15.
    {"6k1/8/8/4n3/8/8/1B6/4K3 w - - 0 1", -30, -30, 50, 30},
    // Knight c4 reaches the empty outpost e5: +30/+10; protector 3.
    {"4k3/8/8/8/2NP4/8/8/4K3 w - - 0 1", -45, -20, 0, 0},
    // Knight on the outpost e5 +30/+15 with a pawn in front +20; protector 4.
    {"4k3/8/4p3/4N3/3P4/8/8/4K3 w - - 0 1", -50, -25, 0, 0},
    // Rook d1: queen on its file +10/+15, file meets the ring +15; own pawn on the file but
    // the king on e1 does not trap a rook on the queen side.
    {"3qk3/8/8/8/8/8/3P4/3RK3 w - - 0 1", 25, 15, 0, 0},
    // Bishop a1 blocked by the rook c3: ring through pawns-only lines +20, long diagonal
    // +25, protector 4. Threat on the rook 30/25, which hangs 30/15.
    {"4k3/8/8/8/8/2r5/8/B3K3 w - - 0 1", -55, -40, 60, 40},
    // The king attacks an undefended knight: 10/25 and hanging 30/15.
    {"4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", 0, 0, 40, 40},
    // Pawn d4 (safe) attacks the knight e5: 75/40, and the knight hangs: 30/15.
    {"4k3/8/8/4n3/3P4/8/8/4K3 w - - 0 1", 0, 0, 105, 55},
    // Bishop c1 with two own pawns on its colour, both blocked in the centre, c1 not guarded
    // by a pawn: -10 x 2 x 3 / -5 x 2 x 3; protector 2.
    {"4k3/8/8/3p4/3Pp3/4P3/8/2B1K3 w - - 0 1", -110, -50, 0, 0},
};

TEST(Evaluate, PieceAndThreatTerms) {
    Position pos;
    EvalCaches caches;
    for (const TermCase& c : TermCases) {
        Set(pos, c.fen);
        EvalTrace t{};
        EvaluateWithTrace(pos, caches, t);
        EXPECT_EQ(t.pieces[White][0], c.piecesMg) << c.fen;
        EXPECT_EQ(t.pieces[White][1], c.piecesEg) << c.fen;
        EXPECT_EQ(t.threats[White][0], c.threatsMg) << c.fen;
        EXPECT_EQ(t.threats[White][1], c.threatsEg) << c.fen;
    }
}

TEST(Evaluate, KingDangerFromThreshold) {
    EXPECT_EQ(KingDangerBonus(100).mg, 0);
    EXPECT_EQ(KingDangerBonus(100).eg, 0);
    EXPECT_EQ(KingDangerBonus(101).mg, 1);
    EXPECT_EQ(KingDangerBonus(101).eg, 2);
    EXPECT_EQ(KingDangerBonus(-500).mg, 0);
    EXPECT_EQ(KingDangerBonus(692).mg, 47);
    EXPECT_EQ(KingDangerBonus(692).eg, 13);

    // The queen attack of the hand-checked position reaches a danger of 692.
    Position pos;
    EvalCaches caches;
    Set(pos, "6k1/5ppp/8/7Q/8/8/5PPP/6K1 w - - 0 1");
    EvalTrace t{};
    EvaluateWithTrace(pos, caches, t);
    EXPECT_EQ(t.kingDanger[White], 692);
    EXPECT_EQ(t.kingSafety[White][0], 4 + 47);
    EXPECT_EQ(t.kingSafety[White][1], 13);
    // Without a queen one attacker is not enough to count.
    Set(pos, "6k1/5ppp/8/7B/8/8/5PPP/6K1 w - - 0 1");
    EvaluateWithTrace(pos, caches, t);
    EXPECT_EQ(t.kingDanger[White], 0);
}

TEST(Evaluate, PinnedKnightHasNoMobility) {
    Position pos;
    EvalCaches caches;
    EvalTrace t{};
    Set(pos, "4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1");
    EvaluateWithTrace(pos, caches, t);
    EXPECT_EQ(t.mobility[White][0], MobilityMg[Knight][0]);
    EXPECT_EQ(t.mobility[White][1], MobilityEg[Knight][0]);
    // Unpinned (rook on d8) it reaches c1, g1, c3, g3, d4 and f4; d4 is attacked by the rook
    // but still counts.
    Set(pos, "3r2k1/8/8/8/8/8/4N3/4K3 w - - 0 1");
    EvaluateWithTrace(pos, caches, t);
    EXPECT_EQ(t.mobility[White][0], MobilityMg[Knight][6]);
}

TEST(Evaluate, KingRingAtTheEdge) {
    Position pos;
    EvalCaches caches;
    constexpr Bitboard A1ToC3 = 0x070707ULL;
    EvalTrace t{};
    Set(pos, "7k/8/8/8/8/8/8/K7 w - - 0 1");
    EvaluateWithTrace(pos, caches, t);
    EXPECT_EQ(t.kingRing[White], A1ToC3);
    EXPECT_EQ(t.kingRing[Black], 0xE0E0E0ULL << 40);  // h8: f6-h8
    // Pawns a2 and c2 attack b3 twice: it leaves the ring.
    Set(pos, "7k/8/8/8/8/8/P1P5/K7 w - - 0 1");
    EvaluateWithTrace(pos, caches, t);
    EXPECT_EQ(t.kingRing[White], A1ToC3 & ~SquareBB(B3));
}

TEST(Evaluate, TempoCountsForTheSideToMove) {
    Position pos;
    EvalCaches caches;
    for (const HandCase& c : HandCases) {
        std::string fen = c.fen;
        Set(pos, fen);
        int white = Evaluate(pos, caches);
        fen.replace(fen.find(" w "), 3, " b ");
        Set(pos, fen);
        int black = Evaluate(pos, caches);
        EXPECT_EQ(white + black, 2 * 12) << c.fen;
    }
    for (const std::string& fen : evaltest::EpdFens("ecm.epd")) {
        Set(pos, fen);
        int v = Evaluate(pos, caches);
        std::string other = fen;
        size_t side =
            other.find(" w ") != std::string::npos ? other.find(" w ") : other.find(" b ");
        other[side + 1] = other[side + 1] == 'w' ? 'b' : 'w';
        other = other.substr(0, other.find(' ', side + 3)) + " - 0 1";  // drop the ep square
        if (!pos.SetFen(other).empty()) continue;  // side not to move would be in check
        int w = pos.sideToMove == White ? Evaluate(pos, caches) : v;
        int b = pos.sideToMove == Black ? Evaluate(pos, caches) : v;
        EXPECT_EQ(w + b, 24) << fen;
    }
}

TEST(Evaluate, SpecialEndgameReturnsTheEvaluatorValue) {
    Position pos;
    EvalCaches caches;
    // King and rook against king: no tempo, blend or scaling; the rook's endgame value 1371.
    Set(pos, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EvalTrace t{};
    EXPECT_EQ(EvaluateWithTrace(pos, caches, t), KnownWin + 1371 + 70 + 5);
    EXPECT_EQ(t.evalCode, 1);
    Set(pos, "4k3/8/8/8/8/8/8/R3K3 b - - 0 1");
    EXPECT_EQ(Evaluate(pos, caches), -(KnownWin + 1371 + 75));
}

// Scale factor of the stronger side; positions chosen so both candidates differ.
TEST(Evaluate, ScaleFactorRules) {
    Position pos;
    EvalCaches caches;
    // White one pawn, Black three, no bishops: 36 + 7 x the stronger side's pawns.
    Set(pos, "4k3/ppp5/8/8/8/8/P7/4K3 w - - 0 1");
    EXPECT_EQ(EndgameScaleFactor(pos, 1, 64, 64, 0), 43);
    EXPECT_EQ(EndgameScaleFactor(pos, 0, 64, 64, 0), 57);  // eg = 0 counts as Black stronger
    EXPECT_EQ(EndgameScaleFactor(pos, -1, 64, 64, 0), 57);
    EXPECT_EQ(EndgameScaleFactor(pos, 0, 64, 20, 0), 20);  // a material-table factor is kept
    EXPECT_EQ(EndgameScaleFactor(pos, 1, 12, 64, 0), 12);
    EXPECT_EQ(EndgameScaleFactor(pos, 5, 0, 64, 0), 0);
    // Four or more pawns keep 64; none gives 36.
    Set(pos, "4k3/8/8/8/8/8/PPPP4/4K3 w - - 0 1");
    EXPECT_EQ(EndgameScaleFactor(pos, 1, 64, 64, 0), 64);
    EXPECT_EQ(EndgameScaleFactor(pos, -1, 64, 64, 0), 36);

    // Opposite-coloured bishops alone (c1 dark, c8 light): 18 + 4 x the stronger side's
    // passed pawns (a2 and b2 for White, h7 for Black).
    Set(pos, "2b1k3/7p/8/8/8/8/PP6/2B1K3 w - - 0 1");
    Bitboard passed = caches.pawns.Probe(pos).passed;
    EXPECT_EQ(passed, SquareBB(A2) | SquareBB(B2) | SquareBB(H7));
    EXPECT_EQ(EndgameScaleFactor(pos, 1, 64, 64, passed), 26);
    EXPECT_EQ(EndgameScaleFactor(pos, -1, 64, 64, passed), 22);
    EXPECT_EQ(EndgameScaleFactor(pos, -1, 64, 64, 0), 18);
    // With a knight each: 22 + 3 x all pieces of the stronger side, king included.
    Set(pos, "2b1k1n1/7p/8/8/8/8/PP6/2B1K1N1 w - - 0 1");
    EXPECT_EQ(EndgameScaleFactor(pos, 1, 64, 64, 0), 22 + 3 * 5);
    EXPECT_EQ(EndgameScaleFactor(pos, -1, 64, 64, 0), 22 + 3 * 4);
    // Full armies with opposite bishops (f1 light, f8 dark): 22 + 3 x 15 is capped at 64.
    Set(pos, "rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RN1QKBNR w KQkq - 0 1");
    EXPECT_EQ(EndgameScaleFactor(pos, 1, 64, 64, 0), 64);
    // Bishops of the same colour (d1 and c8 light) are not opposite.
    Set(pos, "2b1k3/7p/8/8/8/8/PP6/3BK3 w - - 0 1");
    EXPECT_EQ(EndgameScaleFactor(pos, 1, 64, 64, 0), 50);
}

// The evaluation treats both colours alike: flipping the board and the colours negates every
// term except the piece-square middlegame rows, which are not exact mirrors.
void ExpectSymmetric(const std::string& fen, EvalCaches& caches) {
    Position pos;
    if (!pos.SetFen(fen).empty()) return;
    EvalTrace a{}, b{};
    int va = EvaluateWithTrace(pos, caches, a);
    const MaterialHashEntry m = caches.material.Probe(pos);
    std::string flipped = evaltest::FlipFen(fen);
    ASSERT_EQ(pos.SetFen(flipped), "") << flipped;
    int vb = EvaluateWithTrace(pos, caches, b);
    if (a.evalCode != 0) {
        EXPECT_EQ(a.evalCode, b.evalCode) << fen;
        EXPECT_EQ(va, vb) << fen;
        return;
    }
    EXPECT_EQ(a.mg - a.pieceSquare[0], -(b.mg - b.pieceSquare[0])) << fen;
    EXPECT_EQ(a.pieceSquare[1], -b.pieceSquare[1]) << fen;
    EXPECT_EQ(a.eg, -b.eg) << fen;
    EXPECT_EQ(a.phase, b.phase) << fen;
    for (int c = White; c <= Black; c++) {
        EXPECT_EQ(a.mobility[c][0], b.mobility[c ^ 1][0]) << fen;
        EXPECT_EQ(a.mobility[c][1], b.mobility[c ^ 1][1]) << fen;
        EXPECT_EQ(a.pieces[c][0], b.pieces[c ^ 1][0]) << fen;
        EXPECT_EQ(a.kingSafety[c][0], b.kingSafety[c ^ 1][0]) << fen;
        EXPECT_EQ(a.threats[c][0], b.threats[c ^ 1][0]) << fen;
        EXPECT_EQ(a.kingDanger[c], b.kingDanger[c ^ 1]) << fen;
    }
    EXPECT_EQ(a.passedPawns[0], -b.passedPawns[0]) << fen;
    EXPECT_EQ(a.passedPawns[1], -b.passedPawns[1]) << fen;
    // With both sides on a single bishop and pawns only Black's factor can be lowered, and at
    // eg = 0 Black is taken as the stronger side: those factors need not mirror.
    if (a.eg != 0 && m.scaleCode != 8) {
        EXPECT_EQ(a.scaleFactor, b.scaleFactor) << fen;
    }
}

TEST(Evaluate, ColourFlipSymmetry) {
    EvalCaches caches;
    std::vector<std::string> fens = evaltest::EpdFens("ecm.epd");
    ASSERT_GT(fens.size(), 800u);
    // Sparse random positions reach the special endgames and the scaling functions.
    std::mt19937 rng(7);
    const char pieces[] = "PPPPNBRQpppppnbrq";
    for (int n = 0; n < 3000; n++) {
        char board[64];
        for (char& c : board) c = '.';
        board[rng() % 64] = 'K';
        int placed = 0, wanted = 1 + int(rng() % 5);
        while (placed < wanted + 1) {
            int s = int(rng() % 64);
            if (board[s] != '.') continue;
            board[s] = placed == 0 ? 'k' : pieces[rng() % (sizeof(pieces) - 1)];
            placed++;
        }
        fens.push_back(evaltest::PlacementOf(board) + (rng() % 2 ? " w - - 0 1" : " b - - 0 1"));
    }
    for (const std::string& fen : fens) ExpectSymmetric(fen, caches);
}

// Positions of random games: the evaluation after moves made on the board equals the
// evaluation of the same position set up from its FEN, and mirrors with the colours.
TEST(Evaluate, RandomGamesAreConsistentAndSymmetric) {
    Position pos;
    EvalCaches caches;
    std::mt19937 rng(11);
    std::vector<std::string> fens;
    for (int game = 0; game < 40; game++) {
        Set(pos, StartFen);
        for (int ply = 0; ply < 150; ply++) {
            MoveList list;
            int count = GenerateLegal(pos, 0, list);
            if (count == 0) break;
            Move move = list[rng() % count].move;
            UndoInfo undo;
            pos.MakeMove(move, undo);
            int played = Evaluate(pos, caches);
            std::string fen = pos.Fen();
            fens.push_back(fen);
            Position fresh;
            Set(fresh, fen);
            EXPECT_EQ(Evaluate(fresh, caches), played) << fen;
        }
    }
    for (const std::string& fen : fens) ExpectSymmetric(fen, caches);
}

}  // namespace
