// Local Syzygy tables in the engine: the root moves they keep (against the winning and drawing
// moves Debian's fathom lists), table results found by the search, the options, and paths that
// lead nowhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "engine/Options.h"
#include "moves/Notation.h"
#include "search/Tablebases.h"
#include "support/ConsoleSupport.h"
#include "support/EngineProcess.h"
#include "support/TestEngine.h"
#include "ui/UciOutput.h"

namespace {

const std::string TableDir = std::string(NORVEX_TEST_DATA) + "/syzygy";

// The value of the last "score cp" or "score mate" of the output: kind receives "cp" or "mate".
int LastScore(const std::string& out, std::string& kind) {
    const size_t at = out.rfind(" score ");
    if (at == std::string::npos) return kind = "", 0;
    std::istringstream fields(out.substr(at + 7));
    int value = 0;
    fields >> kind >> value;
    return value;
}

// The tbhits field of the last info line of the output (-1 without one).
int64_t LastTbHits(const std::string& out) {
    const size_t at = out.rfind(" tbhits ");
    return at == std::string::npos ? -1 : std::stoll(out.substr(at + 8));
}

class LocalTablebase : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!SyzygyBuiltIn()) GTEST_SKIP() << "built without Fathom";
        ASSERT_NE(engine.SetSyzygyPath(TableDir).find(" 35 tables found "), std::string::npos);
    }
    void TearDown() override { engine.SetSyzygyPath(""); }

    // A search of fen to depth from a new game; the raw output.
    std::string Search(const std::string& fen, int depth) {
        engine.NewGame();
        std::string error;
        EXPECT_TRUE(engine.SetPosition(fen, &error)) << fen << ": " << error;
        SearchLimits limits = FixedTimeLimits(600000);
        limits.depthLimit = depth;
        UciOutput output(engine.settings);
        return Captured([&] { engine.Search(limits, output); });
    }

    // The moves named in SAN without check marks (as fathom lists them), separated by spaces, in
    // the game position.
    std::set<Move> Moves(const std::string& sans) {
        std::set<Move> moves;
        std::istringstream words(sans);
        for (std::string san; words >> san;) {
            Move m = 0;
            for (const char* mark : {"", "+", "#"})
                if (!m) m = FindMoveText(engine.GetPosition(), san + mark);
            EXPECT_NE(m, 0) << san;
            moves.insert(m);
        }
        return moves;
    }

    // The root moves the last search kept.
    std::set<Move> RootMoves() const {
        const Worker& w = engine.MainWorker();
        std::set<Move> moves;
        for (const RootMove& r : w.RootMoveList()) moves.insert(r.move);
        return moves;
    }

    TestEngine engine;
};

