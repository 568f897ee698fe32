// The UCI protocol through a pipe, as GUIs and match runners use it: commands during a search,
// searches that wait for stop or ponderhit, every kind of go limit, several principal variations.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/ConsoleSupport.h"
#include "support/EngineProcess.h"
#include "support/TempFolder.h"

namespace {

bool IsBestMove(const std::string& line) { return StartsWith(line, "bestmove "); }

// The word after "bestmove".
std::string BestMoveOf(const std::string& line) { return line.substr(9, line.find(' ', 9) - 9); }

// The value after a word in an info line ("" if absent).
std::string Field(const std::string& line, const std::string& word) {
    size_t at = line.find(" " + word + " ");
    if (at == std::string::npos) return "";
    size_t start = at + word.size() + 2;
    return line.substr(start, line.find(' ', start) - start);
}

// A search's lines up to its best move, which must come within timeoutMs.
std::vector<std::string> UntilBestMove(EngineProcess& engine, int timeoutMs = 10000) {
    bool timedOut = false;
    auto lines = engine.ReadUntil(IsBestMove, timeoutMs, &timedOut);
    EXPECT_FALSE(timedOut) << "no bestmove";
    return lines;
}

// Lines that come within ms, with no best move among them.
void ExpectNoBestMove(EngineProcess& engine, int ms) {
    bool timedOut = false;
    auto lines = engine.ReadUntil(IsBestMove, ms, &timedOut);
    EXPECT_TRUE(timedOut) << lines.back();
}

TEST(Uci, CommandsSentDuringASearchRunInOrderAfterItsBestMove) {
    EngineProcess engine;
    engine.Send("position startpos");
    engine.Send("go infinite");
    usleep(200000);
    engine.Send("stop\nposition startpos moves e2e4\ngo depth 6");
    UntilBestMove(engine);
    // The second search analyses the new position: a move for Black.
    auto second = UntilBestMove(engine);
    const std::string move = BestMoveOf(second.back());
    EXPECT_TRUE(move[1] == '7' || move[1] == '8') << second.back();
    EXPECT_NE(second[second.size() - 2].find(" depth 6 "), std::string::npos)
        << second[second.size() - 2];
}

TEST(Uci, SearchStoppedAtOnceStillPlaysASearchedMove) {
    // The stop arrives with the go; the answer is still a searched line, not "mate 0" and an empty
    // line with the first move generated.
    for (const char* threads : {"1", "2"}) {
        EngineProcess engine;
        engine.Send(std::string("setoption name Threads value ") + threads);
        engine.Send(
            "position fen 4k3/8/8/8/8/8/3q4/4K3 w - - 0 1");  // Kxd2 takes the queen, Kf1 does not
        engine.Send("go infinite\nstop");
        auto lines = UntilBestMove(engine);
        ASSERT_GE(lines.size(), 2u);
        const std::string& final = lines[lines.size() - 2];
        EXPECT_EQ(Field(final, "score"), "cp") << final;
        EXPECT_EQ(Field(final, "pv"), "e1d2") << final;
        EXPECT_EQ(BestMoveOf(lines.back()), "e1d2") << lines.back();
    }
}

TEST(Uci, InfiniteSearchHoldsItsBestMoveUntilStop) {
    EngineProcess engine;
    engine.Send("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");  // mate in one
    engine.Send("go infinite");
    // However slow the build, the stop comes after the search has shown the mate.
    auto shown = engine.ReadUntil(
        [](const std::string& l) {
            return IsBestMove(l) || l.find(" score mate 1 ") != std::string::npos;
        },
        60000);
    ASSERT_FALSE(shown.empty());
    EXPECT_FALSE(IsBestMove(shown.back())) << shown.back();
    ExpectNoBestMove(engine, 1000);
    engine.Send("isready");
    auto ready = engine.ReadUntil([](const std::string& l) { return l == "readyok"; }, 3000);
    ASSERT_FALSE(ready.empty());
    EXPECT_EQ(ready.back(), "readyok");  // answered during the search
    engine.Send("stop");
    EXPECT_EQ(BestMoveOf(UntilBestMove(engine, 3000).back()), "a1a8");
}

TEST(Uci, PonderSearchWaitsForPonderHitThenPlaysOnTheClock) {
    EngineProcess engine;
    engine.Send("setoption name Ponder value true");
    engine.Send("position startpos moves e2e4 e7e5");
    engine.Send("go ponder wtime 3000 btime 3000");
    ExpectNoBestMove(engine, 1500);  // far past its budget: still pondering
    engine.Send("ponderhit");
    // The budget of a 3-second clock is well under a second from the hit on.
    auto lines = UntilBestMove(engine, 2000);
    EXPECT_TRUE(IsBestMove(lines.back()));

    // A pondering search that has finished its work still waits for the hit.
    engine.Send("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    engine.Send("go ponder wtime 3000 btime 3000");
    ExpectNoBestMove(engine, 500);
    engine.Send("ponderhit");
    EXPECT_EQ(BestMoveOf(UntilBestMove(engine, 2000).back()), "a1a8");
}

TEST(Uci, EveryGoGetsOneBestMoveAndLimitsCombine) {
    EngineProcess engine;
    engine.Send("position startpos");
    engine.Send("go depth 0");
    EXPECT_TRUE(IsBestMove(UntilBestMove(engine).back()));

    engine.Send("go movetime 5000 depth 3");  // the depth comes first
    auto lines = UntilBestMove(engine);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Field(lines[lines.size() - 2], "depth"), "3") << lines[lines.size() - 2];
    EXPECT_LT(std::stoi(Field(lines[lines.size() - 2], "time")), 4000);

    engine.Send("go searchmoves a2a3 depth 5");
    EXPECT_EQ(BestMoveOf(UntilBestMove(engine).back()), "a2a3");

    engine.Send("position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1");  // mate in two
    engine.Send("go mate 2");
    lines = UntilBestMove(engine);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find(" score mate 2 "), std::string::npos)
        << lines[lines.size() - 2];

