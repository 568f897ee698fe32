// FEN set-up with its validation messages, FEN output, keys, square names and piece letters.

#include <gtest/gtest.h>

#include "board/PieceSquare.h"
#include "board/Position.h"
#include "board/Zobrist.h"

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
    {"4k3/8/8/8/NNNNNNNN/NNNNNNN1/8/4K3 w - -", "Too many pieces of one kind"},
};

TEST(Fen, EveryValidationMessageInItsOrderAndTheOldPositionKept) {
    Position pos;
    ASSERT_EQ(pos.SetFen(StartFen), "");
    for (const FenError& c : FenErrors) {
        EXPECT_EQ(pos.SetFen(c.fen), c.message) << c.fen;
        EXPECT_EQ(pos.Fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1") << c.fen;
        EXPECT_TRUE(pos.IsConsistent()) << c.fen;
    }
}

// FENs of set-up dialogs: rights and en passant squares the board cannot have are dropped, the
// rest of the position kept.
TEST(Fen, ImpossibleCastlingRightsAndEnPassantSquaresAreDropped) {
    const struct {
        const char* fen;
        const char* read;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K2R w Kkq - 0 1", "4k3/8/8/8/8/8/8/4K2R w K - 0 1"},
        {"4k3/8/8/8/8/8/8/R3K3 w KQ - 0 1", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"},
        {"r3k2r/8/8/8/8/8/8/3K3R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/3K3R w kq - 0 1"},
        {"4k3/8/8/8/8/8/8/4K2R w KKx - 0 1", "4k3/8/8/8/8/8/8/4K2R w K - 0 1"},
        {"4k3/8/8/8/8/8/8/4K2R w", "4k3/8/8/8/8/8/8/4K2R w - - 0 1"},
        {"4k3/8/8/8/4p3/8/8/4K3 b - e3 0 1",
         "4k3/8/8/8/4p3/8/8/4K3 b - - 0 1"},  // no white pawn on e4
        {"4k3/8/8/8/4p3/8/8/4K3 w - e3 0 1",
         "4k3/8/8/8/4p3/8/8/4K3 w - - 0 1"},  // wrong side's rank
        {"4k3/8/8/8/4P3/8/4N3/4K3 b - e3 0 1",
         "4k3/8/8/8/4P3/8/4N3/4K3 b - - 0 1"},  // e2 not empty
        {"4k3/8/8/8/8/8/8/4K3 w - e1 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - z9 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
         "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"},  // a real one stays
    };
    for (const auto& c : cases) {
        Position pos;
        EXPECT_EQ(pos.SetFen(c.fen), "") << c.fen;
        EXPECT_EQ(pos.Fen(), c.read) << c.fen;
        EXPECT_TRUE(pos.IsConsistent()) << c.fen;
    }
}

// Castling fields as file letters (Shredder-FEN, both modes) and as KQkq (X-FEN): in standard
// chess KQkq need the king on e1/e8 and the corner rook, in Chess960 they name the outermost rook
// and a file letter an inner one. Written back as KQkq when every right has the standard king and
// corner rook, else as rook files. Unusable letters are dropped, and of two for one side the
// first holds.
TEST(Fen, Chess960CastlingFields) {
    const struct {
        const char* fen;
        bool chess960;
        int rights;
        const char* written;  // castling field written back
    } cases[] = {
        {"1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", false, 15, "HBhb"},
        {"1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", true, 15, "HBhb"},
        {"1r4kr/8/8/8/8/8/8/1R4KR w KQkq - 0 1", true, 15, "HBhb"},
        {"1r4kr/8/8/8/8/8/8/1R4KR w KQkq - 0 1", false, 0, "-"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", false, 15, "KQkq"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", true, 15, "KQkq"},
        {"rr2k2r/8/8/8/8/8/8/RR2K2R w KQkq - 0 1", true, 15, "KQkq"},  // the outer rooks
        {"rr2k2r/8/8/8/8/8/8/RR2K2R w KBkb - 0 1", true, 15, "HBhb"},  // the inner ones
        {"1r4kr/8/8/8/8/8/8/1R4KR w HCh - 0 1", true, 5, "Hh"},        // no rook on c1
        {"4k3/8/8/8/8/8/4K3/R6R w HA - 0 1", true, 0, "-"},            // king off its rank
        {"4k3/8/8/8/8/8/8/RR2K3 w AB - 0 1", true, 2, "Q"},            // two queen side letters
        {"4k3/8/8/8/8/8/8/RR2K3 w BQ - 0 1", true, 2, "B"},
        {"4k3/8/8/8/8/8/8/R3K3 w xZQ - 0 1", false, 2, "Q"},  // letters that name no right
    };
    for (const auto& c : cases) {
        Position pos;
        ASSERT_EQ(pos.SetFen(c.fen, c.chess960), "") << c.fen;
        EXPECT_EQ(pos.castling, c.rights) << c.fen;
        const std::string fen = pos.Fen();
        const size_t field = fen.find(' ', fen.find(' ') + 1) + 1;
        EXPECT_EQ(fen.substr(field, fen.find(' ', field) - field), c.written) << c.fen;
        // What is written reads back as the same rights, in either mode.
        Position again;
        ASSERT_EQ(again.SetFen(fen, false), "") << fen;
        EXPECT_EQ(again.key, pos.key) << fen;
        for (int index = 0; index < 4; index++) {
            if (pos.castling & (1 << index)) {
                EXPECT_EQ(again.castlingRook[index], pos.castlingRook[index]) << fen;
            }
        }
    }
}

// The squares castling needs empty and the squares its king crosses, and the move that castles:
// the king's two-square step in standard chess, king takes own rook in Chess960 and wherever the
// king or rook does not start on the standard squares.
TEST(Fen, CastlingPathsAndMoves) {
    Position pos;
    ASSERT_EQ(pos.SetFen(StartFen), "");
    const Bitboard paths[4] = {
        SquareBB(F1) | SquareBB(G1), SquareBB(B1) | SquareBB(C1) | SquareBB(D1),
        SquareBB(F8) | SquareBB(G8), SquareBB(B8) | SquareBB(C8) | SquareBB(D8)};
    const Square transit[4] = {F1, D1, F8, D8};
    const Move standard[4] = {MakeMoveCode(E1, G1), MakeMoveCode(E1, C1), MakeMoveCode(E8, G8),
                              MakeMoveCode(E8, C8)};
    const Move chess960[4] = {MakeMoveCode(E1, H1), MakeMoveCode(E1, A1), MakeMoveCode(E8, H8),
                              MakeMoveCode(E8, A8)};
    for (int index = 0; index < 4; index++) {
        EXPECT_EQ(pos.castlingPath[index], paths[index]) << index;
        EXPECT_EQ(pos.castlingTransit[index], SquareBB(transit[index])) << index;
        EXPECT_EQ(pos.castlingMove[index], standard[index]) << index;
    }
    pos.SetChess960(true);
    for (int index = 0; index < 4; index++) EXPECT_EQ(pos.castlingMove[index], chess960[index]);
    pos.SetChess960(false);
    for (int index = 0; index < 4; index++) EXPECT_EQ(pos.castlingMove[index], standard[index]);

    // King on g1 (its king side destination), rook b1: the king crosses f1..d1 to c1, the rook
    // goes to d1; king side, only the rook moves, onto f1.
    ASSERT_EQ(pos.SetFen("1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1"), "");
    EXPECT_EQ(pos.castlingPath[0], SquareBB(F1));
    EXPECT_EQ(pos.castlingTransit[0], 0ULL);
    EXPECT_EQ(pos.castlingMove[0], MakeMoveCode(G1, H1));
    EXPECT_EQ(pos.castlingPath[1], SquareBB(C1) | SquareBB(D1) | SquareBB(E1) | SquareBB(F1));
    EXPECT_EQ(pos.castlingTransit[1], SquareBB(D1) | SquareBB(E1) | SquareBB(F1));
    EXPECT_EQ(pos.castlingMove[1], MakeMoveCode(G1, B1));
    EXPECT_EQ(pos.castlingRook[3], B8);
}

TEST(Fen, StartPosition) {
    Position p;
    ASSERT_EQ(p.SetFen(StartFen), "");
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
    Position pos;
    ASSERT_EQ(pos.SetFen("4k3/8/8/8/8/8/8/4K2r w - -"), "");
    EXPECT_EQ(pos.checkers, SquareBB(H1));

    ASSERT_EQ(pos.SetFen("4k3/8/8/8/4P3/8/8/4K3 b - e3"), "");
    EXPECT_EQ(pos.epSquare, E3);
    ASSERT_EQ(pos.SetFen("4k3/8/8/8/8/8/8/4K3 w - zz"), "");
    EXPECT_EQ(pos.epSquare, NoSquare);

    ASSERT_EQ(pos.SetFen("4k3/8/8/8/8/8/8/4K2R w K -"), "");
    EXPECT_EQ(pos.castling, 1);
    EXPECT_EQ(pos.rule50, 0);
    EXPECT_EQ(pos.gamePly, 2);  // no move number: move 1

    // Extra spaces between fields do not matter; a trailing "/" is tolerated.
    ASSERT_EQ(pos.SetFen("4k3/8/8/8/8/8/8/4K3/   b   -   -   12   40"), "");
    EXPECT_EQ(pos.rule50, 12);
    EXPECT_EQ(pos.pliesFromNull, 12);
    EXPECT_EQ(pos.gamePly, 81);

    ASSERT_EQ(pos.SetFen("4k3/8/8/8/8/8/8/4K3 w - - x y"), "");
    EXPECT_EQ(pos.rule50, 1);
    EXPECT_EQ(pos.gamePly, 2);
}

TEST(Fen, OutputRoundTrips) {
    const char* const cases[][2] = {
        {StartFen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Qk - 7 30", "r3k2r/8/8/8/8/8/8/R3K2R b Qk - 7 30"},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1"},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
         "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
        // The move number counts up after Black's move; a missing or zero number reads as move 1.
        {"4k3/8/8/8/8/8/8/4K3 b - - 3 0", "4k3/8/8/8/8/8/8/4K3 b - - 3 1"},
    };
    for (const auto& c : cases) {
        Position pos;
        ASSERT_EQ(pos.SetFen(c[0]), "");
        EXPECT_EQ(pos.Fen(), c[1]);
    }
}

TEST(Fen, KeysFollowTheirDefinitions) {
    Position pos;
    ASSERT_EQ(pos.SetFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"), "");
    const Position ordered = pos;
    ASSERT_EQ(pos.SetFen("r3k2r/8/8/8/8/8/8/R3K2R w qkQK -"), "");
    EXPECT_EQ(pos.key, ordered.key);
    EXPECT_EQ(pos.castling, ordered.castling);

    ASSERT_EQ(pos.SetFen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -"), "");
    EXPECT_EQ(pos.key ^ ordered.key, SideKey);
    EXPECT_EQ(pos.pawnKey, ordered.pawnKey);
    EXPECT_EQ(pos.materialKey, ordered.materialKey);

    // Pawn key: pawns only; material key: counts only.
    ASSERT_EQ(pos.SetFen("4k3/8/8/8/8/8/8/4K3 w - -"), "");
    EXPECT_EQ(pos.pawnKey, 0ULL);
    uint64_t bare = pos.materialKey;
    ASSERT_EQ(pos.SetFen("4k3/8/8/8/4P3/8/8/4K3 w - -"), "");
    EXPECT_EQ(pos.pawnKey, PieceKey[White][Pawn][E4]);
    EXPECT_EQ(pos.materialKey, bare ^ MaterialKey[White][Pawn][0] ^ MaterialKey[White][Pawn][1]);
    uint64_t e4 = pos.materialKey;
    ASSERT_EQ(pos.SetFen("4k3/8/8/8/3P4/8/8/4K3 w - -"), "");
    EXPECT_EQ(pos.materialKey, e4);

    // The en-passant square enters the main key only.
    ASSERT_EQ(pos.SetFen("4k3/8/8/8/4P3/8/8/4K3 b - -"), "");
    uint64_t noEp = pos.key;
    ASSERT_EQ(pos.SetFen("4k3/8/8/8/4P3/8/8/4K3 b - e3"), "");
    EXPECT_EQ(pos.key ^ noEp, EpKey[E3]);
}

TEST(TextHelpers, SquareNamesAndPieceLetters) {
    EXPECT_EQ(SquareFromName("a1"), A1);
    EXPECT_EQ(SquareFromName("h8"), H8);
    EXPECT_EQ(SquareFromName("e4"), E4);
    for (const char* bad : {"", "e", "e44", "i1", "a9", "A1", "-"})
        EXPECT_EQ(SquareFromName(bad), NoSquare) << bad;

    const char letters[] = "PNBRQKpnbrqk";
    const int codes[] = {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6};
    for (int i = 0; i < 12; i++) EXPECT_EQ(PieceFromChar(letters[i]), codes[i]);
    EXPECT_EQ(PieceFromChar('x'), 0);
    EXPECT_EQ(PieceFromChar(' '), 0);
}

}  // namespace
