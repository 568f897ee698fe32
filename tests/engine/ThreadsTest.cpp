// Several search threads: node limits over all threads, stop and quit during a search, changing
// the number of threads, and the same answers as one thread where the search is forced.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GoCommand.h"
#include "support/ConsoleSupport.h"
#include "support/EngineProcess.h"
#include "support/TestEngine.h"
#include "ui/UciOutput.h"

namespace {

// A listener that keeps the info lines and the best move.
class Recorder : public SearchListener {
  public:
    // Copies each info, so the tests can read the whole list after Search has returned;
    // infos.back() is then the last line reported.
    void OnInfo(const SearchInfo& info) override { infos.push_back(info); }
    void OnCurrentMove(int, Move, int) override {}
    void OnBestMove(Move move, Move) override { best = move; }
    void OnMessage(const std::string&) override {}
    std::vector<SearchInfo> infos;
    Move best = 0;
};

// The node limit is the only limit set, so the search ends by its count. The total may overshoot
// by less than 6000 nodes: a limit of 5000 allows 5000 to 10999, one of 200000 allows 200000 to
// 205999.
TEST(Threads, NodeLimitCountsEveryThread) {
    TestEngine engine;
    engine.SetThreads(2);
    ASSERT_TRUE(
        engine.SetPosition("r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8"));
    for (int64_t limit : {5000, 200000}) {
        SearchLimits limits;
        limits.nodeLimit = limit;
        Recorder out;
        engine.Search(limits, out);
        const int64_t total = engine.SearchNodes();
        EXPECT_GE(total, limit);
        EXPECT_LT(total, limit + 6000) << "both threads run at most a few polls past the limit";
        // An ASSERT, because back() on an empty vector is undefined.
        ASSERT_FALSE(out.infos.empty());
        EXPECT_EQ(out.infos.back().nodes, total);  // the last line counts every thread
        EXPECT_GT(engine.MainWorker().Nodes(), 0);
        // Strictly less: if the main worker had searched every node itself, the two counts would
        // be equal.
        EXPECT_LT(engine.MainWorker().Nodes(), total);  // the helper searched too
    }
}

TEST(Threads, ForcedAnswersAgreeWithOneThread) {
    struct Case {
        const char* fen;
        const char* best;
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8"},  // mate in one
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", "b1b7"},    // mate in two
        {"k7/8/8/8/8/8/1Q6/7K b - - 0 1", "a8a7"},      // the only move
    };
    // A new engine for each thread count, so no count profits from what an earlier one stored. The
    // three positions within a count share one engine.
    for (int threads : {1, 2, 3}) {
        TestEngine engine;
        engine.SetThreads(threads);
        for (const Case& c : cases) {
            ASSERT_TRUE(engine.SetPosition(c.fen));
            SearchLimits limits;
            // The longest forced line, mate in two, takes three plies, so depth 10 leaves ample
            // room to find it.
            limits.depthLimit = 10;
            Recorder out;
            engine.Search(limits, out);
            EXPECT_EQ(MoveToText(out.best), c.best) << c.fen << " with " << threads << " threads";
        }
    }
}

TEST(Threads, ChangingTheThreadsBetweenSearches) {
    TestEngine engine;
    CommandLoop loop(engine);
    // Grows, shrinks and grows again, with a search after each change to show that the new set of
    // threads works. The last value, 2, is the one the refused option below must report as kept.
    for (int threads : {4, 1, 2}) {
        EXPECT_EQ(Dispatch(loop, "setoption name Threads value " + std::to_string(threads)), "");
        EXPECT_EQ(engine.Threads(), threads);
        EXPECT_EQ(engine.settings.threads, threads);
        const std::string out = Dispatch(loop, "go depth 6");
        EXPECT_NE(out.find("\nbestmove "), std::string::npos) << out;
    }
    EXPECT_EQ(
        Dispatch(loop, "setoption name Threads value 0"),
        "info string option Threads takes a whole number from 1 to 1024, not \"0\"; it stays 2\n");
    EXPECT_EQ(Dispatch(loop, "setoption name Clear Hash"), "");
    EXPECT_EQ(engine.HashFullPermill(), 0);
}

TEST(Threads, StopAndQuitDuringATwoThreadSearch) {
    {
        EngineProcess engine;
        engine.Send("setoption name Threads value 2");
        engine.Send("position startpos");
        engine.Send("go infinite");
        // Gives the search 0.3 seconds to get going, so that stop arrives in the middle of it.
        usleep(300000);
        engine.Send("stop");
        bool timedOut = false;
        auto lines =
            engine.ReadUntil([](const std::string& l) { return StartsWith(l, "bestmove "); },
                             AnswerWaitMs, &timedOut);
        ASSERT_FALSE(timedOut);
        // A second search in the same process shows that the threads can start again after a stop.
        engine.Send("go depth 8");
        lines = engine.ReadUntil([](const std::string& l) { return StartsWith(l, "bestmove "); },
                                 AnswerWaitMs, &timedOut);
        ASSERT_FALSE(timedOut);
        engine.Send("quit");
        engine.ReadToExit(AnswerWaitMs);
        EXPECT_EQ(engine.ExitCode(), 0);
    }
    {
        EngineProcess engine;
        engine.Send("setoption name Threads value 2");
        engine.Send("go infinite");
        usleep(300000);
        // Here quit comes while the search is still running, not after it as above. The process
        // must still print its bestmove and exit with code 0.
        engine.Send("quit");
        const std::string rest = engine.ReadToExit(AnswerWaitMs);
        EXPECT_EQ(engine.ExitCode(), 0);
        EXPECT_NE(rest.find("bestmove "), std::string::npos) << rest;
    }
}

}  // namespace
