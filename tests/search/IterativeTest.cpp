// Iterative deepening, the info and bestmove lines, and score conversion.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "app/CommandLoop.h"
#include "support/ConsoleSupport.h"
#include "support/EngineProcess.h"
#include "support/TestEngine.h"

namespace {

// An engine with its command loop.
class Iterative : public ::testing::Test {
  protected:
    // Output of one search of fen with the words of a go command, from a new game.
    std::vector<std::string> Search(const std::string& fen, const std::string& go) {
        return SplitLines(Captured([&] {
            engine.NewGame();
            loop.Dispatch("position fen " + fen);
            loop.Dispatch("go " + go);
        }));
    }

    TestEngine engine;
    CommandLoop loop{engine};
};

// The value after a word in an info line ("" if absent).
std::string Field(const std::string& line, const std::string& word) {
    size_t at = line.find(" " + word + " ");
    if (at == std::string::npos) return "";
    size_t start = at + word.size() + 2;
    return line.substr(start, line.find(' ', start) - start);
}

TEST_F(Iterative, RootsWithoutMoves) {
    auto mated = Search("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "depth 5");
    EXPECT_EQ(mated, (std::vector<std::string>{"info depth 0 score mate 0", "bestmove (none)"}));
    auto stalemate = Search("7k/8/6QK/8/8/8/8/8 b - - 0 1", "depth 5");
    EXPECT_EQ(stalemate, (std::vector<std::string>{"info depth 0 score cp 0", "bestmove (none)"}));
}

TEST_F(Iterative, ShortMatesEndTheSearch) {
    // White mates in one: the search stops after the iteration that finds it.
    auto lines = Search("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "depth 20");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "bestmove a1a8");
    const std::string& last = lines[lines.size() - 2];
    EXPECT_EQ(Field(last, "score"), "mate") << last;
    EXPECT_NE(last.find("score mate 1 "), std::string::npos) << last;
    EXPECT_LT(std::stoi(Field(last, "depth")), 20);
    EXPECT_EQ(last.find("lowerbound"), std::string::npos);

    // Black to move is mated in one whatever it does.
    lines = Search("k7/8/1K6/8/8/8/8/7R b - - 0 1", "depth 20");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find("score mate -1 "), std::string::npos)
        << lines[lines.size() - 2];
}

TEST_F(Iterative, UciShowsEveryDepthAndTheBestMoveOfTheLastLine) {
    engine.settings.minTimeToShowStats = 500;  // the console's minimum time: not under UCI
    auto lines = Search(StartFen, "depth 3");
    ASSERT_EQ(lines.size(), 4u);
    for (int depth = 1; depth <= 3; depth++)
        EXPECT_TRUE(StartsWith(lines[size_t(depth - 1)],
                               "info depth " + std::to_string(depth) + " seldepth "))
            << lines[size_t(depth - 1)];
    EXPECT_NE(lines[2].find(" hashfull "), std::string::npos);
    EXPECT_NE(lines[2].find(" pv "), std::string::npos);
    EXPECT_NE(lines[2].back(), ' ');
    // The reported best move is the first move of the principal variation, the expected reply its
    // second.
    EXPECT_EQ(lines[3], "bestmove " + Field(lines[2], "pv") + " ponder " +
                            Field(lines[2], Field(lines[2], "pv")));
}

// The console shows the depths finished after the minimum time, and the result once, with all
// its lines; a mate is shown at once, with the other lines of its depth.
TEST_F(Iterative, ConsoleShowsTheDepthsAfterTheMinimumTime) {
    const bool wasConsole = IsConsole;
    IsConsole = true;
    engine.settings.minTimeToShowStats = 60000;
    const struct {
        const char* fen;
        int multiPV;
        std::vector<std::string> depths;  // the depth column of the lines shown, in order
    } cases[] = {
        {StartFen, 1, {"3"}},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, {"1", "1", "1", "2", "2", "2", "3", "3", "3"}},
    };
    for (const auto& c : cases) {
        engine.settings.multiPV = c.multiPV;
        std::vector<std::string> depths;
        for (const std::string& line : Search(c.fen, "depth 3")) {
            // The depth column, right-aligned: "  3/5  ..."; wrapped moves go on below.
            const size_t at = line.find_first_not_of(' ');
            const std::string first =
                at == std::string::npos ? "" : line.substr(at, line.find_first_of(" /", at) - at);
            if (!first.empty() && std::all_of(first.begin(), first.end(), [](char ch) {
                    return std::isdigit(static_cast<unsigned char>(ch));
                }))
                depths.push_back(first);
        }
        EXPECT_EQ(depths, c.depths) << c.fen;
    }
    engine.settings.multiPV = 1;
    IsConsole = wasConsole;
}

TEST_F(Iterative, NodeLimitStopsAtTheFirstPollAfterIt) {
    auto lines = Search(StartFen, "nodes 100000");
    ASSERT_GE(lines.size(), 2u);
    int64_t nodes = std::stoll(Field(lines[lines.size() - 2], "nodes"));
    EXPECT_EQ(engine.MainWorker().PollInterval(), 1024);
    EXPECT_GE(nodes, 100000);
    EXPECT_LT(nodes, 100000 + 1024 + 200);
    lines = Search(StartFen, "nodes 33000");  // 33000 & 32767 = 232, below the usual interval
    EXPECT_EQ(engine.MainWorker().PollInterval(), 232);
    EXPECT_LT(std::stoll(Field(lines[lines.size() - 2], "nodes")), 33000 + 232 + 200);
}

TEST_F(Iterative, SingleLegalMoveIsPlayedAtOnce) {
    // The king's only move; a long clock is not used.
    auto lines = Search("k7/8/8/8/8/8/1Q6/7K b - - 0 1", "wtime 600000 btime 600000");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(StartsWith(lines.back(), "bestmove a8a7")) << lines.back();
    EXPECT_LE(std::stoll(Field(lines[lines.size() - 2], "nodes")), 1024 + 100);
}

TEST_F(Iterative, RepeatedSearchesAreDeterministic) {
    auto first =
        Search("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "depth 9");
    const int64_t nodes = engine.MainWorker().Nodes();
    auto second =
        Search("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "depth 9");
    EXPECT_EQ(engine.MainWorker().Nodes(), nodes);
    EXPECT_EQ(first.back(), second.back());
}

TEST(SearchPV, LegalPrefixStopsAtTheFirstIllegalMove) {
    Position pos;
    ASSERT_EQ(pos.SetFen(StartFen), "");
    PVLine pv{};
    pv.length = 3;
    pv.moves[1] = MakeMoveCode(E2, E4);
    pv.moves[2] = MakeMoveCode(E7, E5);
    pv.moves[3] = MakeMoveCode(E4, E5);  // blocked
    EXPECT_EQ(LegalPrefix(pos, pv),
              (std::vector<Move>{MakeMoveCode(E2, E4), MakeMoveCode(E7, E5)}));
    pv.length = 0;
    EXPECT_TRUE(LegalPrefix(pos, pv).empty());
}

TEST_F(Iterative, ConsoleMoveCommandPlaysTheBestMove) {
    std::string out = Dispatch(loop, "m 0");
    EXPECT_EQ(engine.settings.defaultMoveTime, 0);
    ASSERT_EQ(engine.Record().size(), 1u);
    EXPECT_NE(out.find("bestmove " + MoveToText(engine.Record()[0].move)), std::string::npos);
    EXPECT_EQ(engine.GetPosition().sideToMove, Black);
}

TEST_F(Iterative, ThinkModeFromTheCommandLine) {
    int code = -1;
    auto lines =
        SplitLines(RunEngine({"go", "1", "6k1/5ppp/8/8/8/8/8/R5K1", "w", "-", "-"}, "", &code));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "bestmove a1a8");
    EXPECT_EQ(code, 0);
}

}  // namespace
