// FEN set-up with its validation messages, FEN output, keys and the text helpers.

#include <gtest/gtest.h>

#include "board/Position.h"
#include "eval/Evaluate.h"
#include "ui/Console.h"

namespace {

struct FenError {
    const char* fen;
    const char* message;
};

// Each FEN breaks exactly one rule; the checks run in this order.
const FenError FenErrors[] = {
    {"8/8/8/8/8/8/8/8 w - -", "Illegal number of Kings"},
    {"8/8/8/8/8/8/8/8/8 w - -", "Illegal board definition"},
    {"4k3/8/8/8/8/8/8 w - -", "Illegal board definition"},
    {"4k3/8/8/8/8/8/8/4K4 w - -", "Illegal board definition"},
    {"4k3/8/8/8/8/8/8/4K3X w - -", "Illegal board definition"},
    {"4k3/8/8/8/8/8/8/3XK3 w - -", "Illegal character \"X\" in board definition"},
    {"4k3/8/8/8/8/8/8/K3K3 w - -", "Too many Kings"},
    {"4k3/8/8/8/8/8/8/8 w - -", "Illegal number of Kings"},
    {"kK6/8/8/8/8/8/8/8 w - -", "Kings are too close"},
    {"4k3/8/pppppppp/p7/8/8/8/4K3 w - -", "Too many pawns"},
    {"4k3/8/8/8/NNNNNNNN/NNNNNNNN/8/4K3 w - -", "Too many white pieces"},
    {"4K3/8/8/8/nnnnnnnn/nnnnnnnn/8/4k3 w - -", "Too many black pieces"},
    {"4k3/8/8/8/8/8/8/4K2P w - -", "Pawns on first or eighth rank"},
    {"4k2p/8/8/8/8/8/8/4K3 w - -", "Pawns on first or eighth rank"},
    {"4k3/8/8/8/8/8/8/4K3 x - -", "Illegal side to move"},
    {"4k3/8/8/8/8/8/8/4K3", "Illegal side to move"},
    {"4k3/8/8/8/8/8/8/4K2r b - -", "Side not to move is in check"},
    {"4k3/8/8/8/8/8/8/4K2R w KK -", "Illegal castling rights"},
    {"4k3/8/8/8/8/8/8/4K2R w Kx -", "Illegal castling rights"},
    {"4k3/8/8/8/8/8/8/4K2R w", "Illegal castling rights"},
    {"4k3/8/8/8/8/8/8/4K2R w Kk -", "Illegal King or Rook positions according to castling rights"},
    {"4k3/8/8/8/8/8/8/R3K3 w K -", "Illegal King or Rook positions according to castling rights"},
    {"4k3/8/8/8/8/8/8/4K3 b - e3", "Illegal en passant square"},
    {"4k3/8/8/8/4p3/8/8/4K3 w - e3", "Illegal en passant square"},
    {"4k3/8/8/8/8/8/8/4K3 w - e1", "Illegal en passant square"},
    {"4k3/8/8/8/NNNNNNNN/NNNNNNN1/8/4K3 w - -", "Too many pieces of one kind"},
};

TEST(Fen, EveryValidationMessageInItsOrder) {
    for (const FenError& c : FenErrors) EXPECT_EQ(ParseFen(c.fen), c.message) << c.fen;
}

TEST(Fen, StartPosition) {
    ASSERT_EQ(ParseFen(StartFen), "");
    const PositionRecord& p = Position;
    EXPECT_EQ(PopCount(p.occupied), 32);
    EXPECT_EQ(p.castling, 15);
    EXPECT_EQ(p.epSquare, NoSquare);
    EXPECT_EQ(p.rule50, 0);
    EXPECT_EQ(p.gamePly, 2);
    EXPECT_EQ(p.sideToMove, White);
    EXPECT_EQ(p.nonPawnMaterial[White], 3967);
    EXPECT_EQ(p.nonPawnMaterial[Black], 3967);
    EXPECT_EQ(p.pliesFromNull, 0);
    EXPECT_EQ(p.kingSquare[White], E1);
    EXPECT_EQ(p.kingSquare[Black], E8);
    EXPECT_EQ(p.checkers, 0ULL);
    EXPECT_EQ(p.board[D1], Queen);
    EXPECT_EQ(p.board[G8], -Knight);
    EXPECT_EQ(p.pieces[Pawn], RankMask[1] | RankMask[6]);

    int mg = 0, eg = 0;
    for (Square s = 0; s < 64; s++) {
        mg += PieceSquareMg[p.board[s] + 6][s] * (p.board[s] != 0);
        eg += PieceSquareEg[p.board[s] + 6][s] * (p.board[s] != 0);
    }
    EXPECT_EQ(p.pstMg, mg);
    EXPECT_EQ(p.pstEg, eg);
}

TEST(Fen, AcceptedPositionsAndTheirFields) {
    ASSERT_EQ(ParseFen("4k3/8/8/8/8/8/8/4K2r w - -"), "");
    EXPECT_EQ(Position.checkers, SquareBB(H1));

    ASSERT_EQ(ParseFen("4k3/8/8/8/4P3/8/8/4K3 b - e3"), "");
    EXPECT_EQ(Position.epSquare, E3);
    ASSERT_EQ(ParseFen("4k3/8/8/8/8/8/8/4K3 w - zz"), "");
    EXPECT_EQ(Position.epSquare, NoSquare);

    ASSERT_EQ(ParseFen("4k3/8/8/8/8/8/8/4K2R w K -"), "");
    EXPECT_EQ(Position.castling, 1);
    EXPECT_EQ(Position.rule50, 0);
    EXPECT_EQ(Position.gamePly, 1);

    // Extra spaces between fields do not matter; a trailing "/" is tolerated.
    ASSERT_EQ(ParseFen("4k3/8/8/8/8/8/8/4K3/   b   -   -   12   40"), "");
    EXPECT_EQ(Position.rule50, 12);
    EXPECT_EQ(Position.pliesFromNull, 12);
    EXPECT_EQ(Position.gamePly, 81);

    ASSERT_EQ(ParseFen("4k3/8/8/8/8/8/8/4K3 w - - x y"), "");
    EXPECT_EQ(Position.rule50, 1);
    EXPECT_EQ(Position.gamePly, 2);
}

TEST(Fen, OutputRoundTrips) {
    const char* const cases[][2] = {
        {StartFen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Qk - 7 30", "r3k2r/8/8/8/8/8/8/R3K2R b Qk - 7 0"},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/4P3/8/8/4K3 b - e3 0 0"},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
         "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 0"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ParseFen(c[0]), "");
        EXPECT_EQ(PositionToFen(), c[1]);
    }
}

