// Move generators, legality, check detection, exchange evaluation and hash-move validation.

#include <gtest/gtest.h>

#include <set>

#include "moves/MoveTestSupport.h"
#include "moves/See.h"

using namespace movetest;

namespace {

constexpr const char* Kiwipete =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

std::vector<Move> Generated(int (*generator)(const Position&, int, Bitboard, MoveEntry*),
                            const Position& pos, Bitboard targets) {
    MoveList list;
    int count = generator(pos, 0, targets, list);
    std::vector<Move> moves;
    for (int i = 0; i < count; i++) moves.push_back(list[i].move);
    return moves;
}

std::vector<Move> Evasions(const Position& pos) {
    MoveList list;
    int count = GenerateEvasions(pos, 0, list);
    std::vector<Move> moves;
    for (int i = 0; i < count; i++) moves.push_back(list[i].move);
    return moves;
}

Bitboard Enemy(const Position& pos) { return pos.byColour[pos.sideToMove ^ 1]; }

// The positions of the perft suite and every position one legal move away from them.
const std::vector<std::string>& VariedPositions() {
    static const std::vector<std::string> fens = [] {
        std::vector<std::string> result;
        for (const SuiteLine& line : ReadPerftSuite()) {
            result.push_back(line.fen);
            Position pos;
            pos.SetFen(line.fen);
            UndoInfo undo;
            for (Move m : LegalMoves(pos)) {
                pos.MakeMove(m, undo);
                result.push_back(pos.Fen());
                pos.UnmakeMove(m, undo);
            }
        }
        return result;
    }();
    return fens;
}

}  // namespace

TEST(MoveGeneration, StartPositionOrder) {
    Position pos;
    SetFen(pos, StartFen);
    EXPECT_EQ(Texts(LegalMoves(pos)),
              "b1a3 b1c3 g1f3 g1h3 a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 "
              "a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4");
}

TEST(MoveGeneration, KiwipeteOrderCapturesFirst) {
    Position pos;
    SetFen(pos, Kiwipete);
    std::vector<Move> moves = LegalMoves(pos);
    ASSERT_EQ(moves.size(), 48u);
    // Captures by piece kind (knights, bishops, queen), then pawn captures a-side before h-side.
    EXPECT_EQ(Texts(std::vector<Move>(moves.begin(), moves.begin() + 8)),
              "e5g6 e5d7 e5f7 e2a6 f3h3 f3f6 g2h3 d5e6");
    for (size_t i = 0; i < moves.size(); i++)
        EXPECT_EQ(IsCapture(moves[i]), i < 8) << MoveToText(moves[i]);
    // Castling follows the other king moves, king side first.
    std::string text = Texts(moves);
    EXPECT_NE(text.find("e1d1 e1f1 e1g1 e1c1 "), std::string::npos) << text;
}

TEST(MoveGeneration, PromotionOrderAndFlags) {
    Position pos;
    SetFen(pos, "3r3k/4P3/8/8/8/8/8/K7 w - - 0 1");
    std::vector<Move> captures = Generated(GenerateCaptures, pos, Enemy(pos));
    EXPECT_EQ(Texts(captures), "e7d8q e7d8n e7d8r e7d8b e7e8q");
    for (size_t i = 0; i < captures.size(); i++) EXPECT_EQ(IsCapture(captures[i]), i < 4);
    std::vector<Move> quiets = Generated(GenerateQuiets, pos, ~pos.occupied);
    EXPECT_EQ(Texts(quiets), "a1b1 a1a2 a1b2 e7e8n e7e8r e7e8b");
    for (Move m : quiets) EXPECT_FALSE(IsCapture(m));

    // Black promotes downwards, capturing towards the a-file first.
    SetFen(pos, "k7/8/8/8/8/8/3p4/2R1R2K b - - 0 1");
    EXPECT_EQ(Texts(Generated(GenerateCaptures, pos, Enemy(pos))),
              "d2c1q d2c1n d2c1r d2c1b d2e1q d2e1n d2e1r d2e1b d2d1q");
}

