// Making and unmaking moves and null moves: every incremental field against a fresh set-up.

#include <gtest/gtest.h>

#include "board/Zobrist.h"
#include "moves/MoveTestSupport.h"

using namespace movetest;

namespace {

// Makes every legal move of pos and checks the result against a fresh set-up of its FEN,
// then unmakes it and checks that the position is exactly as before. Recurses to depth plies.
// Returns the number of moves checked.
int CheckEveryMove(Position& pos, int depth) {
    int checked = 0;
    const Position before = pos;
    UndoInfo undo;
    const CheckInfo ci = pos.CheckFacts();
    for (Move m : LegalMoves(pos)) {
        const std::string label = pos.Fen() + " " + MoveToText(m);
        const Square to = ToSquare(m);
        int captured = IsCapture(m) ? before.board[to] : 0;  // castling lands on its own rook
        if (IsCapture(m) && !captured) captured = before.board[to - PawnPush[before.sideToMove]];

        pos.MakeMove(m, undo, pos.GivesCheck(m, ci));
        EXPECT_EQ(Difference(pos, FreshFromFen(pos.Fen()), false), "") << "after " << label;
        EXPECT_EQ(pos.gamePly, before.gamePly + 1) << label;
        EXPECT_EQ(pos.pliesFromNull, before.pliesFromNull + 1) << label;
        EXPECT_EQ(pos.capturedPiece, captured) << label;
        checked++;
        if (depth > 1) checked += CheckEveryMove(pos, depth - 1);
        pos.UnmakeMove(m, undo);

        EXPECT_EQ(Difference(pos, before, true), "") << "after taking back " << label;
        if (::testing::Test::HasFailure()) break;
    }
    return checked;
}

}  // namespace

TEST(MakeMove, RoundTripOnSpecialMoves) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",  // castling, both
                                                                                 // sides
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "r3k2r/1P6/8/8/8/8/6p1/R3K2R w KQkq - 0 1",  // capturing promotions onto rook corners
        "r3k2r/1P6/8/8/8/8/6p1/R3K2R b KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",  // promotions with and without capture
        "8/8/8/K2Pp2r/8/8/8/7k w - e6 0 1",         // en passant pinned along the rank
        "8/5k2/8/3pP3/8/1B6/8/4K3 w - d6 0 1",      // en passant giving discovered check
        "rnbqkbnr/pppp1ppp/8/8/3pP3/8/PPP2PPP/RNBQKBNR b KQkq e3 0 3",  // en passant for black
        "4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1",                            // double check
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 12 40",
    };
    for (const char* fen : fens) {
        Position pos;
        SetFen(pos, fen);
        EXPECT_GT(CheckEveryMove(pos, 2), 0) << fen;
    }
}

// Two plies from every position of the perft suite.
TEST(MakeMove, RoundTripOverPerftSuite) {
    int checked = 0;
    for (const SuiteLine& line : ReadPerftSuite()) {
        Position pos;
        SetFen(pos, line.fen);
        checked += CheckEveryMove(pos, 2);
        if (HasFailure()) break;
    }
    EXPECT_GT(checked, 25000);
}

// Two plies from every position of the Chess960 suite, castling written king takes own rook.
TEST(MakeMove, RoundTripOverChess960Suite) {
    int checked = 0;
    for (const SuiteLine& line : ReadPerftSuite("perftsuite-960.epd")) {
        Position pos;
        SetFen(pos, line.fen, true);
        checked += CheckEveryMove(pos, 2);
        if (HasFailure()) break;
    }
    EXPECT_GT(checked, 10000);
}

TEST(MakeMove, DoubleStepAlwaysSetsEnPassantSquare) {
    Position pos;
    SetFen(pos, StartFen);
    UndoInfo undo1, undo2;
    Move e4 = FindMove(pos, "e2e4");
    pos.MakeMove(e4, undo1, false);
    EXPECT_EQ(pos.epSquare, E3);  // although no black pawn can take
    EXPECT_EQ(
        pos.key,
        FreshFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1").key ^ EpKey[E3]);
    Move nf6 = FindMove(pos, "g8f6");
    pos.MakeMove(nf6, undo2, false);
    EXPECT_EQ(pos.epSquare, NoSquare);
    EXPECT_EQ(pos.key,
              FreshFromFen("rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 1 2").key);
    pos.UnmakeMove(nf6, undo2);
    EXPECT_EQ(pos.epSquare, E3);
    pos.UnmakeMove(e4, undo1);
    EXPECT_EQ(pos.epSquare, NoSquare);
}

TEST(MakeMove, CastlingRightsChanges) {
    struct Case {
        const char* fen;
        const char* move;
        int castling;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", 12},  // king move clears both
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 12},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a2", 13},  // rook leaves its corner
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", 10},  // and captures on the other corner
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", 5},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", 3},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "a1a8", 1},  // rights already gone stay gone
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h2", 14},
    };
    for (const Case& c : cases) {
        Position pos;
        SetFen(pos, c.fen);
        const int before = pos.castling;
        UndoInfo undo;
        Move m = FindMove(pos, c.move);
        ASSERT_NE(m, 0) << c.fen << " " << c.move;
        pos.MakeMove(m, undo);
        EXPECT_EQ(pos.castling, c.castling) << c.fen << " " << c.move;
        EXPECT_EQ(Difference(pos, FreshFromFen(pos.Fen()), false), "") << c.fen << " " << c.move;
        pos.UnmakeMove(m, undo);
        EXPECT_EQ(pos.castling, before);
    }
}