TEST(Fen, KeysFollowTheirDefinitions) {
    ASSERT_EQ(ParseFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"), "");
    PositionRecord ordered = Position;
    ASSERT_EQ(ParseFen("r3k2r/8/8/8/8/8/8/R3K2R w qkQK -"), "");
    EXPECT_EQ(Position.key, ordered.key);
    EXPECT_EQ(Position.castling, ordered.castling);

    ASSERT_EQ(ParseFen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -"), "");
    EXPECT_EQ(Position.key ^ ordered.key, SideKey);
    EXPECT_EQ(Position.pawnKey, ordered.pawnKey);
    EXPECT_EQ(Position.materialKey, ordered.materialKey);

    // Pawn key: pawns only; material key: counts only.
    ASSERT_EQ(ParseFen("4k3/8/8/8/8/8/8/4K3 w - -"), "");
    EXPECT_EQ(Position.pawnKey, 0ULL);
    uint64_t bare = Position.materialKey;
    ASSERT_EQ(ParseFen("4k3/8/8/8/4P3/8/8/4K3 w - -"), "");
    EXPECT_EQ(Position.pawnKey, PieceKey[White][Pawn][E4]);
    EXPECT_EQ(Position.materialKey, bare ^ MaterialKey[White][Pawn][0] ^ MaterialKey[White][Pawn][1]);
    uint64_t e4 = Position.materialKey;
    ASSERT_EQ(ParseFen("4k3/8/8/8/3P4/8/8/4K3 w - -"), "");
    EXPECT_EQ(Position.materialKey, e4);

    // The en-passant square enters the main key only.
    ASSERT_EQ(ParseFen("4k3/8/8/8/4P3/8/8/4K3 b - -"), "");
    uint64_t noEp = Position.key;
    ASSERT_EQ(ParseFen("4k3/8/8/8/4P3/8/8/4K3 b - e3"), "");
    EXPECT_EQ(Position.key ^ noEp, EpKey[E3]);
}

TEST(Fen, SetPositionReportsAndFallsBackToTheStart) {
    StartOutputCapture();
    EXPECT_FALSE(SetPosition("  4k3/8/8/8/8/8/8/8 w - -  ", true));
    std::string out = StopOutputCapture();
    EXPECT_EQ(out, "info setboard error Illegal number of Kings in FEN   4k3/8/8/8/8/8/8/8 w - -  \n");
    EXPECT_EQ(PositionToFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0");

    StartOutputCapture();
    EXPECT_FALSE(SetPosition("8/8 w", false));
    EXPECT_EQ(StopOutputCapture(), "");

    ASSERT_TRUE(SetPosition("4k3/8/8/8/8/8/8/4K3 w - -", true));
    EXPECT_FALSE(SetPosition("  \t ", true));  // empty: nothing changes
    EXPECT_EQ(PositionToFen(), "4k3/8/8/8/8/8/8/4K3 w - - 0 0");
}

TEST(TextHelpers, ExtractToken) {
    struct Case {
        const char* rest;
        char delimiter;
        const char* token;
        const char* after;
    };
    const Case cases[] = {
        {"  go   depth   5 ", ' ', "go", "depth 5"},
        {"single", ' ', "single", ""},
        {"", ' ', "", ""},
        {" hash_size = 256 ", '=', "hash_size", "256"},
        {"KEY", '=', "KEY", ""},
        {"a;b;c", ';', "a", "b;c"},
        {"{\"x\":1}", '{', "", "\"x\":1}"},
    };
    for (const Case& c : cases) {
        std::string rest = c.rest;
        EXPECT_EQ(ExtractToken(rest, c.delimiter), c.token) << c.rest;
        EXPECT_EQ(rest, c.after) << c.rest;
    }
}

TEST(TextHelpers, SquaresPiecesAndNumbers) {
    EXPECT_EQ(SquareFromName("a1"), A1);
    EXPECT_EQ(SquareFromName("h8"), H8);
    EXPECT_EQ(SquareFromName("e4"), E4);
    for (const char* bad : {"", "e", "e44", "i1", "a9", "A1", "-"}) EXPECT_EQ(SquareFromName(bad), NoSquare) << bad;

    const char letters[] = "PNBRQKpnbrqk";
    const int codes[] = {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6};
    for (int i = 0; i < 12; i++) EXPECT_EQ(PieceFromChar(letters[i]), codes[i]);
    EXPECT_EQ(PieceFromChar('x'), 0);
    EXPECT_EQ(PieceFromChar(' '), 0);

    EXPECT_EQ(ParseInteger("42", 0), 42);
    EXPECT_EQ(ParseInteger("-7", 0), -7);
    EXPECT_EQ(ParseInteger("4x", 0), 0);
    EXPECT_EQ(ParseInteger("", 9), 9);
    EXPECT_EQ(ParseInt("99999999999", 3), 3);
}

}  // namespace
