// Game files: games written and read back whole (castling, en passant, promotion, scores at the
// int16 limits), and the errors of bytes that are no game file, are cut off or hold no position or
// an illegal move.

#include <gtest/gtest.h>

#include "moves/GameFile.h"
#include "moves/MoveTestSupport.h"

using namespace movetest;

namespace {

// The legal move of pos with this coordinate text.
Move MoveByText(const Position& pos, const std::string& text) {
    for (Move m : LegalMoves(pos))
        if (MoveToText(m) == text) return m;
    ADD_FAILURE() << text << " is not legal in " << pos.Fen();
    return 0;
}

// A game from fen with these moves and scores.
RecordedGame MakeGame(const std::string& fen, const std::vector<std::string>& moves,
                      const std::vector<int>& scores, int result) {
    RecordedGame game;
    SetFen(game.start, fen);
    game.result = result;
    Position pos = game.start;
    for (size_t i = 0; i < moves.size(); i++) {
        const Move m = MoveByText(pos, moves[i]);
        game.plies.push_back({m, scores[i]});
        UndoInfo undo;
        pos.MakeMove(m, undo);
    }
    return game;
}

TEST(GameFile, GamesComeBackWholeAndReplayLegally) {
    const std::vector<RecordedGame> games = {
        // Castling, a double step taken en passant, a promotion with capture.
        MakeGame("r3k2r/6P1/8/8/4p3/8/3P4/R3K2R w KQkq - 3 20",
                 {"e1g1", "e8c8", "d2d4", "e4d3", "g7h8q", "d8h8"},
                 {35, -12, 0, 40000, -40000, 12345}, ResultDraw),
        MakeGame(StartFen, {}, {}, ResultWin),
        MakeGame(StartFen, {"e2e4", "e7e5", "g1f3"}, {20, 18, 25}, ResultLoss),
    };
    std::string bytes(GameFileMagic);
    for (const RecordedGame& game : games) AppendGameBytes(game, bytes);
    // About four bytes a position: 34 per game and four per ply.
    EXPECT_EQ(bytes.size(), 8u + 3 * 34 + 9 * 4);

    GameFileReader reader(bytes);
    RecordedGame read;
    for (const RecordedGame& game : games) {
        ASSERT_TRUE(reader.Next(read)) << reader.Error();
        EXPECT_EQ(read.start.Fen(), game.start.Fen());
        EXPECT_EQ(read.result, game.result);
        ASSERT_EQ(read.plies.size(), game.plies.size());
        std::vector<std::string> seen;
        EXPECT_EQ(ReplayGame(read,
                             [&](const Position& pos, const GamePly& ply) {
                                 seen.push_back(pos.Fen() + " " + MoveToText(ply.move));
                             }),
                  "");
        for (size_t i = 0; i < game.plies.size(); i++) {
            EXPECT_EQ(read.plies[i].move, game.plies[i].move);
            EXPECT_EQ(read.plies[i].score, std::clamp(game.plies[i].score, -32767, 32767));
        }
        EXPECT_EQ(seen.size(), game.plies.size());
    }
    EXPECT_FALSE(reader.Next(read));
    EXPECT_EQ(reader.Error(), "");
    EXPECT_EQ(reader.WholeLength(), bytes.size());
}

TEST(GameFile, BytesThatAreNoGamesStopTheReaderWithTheReason) {
    std::string good(GameFileMagic);
    AppendGameBytes(MakeGame(StartFen, {"e2e4", "e7e5"}, {20, 18}, ResultDraw), good);
    const size_t whole = good.size();
    std::string illegal = good;
    const Move e2e5 = MakeMoveCode(E2, E5);  // the first move made e2e5
    illegal[whole - 8] = char(e2e5 & 0xFF);
    illegal[whole - 7] = char(e2e5 >> 8);
    std::string noPosition = good;
    noPosition[8] = 0;  // the first rank left out of the occupancy: more piece codes than pieces

    struct Case {
        const char* name;
        std::string bytes;
        bool firstGame;  // the first game reads
        bool cutOff;
        const char* error;  // part of the reader's or the replay's error
    };
    const Case cases[] = {
        {"records", std::string(64, '\1'), false, false, "not a game file"},
        {"empty", "", false, false, "not a game file"},
        {"cut in the plies", good.substr(0, whole - 2), false, true, "cut off"},
        {"cut in the start", good + good.substr(8, 20), true, true, "cut off at byte 50"},
        {"no position", noPosition, false, false, "no position"},
        {"illegal move", illegal, true, false, "e2e5 is not legal"},
    };
    for (const Case& c : cases) {
        GameFileReader reader(c.bytes);
        RecordedGame game;
        const bool first = reader.Next(game);
        EXPECT_EQ(first, c.firstGame) << c.name;
        std::string error = reader.Error();
        if (first) {
            error = ReplayGame(game, [](const Position&, const GamePly&) {});
            if (error.empty()) {
                EXPECT_FALSE(reader.Next(game)) << c.name;
                error = reader.Error();
            }
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(reader.CutOff(), c.cutOff) << c.name;
        if (c.cutOff) {
            EXPECT_EQ(reader.WholeLength(), c.firstGame ? whole : 8u) << c.name;
        }
    }
}

}  // namespace