    engine.Send("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");  // stalemate
    engine.Send("go wtime 1000 btime 1000");
    EXPECT_EQ(UntilBestMove(engine).back(), "bestmove (none)");
}

TEST(Uci, MultiPvShowsRankedLinesAtEveryDepth) {
    // Every line shown at once: the working folder's Norvex.ini lowers the threshold.
    TempFolder dir;
    dir.Write("Norvex.ini", "MIN_TIME_TO_SHOW_STATS=0\n");
    {
        EngineProcess engine({}, dir.path);
        engine.Send("setoption name MultiPV value 3");
        engine.Send("position startpos");
        engine.Send("go depth 5");
        auto lines = UntilBestMove(engine);
        for (int depth = 2; depth <= 5; depth++) {
            std::vector<int> ranks, scores;
            std::vector<std::string> firsts;
            for (const std::string& line : lines)
                if (Field(line, "depth") == std::to_string(depth) &&
                    !Field(line, "multipv").empty() && line.find("bound") == std::string::npos) {
                    ranks.push_back(std::stoi(Field(line, "multipv")));
                    scores.push_back(std::stoi(Field(line, "cp")));
                    firsts.push_back(Field(line, "pv"));
                }
            ASSERT_GE(ranks.size(), 3u) << "depth " << depth;
            EXPECT_EQ(std::vector<int>(ranks.begin(), ranks.begin() + 3),
                      (std::vector<int>{1, 2, 3}))
                << depth;
            EXPECT_GE(scores[0], scores[1]);
            EXPECT_GE(scores[1], scores[2]);
            EXPECT_NE(firsts[0], firsts[1]);
            EXPECT_NE(firsts[1], firsts[2]);
            EXPECT_NE(firsts[0], firsts[2]);
        }
        EXPECT_EQ(BestMoveOf(lines.back()),
                  Field(lines[lines.size() - 4], "pv"));  // the best line's move
    }
}

TEST(Uci, InfoLinesAreWellFormed) {
    TempFolder dir;
    dir.Write("Norvex.ini", "MIN_TIME_TO_SHOW_STATS=0\nMIN_TIME_TO_SHOW_MOVE_STATS=0\n");
    {
        EngineProcess engine({}, dir.path);
        engine.Send("position startpos");
        engine.Send("go depth 4");
        int current = 0, regular = 0;
        for (const std::string& line : UntilBestMove(engine)) {
            if (!StartsWith(line, "info ")) continue;
            if (line.find("currmove") != std::string::npos) {
                current++;
                EXPECT_EQ(line.find(" info ", 1), std::string::npos) << line;
                EXPECT_FALSE(Field(line, "currmove").empty()) << line;
                EXPECT_FALSE(line.substr(line.rfind(' ') + 1).empty()) << line;
                EXPECT_NE(line.find(" currmovenumber "), std::string::npos) << line;
            } else {
                regular++;
                EXPECT_FALSE(Field(line, "hashfull").empty()) << line;
                const int64_t time = std::stoll(Field(line, "time")),
                              nodes = std::stoll(Field(line, "nodes"));
                EXPECT_EQ(std::stoll(Field(line, "nps")), nodes * 1000 / std::max<int64_t>(time, 1))
                    << line;
            }
        }
        EXPECT_GT(current, 0);
        EXPECT_GT(regular, 0);
    }
}

TEST(Uci, EndOfInputStopsOnlySearchesThatWaitForStop) {
    int code = -1;
    auto lines = SplitLines(RunEngine({}, "position startpos\ngo depth 5\n", &code));
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(IsBestMove(lines.back()));
    EXPECT_EQ(lines[lines.size() - 2].find("info depth 5 "), 0u) << lines[lines.size() - 2];
    EXPECT_EQ(code, 0);
    lines = SplitLines(RunEngine({}, "position startpos\ngo infinite\n", &code, "", 5000));
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(IsBestMove(lines.back()));
    EXPECT_EQ(code, 0);
}

}  // namespace
