// Playing levels: node budgets and noise by level, the choice among the best root moves, and a
// limited search through the engine and its UCI lines.

#include <gtest/gtest.h>

#include <set>

#include "app/CommandLoop.h"
#include "search/PlayingLevel.h"
#include "search/SearchFixture.h"
#include "support/ConsoleSupport.h"
#include "support/EngineProcess.h"
#include "support/TestEngine.h"

namespace {

using norvex_test::SearchFixture;
using norvex_test::SilentListener;

TEST(PlayingLevel, BudgetAndNoiseFollowTheLevel) {
    EXPECT_EQ(LevelNoise(MaxLevelElo), 0);
    EXPECT_EQ(LevelNodes(MinLevelElo - 500), LevelNodes(MinLevelElo));
    EXPECT_EQ(LevelNoise(MaxLevelElo + 500), 0);
    // Nodes grow over the whole range; the noise falls until it is gone, then stays 0.
    for (int elo = MinLevelElo; elo < MaxLevelElo; elo += 80) {
        EXPECT_LT(LevelNodes(elo), LevelNodes(elo + 80)) << elo;
        EXPECT_GE(LevelNoise(elo), LevelNoise(elo + 80)) << elo;
        if (LevelNoise(elo + 80) > 0) {
            EXPECT_GT(LevelNoise(elo), LevelNoise(elo + 80)) << elo;
        }
    }
    EXPECT_GT(LevelNoise(2000), 0);
    // A budget a fast game can spend at the top, a few hundred nodes at the bottom.
    EXPECT_LT(LevelNodes(MinLevelElo), 1000);
    EXPECT_GT(LevelNodes(MaxLevelElo), 5'000'000);
}

TEST(PlayingLevel, ChoiceStaysWithinTheNoiseOfTheBest) {
    struct Case {
        std::vector<int> scores;  // ranked best first
        int elo;
        std::set<int> allowed;  // the lines that may be played
        bool varies;            // whether some seed plays another line than the best
    };
    const int noise = LevelNoise(MinLevelElo);
    const Case cases[] = {
        {{40, 30, 20, 40 - noise - 1}, MinLevelElo, {0, 1, 2}, true},  // the last is a blunder
        {{40, 30, 20, 10}, MaxLevelElo, {0}, false},                   // the top level: no noise
        {{MateScore - 5, 40, 30, 20}, MinLevelElo, {0}, false},        // a mate is played
        {{TbWinScore - 9, TbWinScore - 11, 30}, MinLevelElo, {0}, false},  // so is a table win
        {{-40, -MateScore + 6, -MateScore + 4}, MinLevelElo, {0}, false},  // mated lines: never
        {{300, 0, -50}, MinLevelElo, {0}, false},  // the rest lose too much against the best
        {{25}, MinLevelElo, {0}, false},           // a single line
    };
    for (const Case& c : cases) {
        std::set<int> played;
        for (uint64_t seed = 1; seed <= 200; seed++) {
            Random random(seed);
            played.insert(ChooseLevelLine(c.scores, c.elo, random));
        }
        for (int line : played) EXPECT_TRUE(c.allowed.count(line)) << c.scores[0] << " " << line;
        EXPECT_EQ(played.size() > 1, c.varies) << c.scores[0];
    }
    // The same seed gives the same choice.
    Random a(7), b(7);
    EXPECT_EQ(ChooseLevelLine({40, 30, 20}, MinLevelElo, a),
              ChooseLevelLine({40, 30, 20}, MinLevelElo, b));
}

class LevelSearch : public SearchFixture {
  protected:
    // The move a search of fen plays at this level (0: full strength) with the level's budget.
    Move Played(const char* fen, int elo, uint64_t seed, int multiPV = 1) {
        SearchOptions options;
        options.multiPV = multiPV;
        options.levelElo = elo;
        options.levelSeed = seed;
        options.minTimeToShowStats = -1;
        PrepareRoot(fen, LevelNodes(elo > 0 ? elo : MinLevelElo), options);
        worker.Search(listener);
        worker.ReportFinal();
        return worker.BestMove();
    }

