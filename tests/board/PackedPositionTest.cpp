// Training records: positions packed into 32 bytes and read back, and the byte layout itself.

#include <gtest/gtest.h>

#include "board/PackedPosition.h"

namespace {

// Takes positions from SetFen through PackPosition and back through UnpackPosition, which returns
// an empty string on success and a message on failure. The first test compares score, result,
// side, FEN and key after the trip, allowing for counters that are capped at 255. The second
// checks single bytes of one small position against values worked out by hand. The third spoils
// one byte of a good record at a time and expects a message and an untouched target.
TEST(PackedPosition, RoundTripKeepsEveryField) {
    struct Case {
        const char* fen;
        int score;
        int result;
    };
    const Case cases[] = {
        {StartFen, 31, ResultDraw},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", -250,
         ResultLoss},  // en passant
        {"rnbqkbnr/pppp1ppp/8/8/3Pp3/4P3/PPP2PPP/RNBQKBNR b KQkq d3 0 3", 12,
         ResultWin},                                                // black, en passant
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 17 40", 1999, ResultWin},  // two castling rights
        {"8/8/4k3/8/8/3K4/8/8 b - - 99 120", 0, ResultDraw},        // bare kings
        {"2kr3r/ppp2ppp/2n5/8/8/2N5/PPP2PPP/2KR3R w - - 300 300", -32768,
         ResultLoss},  // counters capped
        {"r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4", 32767,
         ResultWin},  // mated
    };
    for (const Case& c : cases) {
        Position pos, back;
        ASSERT_EQ(pos.SetFen(c.fen), "") << c.fen;
        const PackedPosition packed = PackPosition(pos, c.score, c.result);
        EXPECT_EQ(PackedScore(packed), c.score) << c.fen;
        EXPECT_EQ(PackedResult(packed), c.result) << c.fen;
        EXPECT_EQ(PackedSideToMove(packed), pos.sideToMove) << c.fen;
        ASSERT_EQ(UnpackPosition(packed, back), "") << c.fen;
        Position capped = pos;
        capped.rule50 = std::min(pos.rule50, 255);
        // gamePly is twice the move number, plus 1 for Black, and the move number has one byte.
        // White at move 300 has gamePly 600, which comes back as 255 * 2 = 510.
        capped.gamePly = std::min(pos.gamePly / 2, 255) * 2 + pos.sideToMove;
        EXPECT_EQ(back.Fen(), capped.Fen()) << c.fen;
        // Compared with the uncapped position, so the clipped counters must not enter the key.
        EXPECT_EQ(back.key, pos.key) << c.fen;
    }
}

TEST(PackedPosition, BytesFollowTheDocumentedLayout) {
    Position pos;
    ASSERT_EQ(pos.SetFen("4k3/8/8/8/4Pp2/8/8/R3K3 b Q e3 0 25"), "");
    const PackedPosition p = PackPosition(pos, -300, ResultWin);
    // a1 rook, e1 king, e4 pawn, f4 black pawn, e8 black king.
    const uint64_t occupancy =
        (1ULL << A1) | (1ULL << E1) | (1ULL << E4) | (1ULL << F4) | (1ULL << E8);
    // Lowest byte first, one rank per byte: a1 and e1 make byte 0 equal 0x11, e4 and f4 make byte
    // 3 equal 0x30.
    for (int i = 0; i < 8; i++) EXPECT_EQ(p.bytes[i], uint8_t(occupancy >> (8 * i))) << i;
    EXPECT_EQ(p.bytes[8], 0x64);   // rook (4), then king (6) in the high nibble
    EXPECT_EQ(p.bytes[9], 0x91);   // white pawn (1), then black pawn (8 + 1)
    EXPECT_EQ(p.bytes[10], 0x0E);  // black king (8 + 6), unused nibble 0
    for (int i = 11; i < 24; i++) EXPECT_EQ(p.bytes[i], 0) << i;
    // -300 is 0xFED4 in 16-bit two's complement, so 0xD4 comes first and 0xFE second.
    EXPECT_EQ(p.bytes[24], uint8_t(-300 & 0xFF));
    EXPECT_EQ(p.bytes[25], uint8_t((-300 >> 8) & 0xFF));
    EXPECT_EQ(p.bytes[26], ResultWin);
    EXPECT_EQ(p.bytes[27], Black);
    EXPECT_EQ(p.bytes[28], E3);
    EXPECT_EQ(p.bytes[29], 2);  // white queen side
    EXPECT_EQ(p.bytes[30], 0);
    // The move number is stored, not gamePly, which is 51 here.
    EXPECT_EQ(p.bytes[31], 25);
}

TEST(PackedPosition, MalformedRecordsAreRejected) {
    Position pos;
    ASSERT_EQ(pos.SetFen(StartFen), "");
    const PackedPosition good = PackPosition(pos, 0, ResultDraw);
    struct Case {
        int byte;
        uint8_t value;
        const char* what;
    };
    // Byte 4 is rank 5, empty at the start, so 0x01 there adds a5 as a 33rd piece, one more than
    // the 32 nibbles of bytes 8 to 23 can describe.
    const Case cases[] = {
        {8, 0x07, "piece type 7"},
        {8, 0x00, "an empty nibble for an occupied square"},
        {27, 2, "side to move 2"},
        {28, 65, "en-passant square 65"},
        {0, 0x00, "a missing rank of pieces leaves nibbles past the last piece"},
        {4, 0x01, "33 occupied squares"},
    };
    for (const Case& c : cases) {
        PackedPosition bad = good;
        bad.bytes[c.byte] = c.value;
        Position back;
        back.SetFen(StartFen);
        EXPECT_NE(UnpackPosition(bad, back), "") << c.what;
        EXPECT_EQ(back.Fen(), pos.Fen()) << c.what;  // the position is kept
    }
}

}  // namespace
