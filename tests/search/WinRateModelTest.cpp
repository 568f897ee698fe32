// The win/draw/loss model, the normalised centipawns, and the wdl field of the UCI info lines.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <utility>

#include "app/CommandLoop.h"
#include "search/WinRateModel.h"
#include "support/ConsoleSupport.h"
#include "support/EngineProcess.h"
#include "support/TestEngine.h"

namespace {

const ScoreScale Scales[] = {ScoreScale::Network, ScoreScale::HandWritten};

TEST(WinRateModel, ChancesSumToAThousandAndFollowTheScore) {
    for (const ScoreScale scale : Scales)
        for (int material : {0, 10, 30, 58, 78, 90}) {
            const auto chances = [&](int cp) { return ScoreWinDrawLoss(cp, material, scale); };
            WinDrawLoss previous = chances(-3000);
            for (int cp = -3000; cp <= 3000; cp += 10) {
                const WinDrawLoss wdl = chances(cp);
                EXPECT_EQ(wdl.win + wdl.draw + wdl.loss, 1000) << cp << " " << material;
                EXPECT_GE(wdl.win, 0);
                EXPECT_GE(wdl.draw, 0);
                EXPECT_GE(wdl.loss, 0);
                EXPECT_GE(wdl.win, previous.win) << cp << " " << material;
                EXPECT_LE(wdl.loss, previous.loss) << cp << " " << material;
                // The model is the same from either side.
                EXPECT_EQ(chances(-cp).win, wdl.loss) << cp << " " << material;
                previous = wdl;
            }
            EXPECT_GT(chances(3000).win, 950) << material;
            const WinDrawLoss even = chances(0);
            EXPECT_EQ(even.win, even.loss);
            EXPECT_GT(even.draw, 0);
        }
}

TEST(WinRateModel, NormalisedHundredIsAnEvenChanceOfWinning) {
    for (const ScoreScale scale : Scales)
        for (int material : {12, 30, 58, 78}) {
            // The reported 100 lies where the model's win chance crosses one half.
            int cp = 0;
            while (NormalisedCp(cp, material, scale) < 100) cp++;
            EXPECT_NEAR(ScoreWinDrawLoss(cp, material, scale).win, 500, 10) << material;
            EXPECT_EQ(NormalisedCp(-cp, material, scale), -NormalisedCp(cp, material, scale));
            EXPECT_EQ(NormalisedCp(0, material, scale), 0);
        }
    // The hand-written evaluation's centipawns are steeper: the same score means less.
    EXPECT_LT(NormalisedCp(100, 62, ScoreScale::HandWritten), NormalisedCp(100, 62));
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

// A small edge in the net's centipawns and the same edge converted to the hand-written ones add
// about as much to the expected score, by the two models.
TEST(WinRateModel, NetCentipawnsConvertToHandWrittenOnesOfTheSameWeight) {
    const auto gain = [](int cp, int material, ScoreScale scale) {
        const WinDrawLoss wdl = ScoreWinDrawLoss(cp, material, scale);
        const WinDrawLoss even = ScoreWinDrawLoss(0, material, scale);
        return (wdl.win - wdl.loss) - (even.win - even.loss);
    };
    for (int material : {20, 30, 45, 58, 70})
        for (int cp : {20, 40}) {
            const double factor = HandWrittenPerNetCp(material);
            const int net = gain(cp, material, ScoreScale::Network);
            const int hand = gain(int(std::lround(cp * factor)), material, ScoreScale::HandWritten);
            EXPECT_NEAR(hand, net, 0.15 * net + 3) << material << " " << cp << " " << factor;
        }
    // The net's scores are the flatter ones in the middlegame; the factor stays bounded.
    EXPECT_GT(HandWrittenPerNetCp(58), 1.1);
    for (int material = 0; material <= 90; material++) {
        EXPECT_GE(HandWrittenPerNetCp(material), 0.5) << material;
        EXPECT_LE(HandWrittenPerNetCp(material), 2.5) << material;
    }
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

// An info line's cp and wdl come from the model of the evaluation that searched: some search
// score maps to both the shown cp and the shown chances by the model in use.
TEST(WinRateModel, InfoLinesReadTheScoreByTheEvaluationInUse) {
    TestEngine engine;
    engine.settings.minTimeToShowStats = 0;
    CommandLoop loop(engine);
    loop.Dispatch("setoption name UCI_ShowWDL value true");
    const std::string fen = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";
    Position pos;
    ASSERT_EQ(pos.SetFen(fen), "");
    const int material = MaterialCount(pos);
    for (const auto& [useNet, scale] :
         {std::pair{true, ScoreScale::Network}, std::pair{false, ScoreScale::HandWritten}}) {
        loop.Dispatch(std::string("setoption name UseNNUE value ") + (useNet ? "true" : "false"));
        const auto lines = SplitLines(Captured([&] {
            loop.Dispatch("position fen " + fen);
            loop.Dispatch("go depth 7");
        }));
        int checked = 0;
        for (const std::string& line : lines) {
            if (Field(line, "score") != "cp" || line.find("bound") != std::string::npos) continue;
            const int shown = std::stoi(Field(line, "cp"));
            std::istringstream words(line.substr(line.find(" wdl ") + 5));
            int win = -1, draw = -1, loss = -1;
            words >> win >> draw >> loss;
            bool found = false;
            for (int cp = -2000; cp <= 2000 && !found; cp++) {
                const WinDrawLoss wdl = ScoreWinDrawLoss(cp, material, scale);
                found = NormalisedCp(cp, material, scale) == shown && wdl.win == win &&
                        wdl.draw == draw && wdl.loss == loss;
            }
            EXPECT_TRUE(found) << useNet << " " << line;
            checked++;
        }
        EXPECT_GT(checked, 3) << useNet;
    }
}

}  // namespace
