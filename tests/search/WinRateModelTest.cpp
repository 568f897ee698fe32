// The win/draw/loss model, the normalised centipawns, and the wdl field of the UCI info lines.

#include <gtest/gtest.h>

#include <sstream>

#include "app/CommandLoop.h"
#include "search/WinRateModel.h"
#include "support/ConsoleSupport.h"
#include "support/EngineProcess.h"
#include "support/TestEngine.h"

namespace {

TEST(WinRateModel, ChancesSumToAThousandAndFollowTheScore) {
    for (int material : {0, 10, 30, 58, 78, 90}) {
        WinDrawLoss previous = ScoreWinDrawLoss(-3000, material);
        for (int cp = -3000; cp <= 3000; cp += 10) {
            const WinDrawLoss wdl = ScoreWinDrawLoss(cp, material);
            EXPECT_EQ(wdl.win + wdl.draw + wdl.loss, 1000) << cp << " " << material;
            EXPECT_GE(wdl.win, 0);
            EXPECT_GE(wdl.draw, 0);
            EXPECT_GE(wdl.loss, 0);
            EXPECT_GE(wdl.win, previous.win) << cp << " " << material;
            EXPECT_LE(wdl.loss, previous.loss) << cp << " " << material;
            // The model is the same from either side.
            const WinDrawLoss mirrored = ScoreWinDrawLoss(-cp, material);
            EXPECT_EQ(mirrored.win, wdl.loss) << cp << " " << material;
            previous = wdl;
        }
        EXPECT_GT(ScoreWinDrawLoss(3000, material).win, 950) << material;
        const WinDrawLoss even = ScoreWinDrawLoss(0, material);
        EXPECT_EQ(even.win, even.loss);
        EXPECT_GT(even.draw, 0);
    }
}

TEST(WinRateModel, NormalisedHundredIsAnEvenChanceOfWinning) {
    for (int material : {12, 30, 58, 78}) {
        // The reported 100 lies where the model's win chance crosses one half.
        int cp = 0;
        while (NormalisedCp(cp, material) < 100) cp++;
        EXPECT_NEAR(ScoreWinDrawLoss(cp, material).win, 500, 10) << material;
        EXPECT_EQ(NormalisedCp(-cp, material), -NormalisedCp(cp, material));
        EXPECT_EQ(NormalisedCp(0, material), 0);
    }
    // Table wins and losses are shown as they are and are certain.
    for (int cp : {19000, 19999, 20000}) {
        EXPECT_EQ(NormalisedCp(cp, 20), cp);
        EXPECT_EQ(NormalisedCp(-cp, 20), -cp);
        EXPECT_EQ(ScoreWinDrawLoss(cp, 20).win, 1000);
        EXPECT_EQ(ScoreWinDrawLoss(-cp, 20).loss, 1000);
    }
    EXPECT_EQ(MateWinDrawLoss(3).win, 1000);
    EXPECT_EQ(MateWinDrawLoss(-2).loss, 1000);
    EXPECT_EQ(MateWinDrawLoss(0).loss, 1000);
}

TEST(WinRateModel, MaterialCountsBothSides) {
    Position pos;
    ASSERT_EQ(pos.SetFen(StartFen), "");
    EXPECT_EQ(MaterialCount(pos), 78);
    ASSERT_EQ(pos.SetFen("4k3/8/8/8/8/8/4P3/4K2R w K - 0 1"), "");
    EXPECT_EQ(MaterialCount(pos), 6);
}

// The value after a word in an info line ("" if absent).
std::string Field(const std::string& line, const std::string& word) {
    size_t at = line.find(" " + word + " ");
    if (at == std::string::npos) return "";
    size_t start = at + word.size() + 2;
    return line.substr(start, line.find(' ', start) - start);
}

TEST(WinRateModel, InfoLinesCarryWdlAfterTheScoreWhenAsked) {
    TestEngine engine;
    engine.settings.minTimeToShowStats = 0;
    CommandLoop loop(engine);
    auto run = [&](const std::string& fen, const std::string& go) {
        return SplitLines(Captured([&] {
            loop.Dispatch("position fen " + fen);
            loop.Dispatch(go);
        }));
    };
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    for (const std::string& line : run(start, "go depth 6"))
        EXPECT_EQ(line.find(" wdl "), std::string::npos) << line;

    loop.Dispatch("setoption name UCI_ShowWDL value true");
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // scores near 0
        "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",                         // a mate
        "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",                            // mated: no move
        "7k/8/6QK/8/8/8/8/8 b - - 0 1",                              // stalemate
    };
    int withScore = 0;
    for (const char* fen : fens)
        for (const std::string& line : run(fen, "go depth 6")) {
            if (line.find(" score ") == std::string::npos) continue;
            withScore++;
            // "score cp|mate N [lowerbound|upperbound] wdl W D L"
            size_t at = line.find(" score ") + 7;
            at = line.find(' ', line.find(' ', at) + 1);
            if (line.compare(at, 6, " lower") == 0 || line.compare(at, 6, " upper") == 0)
                at = line.find(' ', at + 1);
            ASSERT_EQ(line.compare(at, 5, " wdl "), 0) << line;
            std::istringstream words(line.substr(at + 5));
            int win = -1, draw = -1, loss = -1;
            words >> win >> draw >> loss;
            EXPECT_EQ(win + draw + loss, 1000) << line;
            EXPECT_TRUE(win >= 0 && draw >= 0 && loss >= 0) << line;
            if (Field(line, "score") == "mate") {
                EXPECT_EQ(std::stoi(Field(line, "mate")) > 0 ? win : loss, 1000) << line;
            }
        }
    EXPECT_GT(withScore, 8);
    const auto stalemate = run(fens[3], "go depth 3");
    EXPECT_EQ(stalemate.front(), "info depth 0 score cp 0 wdl 0 1000 0");
    EXPECT_EQ(run(fens[2], "go depth 3").front(), "info depth 0 score mate 0 wdl 0 0 1000");
}

}  // namespace