TEST(MoveGeneration, CastlingNeedsSafeTransitSquare) {
    Position pos;
    struct Case {
        const char* fen;
        Move castle;
        bool generated, legal;
    } cases[] = {
        {"4kr2/8/8/8/8/8/8/4K2R w K - 0 1", 388, false, false},  // f1 attacked
        {"4k1r1/8/8/8/8/8/8/4K2R w K - 0 1", 388, true, false},  // only g1 attacked
        {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", 132, true, true},   // b1 attacked does not matter
        {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", 132, false, false},  // b1 occupied
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", 4028, true, true},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", 3772, true, true},
        {"r3k2r/8/8/8/8/8/8/3RK3 b kq - 0 1", 3772, false, false},  // d8 attacked
    };
    for (const Case& c : cases) {
        SetFen(pos, c.fen);
        EXPECT_EQ(Contains(Generated(GenerateQuiets, pos, ~pos.occupied), c.castle), c.generated)
            << c.fen;
        EXPECT_EQ(Contains(LegalMoves(pos), c.castle), c.legal) << c.fen;
    }
}

// Chess960 castling, written king takes own rook: the squares the king crosses are tested when
// generating, its destination (with the king and rook moved) by the legality test.
TEST(MoveGeneration, Chess960CastlingGeneratedAndLegal) {
    Position pos;
    const struct {
        const char* fen;
        const char* castle;
        bool generated, legal;
    } cases[] = {
        {"1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", "g1h1", true, true},  // only the rook moves
        {"1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", "g1b1", true, true},
        {"4k3/8/8/8/8/8/8/1K3R2 w F - 0 1", "b1f1", true, true},     // only the king moves
        {"4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", "e1g1", true, true},     // the king onto its rook
        {"4k3/8/8/8/8/8/8/qRK4R w HB - 0 1", "c1b1", true, false},   // the rook shielded c1
        {"1k2r3/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1", false, false},  // e1 crossed under attack
        {"1k4r1/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1", true, false},   // g1 attacked
        {"1k6/8/8/8/8/8/8/RNK4R w HA - 0 1", "c1a1", false, false},  // the rook's path blocked
        {"rk2r3/8/8/8/8/8/8/1K6 b a - 0 1", "b8a8", true, true},
        {"rk2r3/8/8/8/8/8/8/1KR5 b a - 0 1", "b8a8", true, false},  // c8 attacked
    };
    for (const auto& c : cases) {
        SetFen(pos, c.fen, true);
        const Move castle = MakeMoveCode(SquareFromName(std::string_view(c.castle, 2)),
                                         SquareFromName(std::string_view(c.castle + 2, 2)));
        EXPECT_TRUE(pos.IsCastlingMove(castle)) << c.fen;
        EXPECT_EQ(Contains(Generated(GenerateQuiets, pos, ~pos.occupied), castle), c.generated)
            << c.fen;
        EXPECT_EQ(Contains(LegalMoves(pos), castle), c.legal) << c.fen;
        EXPECT_EQ(IsPseudoLegal(pos, castle), c.legal) << c.fen;
    }
}

TEST(MoveGeneration, EnPassantExposingKingIsRejected) {
    Position pos;
    SetFen(pos, "8/8/8/K2Pp2r/8/8/8/7k w - e6 0 1");
    Move ep = MakeMoveCode(D5, E6, CaptureFlag);
    EXPECT_TRUE(Contains(Generated(GenerateCaptures, pos, Enemy(pos)), ep));
    EXPECT_FALSE(pos.IsLegal(ep, pos.Blockers(White, White)));
    EXPECT_FALSE(Contains(LegalMoves(pos), ep));

    // The same capture with the rook elsewhere is legal.
    SetFen(pos, "7r/8/8/K2Pp3/8/8/8/7k w - e6 0 1");
    EXPECT_TRUE(Contains(LegalMoves(pos), ep));
}

TEST(MoveGeneration, Evasions) {
    Position pos;
    // King on the checking rook's line may not step along it.
    SetFen(pos, "4r2k/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(Texts(Evasions(pos)), "e1d1 e1f1 e1d2 e1f2");

    // An adjacent unprotected checker may be taken; a protected one only pseudo-legally.
    SetFen(pos, "7k/8/8/8/8/8/4r3/4K3 w - - 0 1");
    EXPECT_EQ(Texts(LegalMoves(pos)), "e1d1 e1f1 e1e2");
    EXPECT_TRUE(IsCapture(LegalMoves(pos)[2]));
    SetFen(pos, "7k/8/8/8/8/4r3/4r3/4K3 w - - 0 1");
    EXPECT_TRUE(Contains(Evasions(pos), MakeMoveCode(E1, E2, CaptureFlag)));
    EXPECT_EQ(Texts(LegalMoves(pos)), "e1d1 e1f1");

    // King steps, then blocks and captures by pieces, then pawn pushes before pawn captures.
    SetFen(pos, "4k3/8/8/8/1b5R/P7/2P5/1N2K3 w - - 0 1");
    EXPECT_EQ(Texts(LegalMoves(pos)), "e1d1 e1f1 e1e2 e1f2 b1d2 b1c3 h4b4 c2c3 a3b4");
}

TEST(MoveGeneration, EvasionOrderWithPromotionsAndEnPassant) {
    Position pos;
    // The checking pawn just made its double step: en passant removes it.
    SetFen(pos, "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1");
    std::vector<Move> evasions = Evasions(pos);
    EXPECT_TRUE(Contains(evasions, MakeMoveCode(E4, D3, CaptureFlag)));
    EXPECT_TRUE(Contains(LegalMoves(pos), MakeMoveCode(E4, D3, CaptureFlag)));

    // Checker taken by a promoting pawn, then the block by a promotion push.
    SetFen(pos, "r6K/1P6/8/8/8/8/8/k7 w - - 0 1");
    EXPECT_EQ(Texts(LegalMoves(pos)), "h8g7 h8h7 b7a8q b7a8n b7a8r b7a8b b7b8q b7b8n b7b8r b7b8b");
}

TEST(MoveGeneration, DoubleCheckAllowsOnlyKingMoves) {
    Position pos;
    SetFen(pos, "k7/8/8/8/3R4/3n4/8/r3K3 w - - 0 1");
    ASSERT_EQ(PopCount(pos.checkers), 2);
    std::vector<Move> moves = LegalMoves(pos);
    ASSERT_FALSE(moves.empty());
    for (Move m : moves) EXPECT_EQ(FromSquare(m), E1) << MoveToText(m);
    EXPECT_FALSE(Contains(Evasions(pos), MakeMoveCode(D4, D3, CaptureFlag)));
}

TEST(MoveGeneration, GivesCheckSpecialMoves) {
    Position pos;
    struct Case {
        const char* fen;
        const char* move;
        bool check;
    } cases[] = {
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},  // rook lands on the king's file
        {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false},
        {"8/8/8/8/8/8/8/R3K2k w Q - 0 1", "e1c1", true},  // through the square the king left
        {"8/5k2/8/3pP3/8/1B6/8/4K3 w - d6 0 1", "e5d6",
         true},  // en passant opens the bishop's diagonal
        {"8/8/8/k2pP2R/8/8/8/4K3 w - d6 0 1", "e5d6", true},  // both pawns leave the rank
        {"8/8/8/3pP3/8/8/8/k3K3 w - d6 0 1", "e5d6", false},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", true},  // promotion checks along the rank
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8r", true},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8b", false},
        {"8/4P3/2k5/8/8/8/8/4K3 w - - 0 1", "e7e8n", false},
        {"8/4P1k1/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", true},
        {"8/4P3/5k2/8/8/8/8/4K3 w - - 0 1", "e7e8n", true},
        {"4k3/8/8/4N3/8/8/8/4R1K1 w - - 0 1", "e5c4", true},  // discovered by the rook
        {"4k3/8/8/4N3/8/8/8/4R1K1 w - - 0 1", "e5f7", true},
        {"4k3/8/8/8/8/8/R7/6K1 w - - 0 1", "a2a8", true},  // direct check
        {"4k3/8/8/8/8/8/R7/6K1 w - - 0 1", "a2a7", false},
        {"4k3/8/8/8/8/4P3/8/4R1K1 w - - 0 1", "e3e4", false},  // blocker stays on the line
        {"7k/8/8/8/3K4/8/1B6/8 w - - 0 1", "d4d5", true},      // the own king uncovers the bishop
        {"7k/8/8/8/3K4/8/1B6/8 w - - 0 1", "d4e5", false},     // and stays on the line
        {"7k/8/8/8/3P4/8/1B6/4K3 w - - 0 1", "d4d5", true},    // pawn push uncovers the bishop
    };
    for (const Case& c : cases) {
        SetFen(pos, c.fen);
        Move m = FindMove(pos, c.move);
        ASSERT_NE(m, 0) << c.fen << " " << c.move;
        const CheckInfo ci = pos.CheckFacts();
        EXPECT_EQ(pos.GivesCheck(m, ci), c.check) << c.fen << " " << c.move;
    }
}