TEST_F(LocalTablebase, RootKeepsExactlyTheMovesThatKeepTheBestResult) {
    // The winning moves (or, in a draw, the drawing moves) as fathom lists them.
    struct Case {
        const char* fen;
        const char* best;
        int result;  // TbWin, TbDraw or TbLoss
    };
    const Case cases[] = {
        // KQvK: Qc7 and Qf4 stalemate.
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1",
         "Ka5 Kb5 Kc5 Ka6 Kc6 Kc7 Qa1 Qb1 Qd1 Qe1 Qf1 Qg1 Qh1 Qb2 Qc2 Qd2 Qa3 Qc3 Qe3 Qc4 Qc5 Qg5 "
         "Qc6 Qh6 Qc8",
         TbWin},
        // The same two plies before the fifty-move rule: only the mate wins in time.
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 98 1", "Qc8", TbWin},
        // KRvK: Rb7 stalemates.
        {"k7/2K5/8/8/8/8/8/1R6 w - - 0 1",
         "Kb6 Kc6 Kd6 Kd7 Kc8 Kd8 Ra1 Rc1 Rd1 Re1 Rf1 Rg1 Rh1 Rb2 Rb3 Rb4 Rb5 Rb6 Rb8", TbWin},
        {"7k/8/5K2/8/8/8/8/6R1 w - - 96 1", "Kf7", TbWin},
        // KPvK won (Kd5 and Kf5 only draw), drawn (every other king move loses) and lost.
        {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", "Kd6 Kf6", TbWin},
        {"8/4k3/8/8/4K3/4P3/8/8 b - - 0 1", "Ke6", TbDraw},
        {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", "Kd8 Kf8", TbLoss},
        // KRvKP: one winning move among 20; a draw that three rook moves lose.
        {"8/8/8/8/2K5/4k3/4p3/7R w - - 0 1", "Kc3", TbWin},
        {"8/8/8/3K4/8/4k3/4p3/7R w - - 0 1",
         "Kc4 Kc5 Ke5 Kc6 Kd6 Ke6 Ra1 Rb1 Rc1 Re1 Rg1 Rh3 Rh4 Rh5 Rh6 Rh7 Rh8", TbDraw},
        // KQvKR: six winning moves; the others draw or lose the queen.
        {"8/8/8/8/3k4/8/3K4/3Q3r w - - 0 1", "Qxh1 Qe2 Qb3 Qf3 Qa4 Qg4", TbWin},
    };
    for (const Case& c : cases) {
        const std::string out = Search(c.fen, 6);
        const std::set<Move> best = Moves(c.best);
        EXPECT_EQ(RootMoves(), best) << c.fen;
        EXPECT_EQ(best.count(engine.MainWorker().BestMove()), 1u) << c.fen << "\n" << out;
        // The score is the tables' verdict unless the search proves a mate; never a mate for a
        // table win.
        std::string kind;
        const int score = LastScore(out, kind);
        const bool scoreOk =
            c.result == TbWin
                ? (kind == "cp" && score >= 19000 && score < 20000) || (kind == "mate" && score > 0)
            : c.result == TbDraw ? kind == "cp" && score == 0
                                 : kind == "cp" && score <= -19000 && score > -20000;
        EXPECT_TRUE(scoreOk) << c.fen << "\n" << out;
        EXPECT_GE(LastTbHits(out), 1) << out;
    }
}

TEST_F(LocalTablebase, RepeatedGameKeepsOnlyTheFastestWins) {
    // KRvK: every move but two wins; once the game has repeated a position only the move with
    // the shortest way to the next capture or mate (Kf7, threatening Rh1) keeps the progress.
    const char* fen = "7k/8/5K2/8/8/8/8/6R1 w - - 0 1";
    Search(fen, 4);
    EXPECT_EQ(RootMoves().size(), 19u);
    engine.NewGame();
    ASSERT_TRUE(engine.SetPosition(fen));
    for (const char* move : {"Rg2", "Kh7", "Rg1", "Kh8"})
        ASSERT_TRUE(engine.PlayMove(move)) << move;
    SearchLimits limits = FixedTimeLimits(600000);
    limits.depthLimit = 4;
    UciOutput output(engine.settings);
    Captured([&] { engine.Search(limits, output); });
    EXPECT_EQ(RootMoves(), Moves("Kf7"));
}

TEST_F(LocalTablebase, RootOutsideTheTablesIsSearchedAsUsual) {
    // Castling rights, five pieces, a probe limit below the material, tables switched off. (The
    // search below such roots still probes the positions the tables hold.)
    struct Case {
        const char* fen;
        int probeLimit;
        bool tables;
    };
    const Case cases[] = {
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", 7, true},
        {"8/8/8/p7/3k4/8/3K4/3Q3r w - - 0 1", 7, true},
        {"8/8/8/8/3k4/8/3K4/3Q3r w - - 0 1", 3, true},
        {"8/8/8/8/3k4/8/3K4/3Q3r w - - 0 1", 7, false},
    };
    for (const Case& c : cases) {
        engine.settings.syzygyProbeLimit = c.probeLimit;
        if (!c.tables) engine.SetSyzygyPath("");
        const std::string out = Search(c.fen, 1);
        if (!c.tables) {
            EXPECT_EQ(LastTbHits(out), 0) << c.fen;
        }
        MoveList legal;
        const int n = GenerateLegal(engine.GetPosition(), 0, legal);
        EXPECT_EQ(engine.MainWorker().RootMoveList().Count(), n) << c.fen;
        EXPECT_EQ(engine.MainWorker().Scoring().tables, RootTableVerdict::Kind::None) << c.fen;
    }
}

TEST_F(LocalTablebase, SearchFindsTableResultsBelowTheRootAndCountsThem) {
    // Five pieces: Qxh1 leaves KQvKP, which the tables call won.
    const char* fen = "8/8/8/p7/3k4/8/3K4/3Q3r w - - 0 1";
    std::string out = Search(fen, 8);
    std::string kind;
    int score = LastScore(out, kind);
    EXPECT_EQ(kind, "cp") << out;
    EXPECT_TRUE(score >= 19000 && score < 20000) << out;
    EXPECT_EQ(MoveToText(engine.MainWorker().BestMove()), "d1h1") << out;
    const int64_t hits = LastTbHits(out);
    EXPECT_GT(hits, 0) << out;

    // Probing only at depth 100 and more leaves the search without probes; a probe limit of three
    // pieces leaves KQvKP out.
    engine.settings.syzygyProbeDepth = 100;
    out = Search(fen, 8);
    EXPECT_EQ(LastTbHits(out), 0) << out;
    engine.settings.syzygyProbeDepth = 1;
    engine.settings.syzygyProbeLimit = 3;
    out = Search(fen, 8);
    score = LastScore(out, kind);
    EXPECT_LT(score, 19000) << out;
}

TEST_F(LocalTablebase, FiftyMoveRuleOptionDecidesCursedWins) {
    // Two plies before the fifty-move rule, KRvK wins only when the rule is not applied.
    const char* fen = "7k/8/5K2/8/8/8/8/6R1 w - - 98 1";
    std::string kind;
    std::string out = Search(fen, 4);
    int score = LastScore(out, kind);
    EXPECT_TRUE(kind == "cp" && score > 0 && score < 100) << out;
    engine.settings.syzygy50MoveRule = false;
    out = Search(fen, 4);
    score = LastScore(out, kind);
    EXPECT_TRUE(kind == "cp" && score >= 19000) << out;
}

TEST_F(LocalTablebase, OptionsSetThePathAndTheProbes) {
    EXPECT_EQ(SetOption(engine, "SyzygyPath", TableDir),
              "Syzygy tablebases: 35 tables found (35 WDL, 35 DTZ files), up to 4 pieces");
    EXPECT_EQ(engine.settings.syzygyPath, TableDir);
    EXPECT_TRUE(engine.UsesLocalTablebases());
    EXPECT_EQ(SetOption(engine, "SyzygyProbeDepth", "100"), "");
    EXPECT_EQ(
        SetOption(engine, "SyzygyProbeDepth", "0"),
        "option SyzygyProbeDepth takes a whole number from 1 to 100, not \"0\"; it stays 100");
    EXPECT_EQ(SetOption(engine, "syzygyprobelimit", "0"), "");
    EXPECT_EQ(SetOption(engine, "SyzygyProbeLimit", "8"),
              "option SyzygyProbeLimit takes a whole number from 0 to 7, not \"8\"; it stays 0");
    EXPECT_EQ(SetOption(engine, "Syzygy50MoveRule", "false"), "");
    EXPECT_EQ(engine.settings.syzygyProbeDepth, 100);
    EXPECT_EQ(engine.settings.syzygyProbeLimit, 0);
    EXPECT_FALSE(engine.settings.syzygy50MoveRule);
    const std::vector<std::string> lines = OptionLines(engine);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "option name SyzygyPath type string default " + TableDir),
              lines.end());
    // "<empty>", as GUIs send the default back, switches the tables off silently.
    EXPECT_EQ(SetOption(engine, "SyzygyPath", "<empty>"), "");
    EXPECT_EQ(engine.settings.syzygyPath, "");
    EXPECT_FALSE(engine.UsesLocalTablebases());
}

TEST(LocalTablebaseBinary, BadPathGivesOneLineAndTheEngineGoesOn) {
    if (!SyzygyBuiltIn()) GTEST_SKIP() << "built without Fathom";
    const std::string out = RunEngine({},
                                      "setoption name SyzygyPath value /nonexistent/tables\n"
                                      "isready\n"
                                      "position fen k7/8/1K6/8/8/8/8/2Q5 w - - 0 1\n"
                                      "go depth 5\n"
                                      "uci\n"
                                      "quit\n");
    const std::vector<std::string> lines = SplitLines(out);
    ASSERT_GE(lines.size(), 3u) << out;
    EXPECT_EQ(lines[0],
              "info string no Syzygy tables found in \"/nonexistent/tables\" (cannot read "
              "/nonexistent/tables); going on without local tablebases");
    EXPECT_EQ(lines[1], "readyok");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("info string", 0) == 0; }),
              1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("bestmove ", 0) == 0; }),
              1);
    EXPECT_EQ(LastTbHits(out.substr(0, out.find("bestmove"))), 0) << out;
    EXPECT_NE(out.find("option name SyzygyPath type string default /nonexistent/tables\n"),
              std::string::npos);
}

}  // namespace
