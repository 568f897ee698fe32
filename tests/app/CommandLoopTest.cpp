// The command language: UCI handshake, options, positions, go limits, and the
// engine binary's behaviour on its standard input.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "app/CommandLoop.h"
#include "board/Position.h"
#include "engine/GoCommand.h"
#include "support/ConsoleSupport.h"
#include "support/EngineProcess.h"
#include "support/TestEngine.h"
#include "ui/Console.h"

namespace {

const char* const StartFenOut = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0";

// ---------------------------------------------------------------- the binary

TEST(EngineBinary, UsageTextIsSixLines) {
    int code = -1;
    auto lines = SplitLines(RunEngine({"?"}, "", &code));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].rfind("Usage: \"/", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 11), "\" [command]");
    EXPECT_EQ(lines[1], "Commands: b[ench] ");
    EXPECT_EQ(lines[2], "          go <seconds> [fen]");
    EXPECT_EQ(lines[3], "          p[erft] <depth> [fen]");
    EXPECT_EQ(lines[4], "          v[iew] <fen>");
    EXPECT_EQ(lines[5], "Without a command, Norvex starts in console/UCI mode.");
    EXPECT_EQ(code, 0);
}

TEST(EngineBinary, QuitAndEndOfInputEndTheProgramSilently) {
    for (const char* input : {"quit\n", "q\n", "QUIT\r\n", ""}) {
        int code = -1;
        EXPECT_EQ(RunEngine({}, input, &code, "", 5000), "") << input;
        EXPECT_EQ(code, 0) << input;
    }
}

TEST(EngineBinary, UciHandshake) {
    std::string out = RunEngine({}, "uci\nisready\nquit\n");
    auto lines = SplitLines(out);
    ASSERT_EQ(lines.size(), 10u) << out;
    EXPECT_EQ(lines[0], "id name Norvex 0.6.5");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2].rfind("Compiled at ", 0), 0u);
    EXPECT_EQ(lines[2].size(), std::string("Compiled at 20261215 130000").size());
    EXPECT_EQ(lines[3], "id author Ostrevan");
    EXPECT_EQ(lines[4], "option name Hash type spin default 128 min 16 max 2048");
    EXPECT_EQ(lines[5], "option name OnlineSyzygy type check default true");
    EXPECT_EQ(lines[6], "option name SyzygyMinTimeLeft type spin default 10 min 1 max 3600");
    EXPECT_EQ(lines[7], "option name MoveOverhead type spin default 1 min 0 max 1000");
    EXPECT_EQ(lines[8], "uciok");
    EXPECT_EQ(lines[9], "readyok");
    EXPECT_EQ(out.find('\r'), std::string::npos);
}

TEST(EngineBinary, OptionsAreReportedWithTheirCurrentValues) {
    std::string out = RunEngine({},
                                "setoption name Hash value 100\n"
                                "setoption name MoveOverhead value 1001\n"
                                "setoption name SyzygyMinTimeLeft value 60\n"
                                "setoption name Hash value 8\n"
                                "uci\nquit\n");
    EXPECT_NE(out.find("option name Hash type spin default 64 min 16 max 2048\n"), std::string::npos) << out;
    EXPECT_NE(out.find("option name SyzygyMinTimeLeft type spin default 60 min 1 max 3600\n"), std::string::npos);
    EXPECT_NE(out.find("option name MoveOverhead type spin default 1 min 0 max 1000\n"), std::string::npos);
}