TEST(MoveGeneration, StaticExchange) {
    Position pos;
    struct Case {
        const char* fen;
        const char* move;
        int see;
    } cases[] = {
        {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 372 - 86},   // pawn takes defended knight
        {"4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1", "d2d5", 86 - 1227},  // queen takes defended pawn
        {"4k3/8/8/3p4/8/8/3Q4/4K3 w - - 0 1", "d2d5", 86},           // undefended pawn
        {StartFen, "b1c3", 0},                                       // quiet, unattacked
        {StartFen, "g1f3", 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 0},     // castling
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 86},       // en passant
        {"4k3/4r3/8/8/8/8/4R3/4R1K1 w - - 0 1", "e2e7", 604},    // king may not retake: x-ray rook
        {"4k3/4r3/8/8/8/8/4R3/6K1 w - - 0 1", "e2e7", 0},        // king retakes
        {"4k3/2b5/8/4r3/8/2N5/8/4K3 w - - 0 1", "c3e4", -372},   // knight steps next to a rook
        {"1k6/8/8/3q4/8/3R4/8/3RK3 w - - 0 1", "d3d5", 1227},    // undefended queen
        {"1k1r4/8/8/3q4/8/3R4/8/3RK3 w - - 0 1", "d3d5", 1227},  // the rook behind recaptures
        {"1k6/8/8/4p3/3p4/2B5/8/Q3K3 w - - 0 1", "c3d4",
         86 - 394 + 86},  // the queen behind recaptures
    };
    for (const Case& c : cases) {
        SetFen(pos, c.fen);
        Move m = FindMove(pos, c.move);
        ASSERT_NE(m, 0) << c.fen << " " << c.move;
        EXPECT_EQ(See(pos, m), c.see) << c.fen << " " << c.move;
    }
}

