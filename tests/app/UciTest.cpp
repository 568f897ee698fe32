// The UCI protocol through a pipe, as GUIs and match runners use it: commands during a search,
// searches that wait for stop or ponderhit, every kind of go limit, several principal variations.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "search/Tablebases.h"
#include "support/ConsoleSupport.h"
#include "support/EngineProcess.h"
#include "support/TempFolder.h"
#include "util/Text.h"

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

// An info line without its seldepth, time, nodes, nps and hashfull, which tell how far the search
// has gone: what a repeat of the line shows again.
std::string Essence(const std::string& line) {
    std::string kept;
    bool skip = false;
    for (const std::string& word : SplitTokens(line, ' ')) {
        if (skip) {
            skip = false;
            continue;
        }
        skip = word == "seldepth" || word == "time" || word == "nodes" || word == "nps" ||
               word == "hashfull";
        if (!skip) kept += word + " ";
    }
    return kept;
}

// The moves after "pv" in an info line.
std::vector<std::string> PvOf(const std::string& line) {
    const size_t at = line.find(" pv ");
    return at == std::string::npos ? std::vector<std::string>{}
                                   : SplitTokens(line.substr(at + 4), ' ');
}

// The lines of a search that show a principal variation (not the current-move lines).
std::vector<std::string> PvLines(const std::vector<std::string>& lines) {
    std::vector<std::string> shown;
    for (const std::string& line : lines)
        if (StartsWith(line, "info depth ") && line.find(" pv ") != std::string::npos)
            shown.push_back(line);
    return shown;
}

