// SAN, move entry by text, take-back and the legal-move list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/CommandLoop.h"
#include "board/Position.h"
#include "moves/MoveGen.h"
#include "moves/Notation.h"
#include "support/EngineProcess.h"
#include "support/TestEngine.h"
#include "ui/Console.h"
#include "ui/MoveList.h"

namespace {

std::vector<std::string> SanOfPosition(const char* fen) {
    Position pos;
    EXPECT_EQ(pos.SetFen(fen), "") << fen;
    MoveList list;
    int n = GenerateLegal(pos, 0, list);
    return SanForMoves(pos, list, n);
}

bool Has(const std::vector<std::string>& all, const std::string& san) {
    return std::find(all.begin(), all.end(), san) != all.end();
}

TEST(Notation, StartPositionInGenerationOrder) {
    auto san = SanOfPosition(StartFen);
    std::vector<std::string> expected = {"Na3", "Nc3", "Nf3", "Nh3", "a3", "b3", "c3",
                                         "d3",  "e3",  "f3",  "g3",  "h3", "a4", "b4",
                                         "c4",  "d4",  "e4",  "f4",  "g4", "h4"};
    EXPECT_EQ(san, expected);
}

TEST(Notation, SanCases) {
    struct Case {
        const char* fen;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        // Knights on b1 and f3 reach d2; rooks on e1 and e3 reach e2.
        {"k7/8/8/8/8/4RN2/8/1N2R1K1 w - - 0 1",
         {"Nbd2", "Nfd2", "R1e2", "R3e2", "Nd4"},
         {"Nd2", "Re2"}},
        // Queens on h4, e4 and h1 all reach e1: for h4 file and rank both clash.
        {"8/8/k7/8/4Q2Q/8/8/K6Q w - - 0 1", {"Qh4e1", "Qee1", "Q1e1"}, {"Qe1", "Qhe1", "Q4e1"}},
        // Promotions, with capture and check.
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
         {"bxa8=Q+", "bxa8=N", "b8=Q+", "b8=R+", "b8=B", "b8=N"},
         {"bxa8=Q"}},
        // Mate and castling with check.
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", {"Ra8#", "Ra7"}, {"Ra8+"}},
        {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", {"O-O-O+", "Kd2"}, {"O-O-O"}},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", {"O-O", "O-O-O"}, {}},
        // En passant reads like any pawn capture.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", {"exd6", "e6"}, {}},
    };
    for (const Case& c : cases) {
        auto san = SanOfPosition(c.fen);
        for (const char* s : c.present) EXPECT_TRUE(Has(san, s)) << c.fen << " lacks " << s;
        for (const char* s : c.absent) EXPECT_FALSE(Has(san, s)) << c.fen << " has " << s;
    }
}