TEST(MakeMove, CheckersAfterCheckingMoves) {
    struct Case {
        const char* fen;
        const char* move;
        Bitboard checkers;
    } cases[] = {
        {"4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1", "e4f6", SquareBB(F6) | SquareBB(E1)},  // double check
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", SquareBB(F1)},                    // castling
        {"8/5k2/8/3pP3/8/1B6/8/4K3 w - d6 0 1", "e5d6", SquareBB(B3)},  // en passant, discovered
        {"4k3/8/8/4N3/8/8/8/4R1K1 w - - 0 1", "e5c4", SquareBB(E1)},    // discovered
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", SquareBB(E8)},      // promotion
        {"4k3/8/8/4N3/8/8/8/4R1K1 w - - 0 1", "g1h1", 0},
    };
    for (const Case& c : cases) {
        Position pos;
        SetFen(pos, c.fen);
        UndoInfo undo;
        const CheckInfo ci = pos.CheckFacts();
        Move m = FindMove(pos, c.move);
        ASSERT_NE(m, 0) << c.fen << " " << c.move;
        // Told whether the move checks, and left to find out.
        pos.MakeMove(m, undo, pos.GivesCheck(m, ci));
        EXPECT_EQ(pos.checkers, c.checkers) << c.fen << " " << c.move;
        pos.UnmakeMove(m, undo);
        pos.MakeMove(m, undo);
        EXPECT_EQ(pos.checkers, c.checkers) << c.fen << " " << c.move;
        pos.UnmakeMove(m, undo);
    }
}

TEST(MakeMove, NullMove) {
    Position pos;
    SetFen(pos, "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 4 3");
    const Position before = pos;
    UndoInfo undo;
    pos.MakeNullMove(undo);
    EXPECT_EQ(pos.key, before.key ^ SideKey ^ EpKey[D6]);
    EXPECT_EQ(pos.epSquare, NoSquare);
    EXPECT_EQ(pos.sideToMove, Black);
    EXPECT_EQ(pos.rule50, 4);
    EXPECT_EQ(pos.gamePly, before.gamePly);
    EXPECT_EQ(pos.pliesFromNull, 0);
    EXPECT_EQ(Difference(pos, FreshFromFen(pos.Fen()), false), "");
    pos.UnmakeNullMove(undo);
    EXPECT_EQ(Difference(pos, before, true), "");

    // Without an en-passant square only the side key changes.
    SetFen(pos, StartFen);
    uint64_t key = pos.key;
    pos.MakeNullMove(undo);
    EXPECT_EQ(pos.key, key ^ SideKey);
    pos.UnmakeNullMove(undo);
    EXPECT_EQ(pos.key, key);
}

// The undo record is a plain value: a copy taken at the position takes the move back later.
TEST(MakeMove, UndoCopyTakesBackLater) {
    Position pos;
    SetFen(pos, "r3k2r/1P6/8/8/8/8/6p1/R3K2R w KQkq - 0 1");
    const Position before = pos;
    UndoInfo undo;
    Move m = FindMove(pos, "b7a8q");
    ASSERT_NE(m, 0);
    pos.MakeMove(m, undo);
    UndoInfo copy = undo;
    undo = UndoInfo{};
    pos.UnmakeMove(m, copy);
    EXPECT_EQ(Difference(pos, before, true), "");
}

// The material key has counts 0..10 per piece kind: a set-up whose pawns could promote beyond
// that is refused, so no promotion can leave the key table.
TEST(MakeMove, MaterialCountsStayInKeyRange) {
    Position pos;
    EXPECT_EQ(pos.SetFen("7k/NNNP4/NNNNNN2/N7/8/8/8/K7 w - - 0 1"), "Too many pieces of one kind");
    EXPECT_EQ(pos.SetFen("7k/NNP5/NNNNNN2/N7/8/8/8/K7 w - - 0 1"), "");
    EXPECT_EQ(pos.SetFen("8/PPPPPPPP/8/k7/8/8/8/K1BQNRBN w - - 0 1"),
              "");  // 2 + 8 of a kind at most
}
