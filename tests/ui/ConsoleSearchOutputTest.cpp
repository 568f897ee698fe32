// The search as the console shows it: scores from White's view, lines in SAN with move numbers,
// wrapping at words, and the last line in words.

#include <gtest/gtest.h>

#include "moves/Notation.h"
#include "support/ConsoleSupport.h"
#include "support/TestEngine.h"
#include "ui/ConsoleSearchOutput.h"

namespace {

// The value counts from the view of side, so the same 51 reads +0.51 for White and -0.51 for
// Black. Zero carries no sign, and a mate count is turned round the same way: -2 for Black becomes
// #2.
TEST(ConsoleSearchOutput, ScoresFromWhitesView) {
    const struct {
        int value;
        bool mate;
        int side;
        const char* text;
    } cases[] = {
        {51, false, White, "+0.51"}, {51, false, Black, "-0.51"},   {-7, false, Black, "+0.07"},
        {0, false, Black, "0.00"},   {-120, false, White, "-1.20"}, {3, true, White, "#3"},
        {3, true, Black, "#-3"},     {-2, true, Black, "#2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WhiteScoreText(c.value, c.mate, c.side), c.text) << c.value;
}

TEST(ConsoleSearchOutput, LinesInSanWithMoveNumbers) {
    const struct {
        const char* fen;
        std::vector<const char*> moves;
        const char* text;
    } cases[] = {
        {StartFen, {"e2e4", "e7e5", "g1f3"}, "1.e4 e5 2.Nf3"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         {"b8c6", "g1f3"},
         "1...Nc6 2.Nf3"},
        {"4k3/1P6/8/8/8/8/8/R3K2R w KQ - 0 30", {"b7b8q", "e8d7", "e1g1"}, "30.b8=Q+ Kd7 31.O-O"},
        {StartFen, {}, ""},
    };
    for (const auto& c : cases) {
        Position pos;
        ASSERT_EQ(pos.SetFen(c.fen), "");
        std::vector<Move> moves;
        // Each move text has to be looked up in the position its predecessors lead to, so a copy
        // walks ahead while pos stays at the start of the line, where LineSan begins.
        Position walk = pos;
        for (const char* text : c.moves) {
            const Move m = FindMoveText(walk, text);
            // 0 stands for no move found; the assertion stops the test before such a value reaches
            // MakeMove.
            ASSERT_NE(m, 0) << text;
            moves.push_back(m);
            UndoInfo undo;
            walk.MakeMove(m, undo);
        }
        EXPECT_EQ(LineSan(pos, moves), c.text) << c.fen;
    }
}

// A line may fill the width exactly: "aaaa bbbb" is 9 characters and stays whole at width 9.
// Continuation lines count their indent, and a word longer than the width is kept in one piece.
TEST(ConsoleSearchOutput, WrapsAtWordsWithTheMovesIndented) {
    const struct {
        const char* text;
        size_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"a bb ccc", 80, {"a bb ccc"}},
        {"12 +0.35 1.e4 e5 2.Nf3", 16, {"12 +0.35 1.e4 e5", "         2.Nf3"}},
        {"aaaa bbbb cccc dddd", 9, {"aaaa bbbb", "   cccc", "   dddd"}},
        {"overlongword x", 4, {"overlongword", "   x"}},
    };
    for (const auto& c : cases) {
        // 9 is the length of "12 +0.35 ", so the wrapped moves line up under 1.e4.
        const size_t indent = c.width == 16 ? 9 : 3;
        EXPECT_EQ(WrapWords(c.text, c.width, indent), c.lines) << c.text;
    }
}

// A search reported for a person: lines that only bound the score and the current move are left
// out; the end says the move in SAN.
TEST(ConsoleSearchOutput, ReportsWithoutUciWords) {
    TestEngine engine;
    for (const bool plays : {false, true}) {
        ConsoleSearchOutput output(engine.GetPosition(), plays);
        const Move e4 = FindMoveText(engine.GetPosition(), "e4");
        SearchInfo info;
        info.depth = 3;
        info.selDepth = 5;
        info.score = 20;  // 46 centipawns: no root told, nothing to normalise by
        info.timeMs = 1234;
        info.nodes = 12345;
        info.pv = {e4};
        const std::string out = Captured([&] {
            SearchInfo bound = info;
            bound.bound = InfoLower;
            output.OnInfo(bound);
            output.OnCurrentMove(3, e4, 1);
            output.OnInfo(info);
            output.OnBestMove(e4, 0);
        });
        const auto lines = Lines(out);
        ASSERT_EQ(lines.size(), 3u) << out;
        EXPECT_EQ(lines[1], "  3/5     +0.46      1.234   12.3k   1.e4\r");
        EXPECT_EQ(lines[2], plays ? "Norvex plays e4\r" : "Best move: e4\r");
    }
}

// A search stopped after a fail high plays a move whose line only bounds the score: that line is
// shown, its score marked as a bound from White's view, before the move is named. A bound that a
// later line settled, or one for the move already shown, stays hidden.
TEST(ConsoleSearchOutput, MovePlayedAfterAFailHighHasItsLineShown) {
    const char* const AfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    const struct {
        const char* fen;
        std::vector<std::pair<const char*, int>> reports;  // first move and bound of each line
        const char* best;
        std::vector<std::string> shown;  // the lines after the header
    } cases[] = {
        {StartFen,
         {{"e4", InfoExact}, {"d4", InfoLower}},
         "d4",
         {"  3/5     +0.46      1.234   12.3k   1.e4\r",
          "  3/5   >=+0.46      1.234   12.3k   1.d4\r", "Norvex plays d4\r"}},
        {AfterE4,
         {{"e5", InfoExact}, {"d5", InfoLower}},
         "d5",
         {"  3/5     -0.46      1.234   12.3k   1...e5\r",
          "  3/5   <=-0.46      1.234   12.3k   1...d5\r", "Norvex plays d5\r"}},
        // No line shown before the stop: the bound line is the only one.
        {StartFen,
         {{"d4", InfoUpper}, {"d4", InfoLower}},
         "d4",
         {"  3/5   >=+0.46      1.234   12.3k   1.d4\r", "Norvex plays d4\r"}},
        // The fail high of the move shown, and one a whole line followed.
        {StartFen,
         {{"e4", InfoExact}, {"e4", InfoLower}},
         "e4",
         {"  3/5     +0.46      1.234   12.3k   1.e4\r", "Norvex plays e4\r"}},
        {StartFen,
         {{"e4", InfoExact}, {"d4", InfoLower}, {"d4", InfoExact}},
         "d4",
         {"  3/5     +0.46      1.234   12.3k   1.e4\r",
          "  3/5     +0.46      1.234   12.3k   1.d4\r", "Norvex plays d4\r"}},
    };
    for (const auto& c : cases) {
        TestEngine engine;
        ASSERT_TRUE(engine.SetPosition(c.fen));
        ConsoleSearchOutput output(engine.GetPosition(), true);
        const std::string out = Captured([&] {
            for (const auto& [move, bound] : c.reports) {
                SearchInfo info;
                info.depth = 3;
                info.selDepth = 5;
                info.score = 20;  // 46 centipawns
                info.timeMs = 1234;
                info.nodes = 12345;
                info.bound = bound;
                info.pv = {FindMoveText(engine.GetPosition(), move)};
                output.OnInfo(info);
            }
            output.OnBestMove(FindMoveText(engine.GetPosition(), c.best), 0);
        });
        auto lines = Lines(out);
        if (!lines.empty()) lines.erase(lines.begin());  // the header
        EXPECT_EQ(lines, c.shown) << c.fen << " " << c.best;
    }
}

}  // namespace