// A search's lines up to its best move, which must come within timeoutMs.
std::vector<std::string> UntilBestMove(EngineProcess& engine, int timeoutMs = AnswerWaitMs) {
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
    auto ready =
        engine.ReadUntil([](const std::string& l) { return l == "readyok"; }, AnswerWaitMs);
    ASSERT_FALSE(ready.empty());
    EXPECT_EQ(ready.back(), "readyok");  // answered during the search
    engine.Send("stop");
    EXPECT_EQ(BestMoveOf(UntilBestMove(engine, AnswerWaitMs).back()), "a1a8");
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

    // One move of searchmoves is searched to the depth asked, not played at once as the only
    // legal move is.
    engine.Send("go searchmoves a2a3 depth 5");
    lines = UntilBestMove(engine);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(BestMoveOf(lines.back()), "a2a3");
    EXPECT_EQ(Field(lines[lines.size() - 2], "depth"), "5") << lines[lines.size() - 2];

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
    {
        EngineProcess engine;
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
    lines = SplitLines(RunEngine({}, "position startpos\ngo infinite\n", &code, "", AnswerWaitMs));
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(IsBestMove(lines.back()));
    EXPECT_EQ(code, 0);
}

// Under UCI every completed depth is shown from depth 1 on, the minimum time of the console
// notwithstanding, each once with all its lines; the last ones are the result, not repeated.
TEST(Uci, EveryCompletedDepthIsShownOnceWithAllItsLines) {
    const struct {
        const char* setup;
        int depth, lines;
    } cases[] = {
        {"position startpos", 6, 1},
        {"setoption name MultiPV value 2\nposition startpos moves e2e4", 5, 2},
        // A mate in one with three lines: every depth shows the other two as well.
        {"setoption name MultiPV value 3\nposition fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5, 3},
        {"position fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 1", 4, 1},
    };
    for (const auto& c : cases) {
        const std::string input =
            std::string(c.setup) + "\ngo depth " + std::to_string(c.depth) + "\n";
        const auto lines = SplitLines(RunEngine({}, input));
        ASSERT_FALSE(lines.empty()) << c.setup;
        ASSERT_TRUE(IsBestMove(lines.back())) << c.setup;
        const auto shown = PvLines(lines);
        std::vector<std::string> exact;
        for (const std::string& line : shown)
            if (line.find("bound") == std::string::npos) exact.push_back(line);
        // Depth by depth, rank by rank.
        ASSERT_EQ(exact.size(), size_t(c.depth * c.lines)) << c.setup << "\n" << exact.back();
        for (size_t i = 0; i < exact.size(); i++) {
            EXPECT_EQ(Field(exact[i], "depth"), std::to_string(int(i) / c.lines + 1)) << exact[i];
            EXPECT_EQ(Field(exact[i], "multipv"),
                      c.lines == 1 ? "" : std::to_string(int(i) % c.lines + 1))
                << exact[i];
        }
        // The deepest lines end the search; the best move is their first.
        EXPECT_EQ(shown.back(), exact.back()) << c.setup;
        EXPECT_EQ(BestMoveOf(lines.back()), PvOf(exact[exact.size() - size_t(c.lines)])[0]);
        for (size_t i = 1; i < shown.size(); i++)
            EXPECT_NE(Essence(shown[i]), Essence(shown[i - 1])) << c.setup;
    }
}

// A search cut short by its node or time limit ends with the result it plays, with the nodes
// searched: the deepest whole iteration's line again, or a new best move that the unfinished
// iteration found, with its own line and bound; the best move and its reply follow that line.
TEST(Uci, StoppedSearchEndsWithTheLineOfItsBestMove) {
    const char* italian = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3";
    const char* kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const struct {
        std::string fen;
        const char* go;
    } cases[] = {
        // Today 70000 nodes end just after c6a5 failed high at depth 14, above depth 13's g8e7.
        {italian, "nodes 70000"},   {italian, "nodes 30000"},   {italian, "nodes 120000"},
        {StartFen, "nodes 50000"},  {StartFen, "movetime 300"}, {kiwipete, "nodes 40000"},
        {kiwipete, "movetime 300"},
    };
    for (const auto& c : cases) {
        const std::string input = "position fen " + c.fen + "\ngo " + c.go + "\n";
        const auto lines = SplitLines(RunEngine({}, input));
        ASSERT_FALSE(lines.empty()) << c.go;
        ASSERT_TRUE(IsBestMove(lines.back())) << c.go;
        const auto shown = PvLines(lines);
        ASSERT_FALSE(shown.empty()) << c.go;
        const std::string& last = shown.back();
        ASSERT_TRUE(StartsWith(lines[lines.size() - 2], "info depth ") &&
                    lines[lines.size() - 2].find(" pv ") != std::string::npos)
            << c.go << ": " << lines[lines.size() - 2];
        // The best move and its reply are those of the last line.
        const auto pv = PvOf(last);
        ASSERT_FALSE(pv.empty()) << last;
        const auto best = SplitTokens(lines.back(), ' ');
        EXPECT_EQ(best[1], pv[0]) << c.go << "\n" << last << "\n" << lines.back();
        if (best.size() >= 4 && pv.size() >= 2) {
            EXPECT_EQ(best[3], pv[1]) << last;
        }
        // The last whole iteration before it.
        std::string whole;
        for (size_t i = 0; i + 1 < shown.size(); i++)
            if (shown[i].find("bound") == std::string::npos) whole = shown[i];
        const int depth = std::stoi(Field(last, "depth"));
        if (whole.empty()) {
            // A slow machine (a sanitizer, a loaded core) can reach the time limit within the
            // first iteration: its line is then the only one.
            EXPECT_EQ(shown.size(), 1u) << c.go;
            EXPECT_EQ(depth, 1) << last;
            continue;
        }
        const int wholeDepth = std::stoi(Field(whole, "depth"));
        EXPECT_EQ(last.find("upperbound"), std::string::npos) << last;
        if (last.find("lowerbound") != std::string::npos) {
            // A new best move of the unfinished iteration.
            EXPECT_EQ(depth, wholeDepth + 1) << last;
            EXPECT_NE(pv[0], PvOf(whole)[0]) << last;
        } else if (depth == wholeDepth) {
            // The whole iteration's line shown again, with its full line.
            EXPECT_EQ(Essence(last), Essence(whole)) << last;
        } else {
            // The last iteration's line, or a new best move it found inside its window.
            EXPECT_EQ(depth, wholeDepth + 1) << last;
        }
    }
}

// Known wins of the special endgames show far below the table wins (as centipawns normalised by
// the material left, still above seven pawns), which show as 20000 less the plies to the table
// position; mates show as mates.
TEST(Uci, KnownWinsShowBelowTableWins) {
    const std::string tables = std::string(NORVEX_TEST_DATA) + "/syzygy";
    const struct {
        const char* fen;
        bool withTables;
        const char* kind;
        int low, high;  // the last score's range
    } cases[] = {
        {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", false, "cp", 700, 13000},    // KRvK
        {"8/8/8/4k3/8/8/P7/R3K3 w - - 0 1", false, "cp", 700, 13000},   // KRPvK
        {"8/8/8/4k3/8/8/8/R3K3 b - - 0 1", false, "cp", -13000, -700},  // KRvK, weak side
        {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", true, "cp", 19872, 20000},   // a table win
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", false, "mate", 1, 1},     // mate in one
    };
    for (const auto& c : cases) {
        if (c.withTables && !SyzygyBuiltIn()) continue;
        const std::string input =
            std::string(c.withTables ? "setoption name SyzygyPath value " + tables + "\n" : "") +
            "position fen " + c.fen + "\ngo depth 6\n";
        const auto shown = PvLines(SplitLines(RunEngine({}, input)));
        ASSERT_FALSE(shown.empty()) << c.fen;
        const std::string& last = shown.back();
        EXPECT_EQ(Field(last, "score"), c.kind) << last;
        const int value = std::stoi(Field(last, c.kind));
        EXPECT_GE(value, c.low) << c.fen << " " << c.withTables << "\n" << last;
        EXPECT_LE(value, c.high) << c.fen << " " << c.withTables << "\n" << last;
    }
}

}  // namespace