    // Records every info line.
    class Recorder : public SilentListener {
      public:
        void OnInfo(const SearchInfo& info) override { infos.push_back(info); }
        std::vector<SearchInfo> infos;
    } listener;
};

TEST_F(LevelSearch, LowLevelVariesItsMovesButKeepsMaterial) {
    // A quiet middle game with several sound moves: the lowest level plays more than one of
    // them over a few seeds; full strength with the same budget always plays the same one.
    const char* quiet = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    std::set<Move> low, full;
    for (uint64_t seed = 1; seed <= 12; seed++) {
        low.insert(Played(quiet, MinLevelElo, seed));
        full.insert(Played(quiet, 0, seed));
    }
    EXPECT_GT(low.size(), 1u);
    EXPECT_EQ(full.size(), 1u);

    // A queen left en prise is taken at every seed (any other move lets it go): the noise never
    // throws material away.
    const char* hanging = "rnb1kbnr/pppp1ppp/8/4p3/3qP3/2P5/PP1P1PPP/RNBQKBNR w KQkq - 0 3";
    for (uint64_t seed = 1; seed <= 12; seed++)
        EXPECT_EQ(MoveToText(Played(hanging, MinLevelElo, seed)), "c3d4") << seed;
}

TEST_F(LevelSearch, TheTopLevelSearchesAsTheFullStrength) {
    // No noise: one line is searched, as without a level, so the same nodes give the same move,
    // score and node count (ranking more lines would cost the top level plies).
    const char* quiet = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    SearchOptions options;
    options.minTimeToShowStats = -1;
    PrepareRoot(quiet, 20000, options);
    worker.Search(listener);
    const Move full = worker.BestMove();
    const int64_t fullNodes = worker.Nodes();
    const SearchInfo fullInfo = listener.infos.back();
    listener.infos.clear();
    options.levelElo = MaxLevelElo;
    PrepareRoot(quiet, 20000, options);
    worker.Search(listener);
    EXPECT_EQ(worker.BestMove(), full);
    EXPECT_EQ(worker.Nodes(), fullNodes);
    EXPECT_EQ(listener.infos.back().score, fullInfo.score);
    EXPECT_EQ(listener.infos.back().depth, fullInfo.depth);
}

TEST_F(LevelSearch, ShowsOnlyTheLinesAskedForAndReportsThePlayedOne) {
    const char* quiet = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    for (int multiPV : {1, 2}) {
        for (uint64_t seed = 1; seed <= 6; seed++) {
            listener.infos.clear();
            const Move played = Played(quiet, MinLevelElo, seed, multiPV);
            ASSERT_FALSE(listener.infos.empty());
            for (const SearchInfo& info : listener.infos)
                EXPECT_EQ(info.multiPV, multiPV == 1 ? 0 : info.multiPV) << seed;
            for (const SearchInfo& info : listener.infos) EXPECT_LE(info.multiPV, multiPV);
            // With one line shown, the last one is the line of the move played.
            if (multiPV == 1) {
                EXPECT_EQ(listener.infos.back().pv.at(0), played) << seed;
            }
        }
    }
}

// The engine with its command loop, for limited searches through UCI lines.
class LevelEngine : public ::testing::Test {
  protected:
    std::vector<std::string> Run(const std::string& text) {
        return SplitLines(Captured([&] {
            for (const std::string& line : SplitLines(text)) loop.Dispatch(line);
        }));
    }

    TestEngine engine;
    CommandLoop loop{engine};
};

TEST_F(LevelEngine, LimitedSearchKeepsToItsBudgetAndTheClock) {
    engine.SeedLevel(1);
    Run("setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1500");
    for (const char* go : {"go wtime 60000 btime 60000", "go movetime 50", "go depth 30"}) {
        auto lines = Run(std::string("position startpos\n") + go);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(StartsWith(lines.back(), "bestmove ")) << go;
        EXPECT_LE(engine.SearchNodes(), LevelNodes(1500) + engine.MainWorker().PollInterval())
            << go;
    }
    // Off again: the search goes past the level's budget.
    Run("setoption name UCI_LimitStrength value false\nposition startpos\ngo nodes 5000");
    EXPECT_GE(engine.SearchNodes(), 5000);
}

}  // namespace