TEST(Notation, PlayMoveTextFindsCoordinatesAndSanInAnyCase) {
    TestEngine engine;
    const char* const texts[][2] = {
        {"e2e4", "e2e4"}, {"E4", "e2e4"},  {"e4", "e2e4"},
        {"E2E4", "e2e4"}, {"nf3", "g1f3"}, {"NF3", "g1f3"},
    };
    for (const auto& t : texts) {
        ASSERT_TRUE(engine.SetPosition(StartFen));
        ASSERT_TRUE(engine.PlayMove(t[0])) << t[0];
        ASSERT_EQ(engine.Record().size(), 1u);
        EXPECT_EQ(MoveToText(engine.Record()[0].move), t[1]) << t[0];
    }
    // Both a pawn and a bishop capture on c3: the later generated (the pawn) wins.
    ASSERT_TRUE(engine.SetPosition("4k3/8/8/8/8/2p5/1P1B4/4K3 w - - 0 1"));
    ASSERT_TRUE(engine.PlayMove("BXC3"));
    EXPECT_EQ(MoveToText(engine.Record().back().move), "b2c3");
    // En passant by SAN and by coordinates.
    for (const char* text : {"exd6", "e5d6"}) {
        ASSERT_TRUE(engine.SetPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"));
        ASSERT_TRUE(engine.PlayMove(text)) << text;
        EXPECT_EQ(engine.GetPosition().Fen(), "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1");
    }
}

// Castling is O-O or O-O-O in SAN wherever the king and rook start; it is read as SAN, as its
// coordinate text (the king's step in standard chess, king takes own rook in Chess960 and for
// placements other than the standard one) and as the other of those two forms.
TEST(Notation, CastlingInEveryForm) {
    const char* standard = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char* shifted = "1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1";  // king on g1, rooks b1 and h1
    const struct {
        const char* fen;
        bool chess960;
        const char* text;
        const char* move;  // coordinate text of the move found
    } cases[] = {
        {standard, false, "O-O", "e1g1"},  {standard, false, "e1g1", "e1g1"},
        {standard, false, "e1h1", "e1g1"}, {standard, false, "o-o-o", "e1c1"},
        {standard, false, "e1a1", "e1c1"}, {standard, true, "O-O", "e1h1"},
        {standard, true, "e1g1", "e1h1"},  {standard, true, "E1A1", "e1a1"},
        {shifted, false, "O-O", "g1h1"},   {shifted, true, "g1h1", "g1h1"},
        {shifted, true, "O-O-O", "g1b1"},  {shifted, true, "g1c1", "g1b1"},
        {shifted, true, "g1f1", "g1f1"},  // the king's step to f1 is no castling
    };
    for (const auto& c : cases) {
        Position pos;
        ASSERT_EQ(pos.SetFen(c.fen, c.chess960), "");
        const Move m = FindMoveText(pos, c.text);
        EXPECT_EQ(MoveToText(m), c.move) << c.fen << " " << c.text;
    }
    const std::vector<std::string> san = SanOfPosition(shifted);
    EXPECT_TRUE(Has(san, "O-O") && Has(san, "O-O-O") && Has(san, "Kf1")) << san.size();
}

TEST(Notation, UnknownTextChangesNothing) {
    TestEngine engine;
    const Position before = engine.GetPosition();
    for (const char* text : {"e5", "xx", "", "Ke2", "e2e5", "O-O"})
        EXPECT_FALSE(engine.PlayMove(text)) << text;
    EXPECT_EQ(std::memcmp(&before, &engine.GetPosition(), sizeof(Position)), 0);
    EXPECT_TRUE(engine.Record().empty());
}

TEST(Notation, TakeBackRestoresThePositionBitForBit) {
    TestEngine engine;
    const Position before = engine.GetPosition();
    uint64_t startKey = engine.GetPosition().key;
    ASSERT_TRUE(engine.PlayMove("e4"));
    uint64_t afterE4 = engine.GetPosition().key;
    ASSERT_TRUE(engine.PlayMove("e7e5"));
    EXPECT_EQ(engine.Record().back().undo.state.key, afterE4);  // the position before the last move
    engine.TakeBack();
    engine.TakeBack();
    EXPECT_EQ(std::memcmp(&before, &engine.GetPosition(), sizeof(Position)), 0);
    EXPECT_EQ(engine.GetPosition().key, startKey);
    engine.TakeBack();  // nothing left
    EXPECT_EQ(std::memcmp(&before, &engine.GetPosition(), sizeof(Position)), 0);
}

TEST(Notation, PositionCommandPlaysMovesUntilTheFirstIllegalOne) {
    TestEngine engine;
    CommandLoop loop(engine);
    StartOutputCapture();
    loop.Dispatch("position startpos moves e2e4 e7e5 Nf3");
    EXPECT_EQ(engine.Record().size(), 3u);
    EXPECT_EQ(engine.GetPosition().Fen(),
              "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
    loop.Dispatch("position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4 xx e8e7");
    EXPECT_EQ(engine.Record().size(), 1u);
    EXPECT_EQ(engine.GetPosition().Fen(), "4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1");
    loop.Dispatch("position startpos");
    EXPECT_TRUE(engine.Record().empty());
    // Whole games longer than the old 1024-ply record.
    std::string game = "position startpos moves";
    for (int i = 0; i < 300; i++) game += " g1f3 g8f6 f3g1 f6g8";
    loop.Dispatch(game);
    EXPECT_EQ(engine.Record().size(), 1200u);
    // The illegal move is named, once.
    EXPECT_EQ(StopOutputCapture(),
              "info string illegal or unknown move xx; the moves after it are ignored\n");
    EXPECT_EQ(engine.GetPosition().Fen(),
              "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 1200 601");
}

TEST(Notation, MoveListTable) {
    TestEngine engine;
    StartOutputCapture();
    ShowMoveList(engine);
    std::string out = StopOutputCapture();
    EXPECT_NE(out.find("│ Legal moves: 20"), std::string::npos);
    EXPECT_NE(out.find("│ #  │ ean  │ san │ score │"), std::string::npos) << out;
    EXPECT_NE(out.find("│ 20 │"), std::string::npos);
    // Rows are sorted by score, best first.
    int previous = 1 << 30, rows = 0;
    for (const auto& line : SplitLines(out)) {
        // Data rows: "│  n │ ean │ san │ score │".
        if (line.rfind("│", 0) != 0 ||
            line.find_first_of("0123456789") != line.find_first_not_of(" │"))
            continue;
        size_t end = line.rfind("│"), start = line.rfind("│", end - 1);
        int score = std::stoi(line.substr(start + 3, end - start - 3));
        EXPECT_LE(score, previous);
        previous = score;
        rows++;
    }
    EXPECT_EQ(rows, 20);

    ASSERT_TRUE(engine.SetPosition("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"));  // checkmated
    StartOutputCapture();
    ShowMoveList(engine);
    out = StopOutputCapture();
    EXPECT_NE(out.find("No moves\r\n"), std::string::npos);
    EXPECT_NE(out.find("│ Legal moves: 0"), std::string::npos);
    EXPECT_NE(out.find("│ # │ ean │ san │ score │"), std::string::npos);
}

}  // namespace