TEST(EngineBinary, BadFenGivesOneErrorLineAndTheStartPosition) {
    auto lines = SplitLines(RunEngine({}, "position fen 8/8/8/8 w - -\nfen\nquit\n"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "info setboard error Illegal board definition in FEN 8/8/8/8 w - -");
    int errors = 0, starts = 0;
    for (const auto& l : lines) {
        errors += l.rfind("info setboard error", 0) == 0;
        starts += l.find(StartFenOut) != std::string::npos;
    }
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(starts, 1);
}

TEST(EngineBinary, UnknownWordsAreSilentAndQuitMustBeTheWholeLine) {
    int code = -1;
    std::string out = RunEngine({}, "foo\nponderhit\nstop\ndebug on\n\n   \nquit now\nisready\r\nq\nisready\n", &code);
    EXPECT_EQ(out, "readyok\n");
    EXPECT_EQ(code, 0);
}

TEST(EngineBinary, ReadsNorvexIniFromTheWorkingDirectory) {
    char dir[] = "/tmp/norvex-ini-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string ini = std::string(dir) + "/Norvex.ini";
    std::ofstream(ini) << "# test settings\nHASH_SIZE=100\nmove_overhead = \nSYZYGY_MIN_TIME_LEFT=77\n";
    std::string out = RunEngine({}, "uci\nquit\n", nullptr, dir);
    auto lines = SplitLines(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Illegal ini null value for setting MOVE_OVERHEAD");
    EXPECT_NE(out.find("option name Hash type spin default 64 min 16 max 2048\n"), std::string::npos);
    EXPECT_NE(out.find("option name SyzygyMinTimeLeft type spin default 77 min 1 max 3600\n"), std::string::npos);
    EXPECT_NE(out.find("option name MoveOverhead type spin default 0 min 0 max 1000\n"), std::string::npos);
    std::remove(ini.c_str());
    rmdir(dir);
}

// ---------------------------------------------------------------- in process

TEST(Commands, SetOption) {
    TestEngine engine;
    CommandLoop loop(engine);
    struct Case {
        const char* line;
        int hash, overhead, minLeft;
        bool online;
    };
    const Case cases[] = {
        {"setoption name Hash value 100", 64, 1, 10, true},
        {"setoption name Hash value 8", 64, 1, 10, true},
        {"setoption name Hash value 64 value 5", 64, 1, 10, true},
        {"setoption name Hash value 2049", 64, 1, 10, true},
        {"setoption name hash value 32", 32, 1, 10, true},
        {"setoption name OnlineSyzygy value False", 32, 1, 10, false},
        {"setoption name OnlineSyzygy value true now", 32, 1, 10, false},
        {"SETOPTION NAME ONLINESYZYGY VALUE TRUE", 32, 1, 10, true},
        {"setoption name MoveOverhead value 1001", 32, 1, 10, true},
        {"setoption name MoveOverhead value 250", 32, 250, 10, true},
        {"setoption name SyzygyMinTimeLeft value 0", 32, 250, 10, true},
        {"setoption name SyzygyMinTimeLeft value 3600", 32, 250, 3600, true},
        {"setoption Hash value 16", 32, 250, 3600, true},
        {"setoption name Hash 16", 32, 250, 3600, true},
        {"setoption name Unknown value 16", 32, 250, 3600, true},
    };
    Settings& settings = engine.settings;
    settings.moveOverhead = 1;
    settings.syzygyMinTimeLeft = 10;
    settings.onlineSyzygy = true;
    for (const Case& c : cases) {
        EXPECT_EQ(Dispatch(loop, c.line), "") << c.line;
        EXPECT_EQ(settings.hashSizeMb, c.hash) << c.line;  // the size of the table in force
        EXPECT_EQ(settings.moveOverhead, c.overhead) << c.line;
        EXPECT_EQ(settings.syzygyMinTimeLeft, c.minLeft) << c.line;
        EXPECT_EQ(settings.onlineSyzygy, c.online) << c.line;
    }
}

TEST(Commands, PositionAndFen) {
    TestEngine engine;
    CommandLoop loop(engine);
    EXPECT_EQ(Dispatch(loop, "position fen 4k3/8/8/8/8/8/8/4K2R w K - 3 20"), "");
    EXPECT_EQ(engine.GetPosition().Fen(), "4k3/8/8/8/8/8/8/4K2R w K - 3 0");
    EXPECT_EQ(Dispatch(loop, "position startpos"), "");
    EXPECT_EQ(engine.GetPosition().Fen(), StartFenOut);
    Dispatch(loop, "setboard 4k3/8/8/8/8/8/8/4K3 b - -");
    EXPECT_EQ(engine.GetPosition().Fen(), "4k3/8/8/8/8/8/8/4K3 b - - 0 0");
    EXPECT_EQ(Dispatch(loop, "position nothing 4k3/8/8/8/8/8/8/4K2R w K -"), "");
    EXPECT_EQ(engine.GetPosition().Fen(), "4k3/8/8/8/8/8/8/4K3 b - - 0 0");
    std::string rule;
    for (int i = 0; i < 31; i++) rule += "─";
    EXPECT_EQ(Dispatch(loop, "FEN"), "┌" + rule + "┐\n"
                                     "│ FEN of current position       │\n"
                                     "├" + rule + "┤\n"
                                     "│ 4k3/8/8/8/8/8/8/4K3 b - - 0 0 │\r\n"
                                     "└" + rule + "┘\n");
}

TEST(Commands, HelpTables) {
    TestEngine engine;
    CommandLoop loop(engine);
    std::string go = Dispatch(loop, "help go");
    EXPECT_EQ(go.rfind("┌", 0), 0u);
    EXPECT_NE(go.find("│ GO COMMAND"), std::string::npos);
    EXPECT_NE(go.find("│ go nodes <nodes>    │ analyze the specified number of nodes (approximate) │"), std::string::npos);
    EXPECT_EQ(go.find("COMMANDS"), std::string::npos);
    for (const char* word : {"help", "h", "?", "HELP"}) {
        std::string all = Dispatch(loop, word);
        EXPECT_NE(all.find("Compiled at "), std::string::npos) << word;
        EXPECT_NE(all.find("│ COMMANDS"), std::string::npos) << word;
        EXPECT_NE(all.find("│ ...or enter your move  │"), std::string::npos) << word;
    }
}

struct GoCase {
    const char* words;
    bool search, unlimited;
    int depth;
    int64_t nodes;
    int time, extended, stable, clock;
};

TEST(Commands, GoLimits) {
    const int D = 500000000;
    const GoCase cases[] = {
        {"", true, true, 127, 2147483647, D, D, D, D},
        {"infinite", true, true, 127, 2147483647, D, D, D, D},
        {"depth 200", true, false, 127, 2147483647, D, D, D, D},
        {"depth 0", false, false, 127, 2147483647, D, D, D, D},
        {"depth x", false, false, 127, 2147483647, D, D, D, D},
        {"nodes 0", false, false, 127, 2147483647, D, D, D, D},
        {"nodes 100000", true, false, 127, 100000, D, D, D, D},
        {"depth 5 wtime 1000", true, false, 5, 2147483647, D, D, D, D},
        {"movetime 500", true, false, 127, 2147483647, 500, 500, 500, 500},
        {"wtime 60000 btime 30000 winc 0 binc 0", true, false, 127, 2147483647, 1016, 1016, 1016, 60000},
        {"wtime 1000 depth 5 ponder searchmoves e2e4 e7e5", true, false, 127, 2147483647, 16, 16, 16, 1000},
        // White to move with no white clock: a zero budget.
        {"btime 5000", true, false, 127, 2147483647, 0, -1, 0, 0},
    };
    Position pos;
    ASSERT_EQ(pos.SetFen(StartFen), "");
    const Settings settings;
    for (const GoCase& c : cases) {
        bool unlimited = false;
        SearchLimits limits;
        EXPECT_EQ(ParseGoCommand(c.words, pos, settings, limits, unlimited), c.search) << c.words;
        if (!c.search) continue;
        EXPECT_EQ(unlimited, c.unlimited) << c.words;
        EXPECT_EQ(limits.depthLimit, c.depth) << c.words;
        EXPECT_EQ(limits.nodeLimit, c.nodes) << c.words;
        EXPECT_EQ(limits.timeLimit, c.time) << c.words;
        EXPECT_EQ(limits.extendedTime, c.extended) << c.words;
        EXPECT_EQ(limits.stableTime, c.stable) << c.words;
        EXPECT_EQ(limits.clockTime, c.clock) << c.words;
    }
}

TEST(Commands, GoClockOfTheSideToMoveAndTheOverheadFloor) {
    bool unlimited;
    SearchLimits limits;
    Settings settings;
    Position pos;
    ASSERT_EQ(pos.SetFen("4k3/8/8/8/8/8/8/4K3 b - - 0 1"), "");
    ASSERT_TRUE(ParseGoCommand("wtime 60000 btime 30000 winc 0 binc 0", pos, settings, limits, unlimited));
    EXPECT_EQ(limits.clockTime, 30000);

    settings.moveOverhead = 600;
    ASSERT_TRUE(ParseGoCommand("movetime 500", pos, settings, limits, unlimited));
    EXPECT_EQ(limits.timeLimit, 0);
    EXPECT_EQ(limits.extendedTime, 0);
    EXPECT_EQ(limits.stableTime, 0);
    EXPECT_EQ(limits.clockTime, 500);
}

TEST(Commands, TimeBudgetWorkedExample) {
    Position pos;
    ASSERT_EQ(pos.SetFen(StartFen), "");  // gamePly 2
    const int overhead = 1;
    SearchLimits limits;
    AllocateTimeBudget(limits, 60000, 0, 0, pos.gamePly, overhead);
    EXPECT_EQ(limits.timeLimit, 1016);
    EXPECT_EQ(limits.extendedTime, 4233);
    // With moves to go: ratio min(0.8 x 10000 / g, (2 / 128 + 0.8) / 10), factor 2.6.
    AllocateTimeBudget(limits, 10000, 100, 10, pos.gamePly, overhead);
    EXPECT_EQ(limits.timeLimit, 888);
    EXPECT_EQ(limits.extendedTime, 2309);
}

}  // namespace