TEST(MoveGeneration, SeeSignShortcut) {
    Position pos;
    SetFen(pos, "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(SeeSign(pos, FindMove(pos, "e4d5")), 10000);  // pawn takes queen
    EXPECT_EQ(SeeSign(pos, FindMove(pos, "e1f1")), 10000);  // any king move
    SetFen(pos, "4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1");
    EXPECT_EQ(SeeSign(pos, FindMove(pos, "d2d5")), 86 - 1227);
}

TEST(MoveGeneration, PseudoLegalRejections) {
    Position pos;
    struct Case {
        const char* fen;
        Move move;
        bool valid;
    } cases[] = {
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", MakeMoveCode(E7, E8), false},  // promotion without a type
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", MakeMoveCode(E7, E8, Queen << 12), true},
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", MakeMoveCode(E7, E8, (Queen << 12) | CaptureFlag), false},
        {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", MakeMoveCode(E3, E5),
         false},  // double step off the 2nd rank
        {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", MakeMoveCode(E3, E4), true},
        {StartFen, MakeMoveCode(E7, E5), false},  // piece of the side not to move
        {StartFen, MakeMoveCode(E2, E4), true},
        {StartFen, MakeMoveCode(E2, E2), false},
        {StartFen, 0, false},
        {StartFen, MakeMoveCode(G1, F3, CaptureFlag), false},  // flag on an empty square
        {StartFen, MakeMoveCode(D1, D3), false},               // blocked slider
        {StartFen, MakeMoveCode(E1, G1), false},               // castling through pieces
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", MakeMoveCode(E2, E4), false},  // blocked double step
        {"4k3/8/8/8/8/5n2/4P3/4K3 w - - 0 1", MakeMoveCode(E2, F3),
         false},  // pawn capture without flag
        {"4k3/8/8/8/8/5n2/4P3/4K3 w - - 0 1", MakeMoveCode(E2, F3, CaptureFlag), true},
        {"4k3/8/8/8/8/8/4P3/r3K3 w - - 0 1", MakeMoveCode(E2, E3),
         false},  // in check: not an evasion
        {"4k3/8/8/8/8/8/4P3/r3K3 w - - 0 1", MakeMoveCode(E1, D1),
         false},  // king stays on the line
        {"4k3/8/8/8/8/8/4P3/r3K3 w - - 0 1", MakeMoveCode(E1, D2), true},
        {"4k3/3R4/8/8/8/8/8/r3K3 w - - 0 1", MakeMoveCode(D7, D1), true},  // block
        {"4k3/3R4/8/8/8/8/8/r3K3 w - - 0 1", MakeMoveCode(D7, D2), false},
    };
    for (const Case& c : cases) {
        SetFen(pos, c.fen);
        EXPECT_EQ(IsPseudoLegal(pos, c.move), c.valid) << c.fen << " " << MoveToText(c.move);
    }
}

TEST(MoveGeneration, MoveText) {
    EXPECT_EQ(MoveToText(4028), "e8g8");
    EXPECT_EQ(MoveToText(MakeMoveCode(E7, E8, Knight << 12)), "e7e8n");
    EXPECT_EQ(MoveToText(MakeMoveCode(B2, A1, (Queen << 12) | CaptureFlag)), "b2a1q");
}

// Over many positions: GivesCheck agrees with the position after the move, KeyAfter with its
// key, and the staged generators with GenerateLegal.
TEST(MoveGeneration, CrossChecksOverVariedPositions) {
    Position pos;
    int checks = 0, positions = 0;
    for (const std::string& fen : VariedPositions()) {
        SetFen(pos, fen);
        positions++;
        const int us = pos.sideToMove;
        std::vector<Move> legal = LegalMoves(pos);
        const CheckInfo ci = pos.CheckFacts();
        UndoInfo undo;

        std::vector<Move> quietChecks;
        if (!pos.checkers) {
            MoveList list;
            int count = GenerateQuietChecks(pos, 0, ~pos.occupied, ci, list);
            for (int i = 0; i < count; i++) {
                Move m = list[i].move;
                quietChecks.push_back(m);
                EXPECT_TRUE(IsQuiet(m)) << fen << " " << MoveToText(m);
                if (pos.IsLegal(m, ci.pinned)) {
                    EXPECT_TRUE(IsPseudoLegal(pos, m)) << fen << " " << MoveToText(m);
                }
            }
            // Captures and quiets together hold each move once; the legal ones are GenerateLegal's.
            std::vector<Move> staged = Generated(GenerateCaptures, pos, Enemy(pos));
            for (Move m : Generated(GenerateQuiets, pos, ~pos.occupied)) staged.push_back(m);
            EXPECT_EQ(std::set<Move>(staged.begin(), staged.end()).size(), staged.size()) << fen;
        }

        for (Move m : legal) {
            EXPECT_TRUE(IsPseudoLegal(pos, m)) << fen << " " << MoveToText(m);
            bool gives = pos.GivesCheck(m, ci);
            uint64_t predicted = pos.KeyAfter(m);
            pos.MakeMove(m, undo, gives);
            Bitboard checkers =
                pos.AttackersTo(pos.kingSquare[us ^ 1], pos.occupied) & pos.byColour[us];
            EXPECT_EQ(gives, checkers != 0) << fen << " " << MoveToText(m);
            EXPECT_EQ(pos.checkers, checkers) << fen << " " << MoveToText(m);
            EXPECT_EQ(predicted, pos.key) << fen << " " << MoveToText(m);
            pos.UnmakeMove(m, undo);
            checks += gives;
            // Every quiet checking move other than a plain king step comes from
            // GenerateQuietChecks.
            bool kingStep =
                FromSquare(m) == pos.kingSquare[us] && FileDistance[FromSquare(m)][ToSquare(m)] < 2;
            if (!pos.checkers && gives && IsQuiet(m) && !kingStep) {
                EXPECT_TRUE(Contains(quietChecks, m)) << fen << " " << MoveToText(m);
            }
        }
    }
    EXPECT_GT(positions, 1500);
    EXPECT_GT(checks, 1000);
}

// IsPseudoLegal followed by IsLegal accepts exactly the legal moves, for every from/to pair
// with and without the capture flag, and every promotion near the last ranks.
TEST(MoveGeneration, PseudoLegalMatchesGenerator) {
    Position pos;
    const std::vector<std::string>& fens = VariedPositions();
    for (size_t n = 0; n < fens.size(); n += 7) {
        SetFen(pos, fens[n]);
        std::vector<Move> legal = LegalMoves(pos);
        std::set<Move> legalSet(legal.begin(), legal.end());
        Bitboard pinned = pos.Blockers(pos.sideToMove, pos.sideToMove);
        auto check = [&](Move m) {
            bool accepted = IsPseudoLegal(pos, m) && pos.IsLegal(m, pinned);
            EXPECT_EQ(accepted, legalSet.count(m) == 1)
                << fens[n] << " " << MoveToText(m) << " " << m;
        };
        for (Square from = 0; from < 64; from++)
            for (Square to = 0; to < 64; to++) {
                check(MakeMoveCode(from, to));
                check(MakeMoveCode(from, to, CaptureFlag));
                bool promotionLike = (RankOf(from) == 7 && RankOf(to) == 8) ||
                                     (RankOf(from) == 2 && RankOf(to) == 1);
                if (promotionLike && FileDistance[from][to] <= 1)
                    for (int type = Knight; type <= Queen; type++) {
                        check(MakeMoveCode(from, to, type << 12));
                        check(MakeMoveCode(from, to, (type << 12) | CaptureFlag));
                    }
            }
    }
}
