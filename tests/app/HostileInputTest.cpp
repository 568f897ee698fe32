// Hostile input through the engine binary: what a broken GUI, a careless user or a bad service
// sends. Each case says what must come back; none may crash, hang or lose the engine's state.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/ConsoleSupport.h"
#include "support/EngineProcess.h"
#include "support/LocalHttpServer.h"

namespace {

const char* const StartFenOut = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Generous: these only tell a hang from a slow (instrumented) build.
constexpr int HangMs = 60000;

bool IsBestMove(const std::string& line) { return StartsWith(line, "bestmove "); }

// A best move that names a move ("bestmove (none)" does not).
bool IsBestMoveWithAMove(const std::string& line) {
    return IsBestMove(line) && line.size() >= 13 && line[9] >= 'a' && line[9] <= 'h';
}

int CountLines(const std::vector<std::string>& lines, bool (*match)(const std::string&)) {
    int n = 0;
    for (const std::string& line : lines) n += match(line) ? 1 : 0;
    return n;
}

int CountContaining(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

// A folder of its own for a test's files, removed with them at the end of the scope.
class TempFolder {
  public:
    TempFolder() {
        char name[] = "/tmp/norvex-hostile-XXXXXX";
        if (mkdtemp(name)) path = name;
    }
    ~TempFolder() {
        for (const std::string& file : files) std::remove(file.c_str());
        if (!path.empty()) rmdir(path.c_str());
    }
    // Writes a file into the folder; returns its path.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string file = path + "/" + name;
        std::ofstream(file, std::ios::binary) << bytes;
        files.push_back(file);
        return file;
    }
    std::string path;

  private:
    std::vector<std::string> files;
};

bool IsValidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t extra = c < 0x80         ? 0
                             : (c >> 5) == 6  ? 1
                             : (c >> 4) == 14 ? 2
                             : (c >> 3) == 30 ? 3
                                              : 9;
        if (extra == 9 || i + extra >= text.size() + (extra ? 0 : 1)) return false;
        for (size_t k = 1; k <= extra; k++)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
        i += extra + 1;
    }
    return true;
}

// The engine's output for this whole input (which is sent as it is, then closed); its exit code.
std::string RunRaw(const std::string& input, int& code, const std::string& workDir = "") {
    EngineProcess engine({}, workDir);
    engine.SendRaw(input);
    engine.CloseInput();
    std::string output = engine.ReadToExit(HangMs);
    code = engine.ExitCode();
    return output;
}

// "setoption name x x x ...": a line of about bytes bytes made of two-byte words, which the engine
// must read whole and answer with one line naming the whole unknown option.
std::string ManyWordsLine(size_t bytes) {
    std::string line = "setoption name";
    while (line.size() + 2 <= bytes) line += " x";
    return line;
}

TEST(HostileInput, LongLinesAreReadWholeAndOverlongOnesCutWithOneInfoString) {
    struct Case {
        size_t bytes;
        bool lineEnd;
    };
    // 8 KiB and 1 MiB lines, with and without a line end (then the input ends), and 4 MiB exactly.
    const Case cases[] = {
        {8 << 10, true}, {8 << 10, false}, {1 << 20, true}, {1 << 20, false}, {4 << 20, false}};
    for (const Case& c : cases) {
        const std::string line = ManyWordsLine(c.bytes);
        int code = -1;
        const auto lines = SplitLines(RunRaw(line + (c.lineEnd ? "\nisready\n" : ""), code));
        const std::string name = line.substr(15);
        ASSERT_GE(lines.size(), 1u) << c.bytes;
        EXPECT_EQ(lines[0], "info string unknown option \"" + name + "\"") << c.bytes;
        EXPECT_EQ(lines.size(), c.lineEnd ? 2u : 1u) << c.bytes;
        if (c.lineEnd && lines.size() == 2) {
            EXPECT_EQ(lines[1], "readyok");
        }
        EXPECT_EQ(code, 0) << c.bytes;
    }

    // Longer than 4 MiB: the first 4 MiB are the line, the rest is dropped with one info string.
    const std::string line = ManyWordsLine((5 << 20) + 3);
    int code = -1;
    const auto lines = SplitLines(RunRaw(line + "\nisready\n", code));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "info string input line longer than 4 MiB: the rest of it is ignored");
    EXPECT_EQ(lines[1], "info string unknown option \"" + line.substr(15, (4 << 20) - 15) + "\"");
    EXPECT_EQ(lines[2], "readyok");
    EXPECT_EQ(code, 0);
}

TEST(HostileInput, NulBytesAndInvalidUtf8) {
    using namespace std::string_literals;
    struct Case {
        std::string input;
        std::vector<std::string> output;
    };
    const Case cases[] = {
        // A NUL byte ends the line's text.
        {"isready\0 and more"s, {"readyok"}},
        {"\0isready"s, {}},
        // Bytes that are no UTF-8: an unknown word gets one line; echoed text comes out as UTF-8.
        {"\xc3\x28\xff\xfe e2e4", {"info string Unknown command '\xe2\x94\x9c( \xe2\x96\xa0'."}},
        {"setoption name Hash\xff value 1", {"info string unknown option \"Hash \""}},
        {"position fen \x80\x81 w - - 0 1",
         {"info string FEN refused (Illegal board definition): \xc3\x87\xc3\xbc w - - 0 1; the "
          "position stays as it was"}},
        {"go \xff\xfe depth 2", {}},  // checked below: one best move
    };
    for (const Case& c : cases) {
        int code = -1;
        const std::string output = RunRaw(c.input + "\nisready\n", code);
        auto lines = SplitLines(output);
        // isready is answered at once, also during a search.
        const auto ready = std::find(lines.begin(), lines.end(), "readyok");
        ASSERT_NE(ready, lines.end()) << c.input;
        lines.erase(ready);
        if (StartsWith(c.input, "go ")) {
            EXPECT_EQ(CountLines(lines, IsBestMoveWithAMove), 1) << output;
        } else {
            EXPECT_EQ(lines, c.output) << c.input;
        }
        EXPECT_TRUE(IsValidUtf8(output)) << c.input;
        EXPECT_EQ(code, 0) << c.input;
    }
}

TEST(HostileInput, GamesOf5000PliesAndAnIllegalMoveInTheMiddle) {
    // Knights out and back: every four plies the start position again.
    std::string moves;
    for (int i = 0; i < 1250; i++) moves += " g1f3 g8f6 f3g1 f6g8";
    int code = -1;
    auto lines =
        SplitLines(RunRaw("position startpos moves" + moves + "\nfen\ngo depth 4\n", code));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "│ rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 5000 2501 │"),
              lines.end());
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(IsBestMoveWithAMove(lines.back())) << lines.back();
    EXPECT_EQ(code, 0);

    // The moves before the illegal one stay played, the rest is ignored.
    const size_t half = moves.size() / 2;  // after 2500 plies
    lines = SplitLines(RunRaw("position startpos moves" + moves.substr(0, half) + " e2e5" +
                                  moves.substr(half) + "\nfen\n",
                              code));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "info string illegal or unknown move e2e5; the moves after it are ignored");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "│ rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 2500 1251 │"),
              lines.end());
    EXPECT_EQ(code, 0);
}

TEST(HostileInput, GoWithNegativeZeroAndOverflowingNumbers) {
    struct Case {
        const char* go;
        bool needsStop;  // the numbers make a search that would run on and on
    };
    const Case cases[] = {
        {"go depth 0", false},
        {"go depth -5", false},
        {"go movetime 0", false},
        {"go movetime -1000", false},
        {"go wtime 0 btime 0", false},
        {"go wtime -1000 btime -1000 winc -50 binc -50", false},
        {"go wtime -2147483649 btime 1 movestogo -7", false},
        {"go wtime 10 btime 10 winc 99999999999 binc 99999999999 movestogo 0", false},
        {"go mate -1 depth 3", false},
        {"go depth 99999999999999999999999", true},
        {"go movetime 99999999999999999999", true},
        {"go nodes 99999999999999999999", true},
        {"go nodes 0", true},  // no node limit, as GUIs mean it
        {"go nodes -3", true},
        {"go wtime 99999999999999999999 btime 99999999999999999999 winc 5 binc 5 movestogo "
         "99999999999",
         true},
        {"go mate 0", true},
    };
    EngineProcess engine;
    for (const Case& c : cases) {
        engine.Send("position startpos moves e2e4");
        engine.Send(c.go);
        if (c.needsStop) {
            usleep(200000);
            engine.Send("stop");
        }
        bool timedOut = false;
        const auto lines = engine.ReadUntil(IsBestMove, HangMs, &timedOut);
        ASSERT_FALSE(timedOut) << c.go;
        EXPECT_TRUE(IsBestMoveWithAMove(lines.back())) << c.go << ": " << lines.back();
        // Exactly one: no second best move comes before the next command's answer.
        engine.Send("isready");
        const auto after = engine.ReadUntil([](const std::string& l) { return l == "readyok"; },
                                            HangMs, &timedOut);
        ASSERT_FALSE(timedOut) << c.go;
        EXPECT_EQ(CountLines(after, IsBestMove), 0) << c.go;
    }
    engine.Send("quit");
    engine.ReadToExit(HangMs);
    EXPECT_EQ(engine.ExitCode(), 0);
}

TEST(HostileInput, HashThatCannotBeHadKeepsTheOldTable) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space than the limit";
#else
    // 1.5 GiB of address space: room for the engine and its 128 MB table, not for 64 GB.
    EngineProcess engine({}, "", size_t(3) << 29);
    engine.Send("setoption name Hash value 65536");
    engine.Send("uci");
    auto lines = engine.ReadUntil([](const std::string& l) { return l == "uciok"; }, HangMs);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(
        lines[0],
        "info string cannot allocate 65536 MB for the hash table; keeping the previous table");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "option name Hash type spin default 128 min 1 max 65536"),
              lines.end());
    EXPECT_EQ(CountLines(lines, [](const std::string& l) { return StartsWith(l, "info string"); }),
              1);
    engine.Send("position startpos");
    engine.Send("go depth 6");
    lines = engine.ReadUntil(IsBestMove, HangMs);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(IsBestMoveWithAMove(lines.back())) << lines.back();
    engine.Send("quit");
    engine.ReadToExit(HangMs);
    EXPECT_EQ(engine.ExitCode(), 0);
#endif
}

TEST(HostileInput, SuiteFilesOfBinaryGarbage) {
    // Lines of 1..160 random bytes (any but the line feed; the first one no space or control
    // character, so that no line is blank), from a fixed seed.
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::string garbage;
    int lines = 0;
    while (garbage.size() < 16384) {
        const uint32_t length = 1 + next() % 160;
        garbage.push_back(char(33 + next() % 223));
        for (uint32_t i = 1; i < length; i++) {
            const char c = char(next() % 256);
            garbage.push_back(c == '\n' ? '?' : c);
        }
        garbage.push_back('\n');
        lines++;
    }
    TempFolder folder;
    const std::string file = folder.Write("garbage.epd", garbage);

    // Each suite goes through every line and returns to the command loop; the end of the input
    // then ends the program. Its prompts are answered with the end of the input.
    struct Case {
        std::string input;
        const char* eachLine;  // shown once per line of the file
    };
    const Case cases[] = {
        {"perftsuite\n" + file + "\n2\n", " positions analyzed, "},
        {"testsuite\n" + file + "\n1\n", "No valid solutions, position skipped"},
        {"valsuite\n" + file + "\n", "Press <Enter> (Q to finish)"},
    };
    for (const Case& c : cases) {
        int code = -1;
        const std::string output = RunRaw(c.input, code);
        EXPECT_EQ(CountContaining(output, c.eachLine), lines) << c.input;
        EXPECT_EQ(code, 0) << c.input;
    }
}

TEST(HostileInput, TablebaseServiceThatIsSlowSendsGarbageOrTooMuch) {
    LocalHttpServer server;
    ASSERT_GT(server.Port(), 0);
    TempFolder folder;
    folder.Write("Norvex.ini", "ONLINE_SYZYGY=true\nSYZYGY_MIN_TIME_LEFT=1\nSYZYGY_URL=" +
                                   server.Url("/standard?fen=") + "\n");
    // The draw category, then a million tiny objects: read in one pass, not one per object.
    std::string manyObjects = "{\"category\":\"draw\",\"moves\":[";
    manyObjects.append((size_t(1) << 20) - manyObjects.size() - 1, '{');
    std::string binary;
    for (int i = 0; i < 65536; i++) binary.push_back(char((i * 7919) >> 3));
    struct Case {
        const char* what;
        std::string body;
        bool silent;
    };
    const Case cases[] = {
        {"no reply at all", "", true},
        {"binary garbage", binary, false},
        {"a million objects", manyObjects, false},
        {"a 100 MB body", std::string(size_t(100) << 20, '{'), false},
    };
    for (const Case& c : cases) {
        server.SetSilent(c.silent);
        server.SetReply(c.body);
        server.ClearRequests();
        EngineProcess engine({}, folder.path);
        // King, rook and pawn against king: the service is asked; without an answer the search
        // runs.
        engine.Send("position fen 8/8/4k3/8/8/8/3PK3/R7 w - - 0 1");
        engine.Send("go movetime 60000 depth 5");
        bool timedOut = false;
        const auto lines = engine.ReadUntil(IsBestMove, HangMs, &timedOut);
        ASSERT_FALSE(timedOut) << c.what;
        EXPECT_EQ(server.Requests().size(), 1u) << c.what;
        EXPECT_TRUE(IsBestMoveWithAMove(lines.back())) << c.what << ": " << lines.back();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_TRUE(StartsWith(lines[lines.size() - 2], "info depth 5 "))
            << c.what << ": " << lines[lines.size() - 2];
        engine.Send("quit");
        engine.ReadToExit(HangMs);
        EXPECT_EQ(engine.ExitCode(), 0) << c.what;
    }
}

TEST(HostileInput, EndOfInputDuringASearchGivesItsBestMoveThenExitZero) {
    struct Case {
        const char* input;
        int delayMs;  // before the input is closed
    };
    const Case cases[] = {
        // A search with a limit runs to it; one that waits for stop ends at once.
        {"position startpos\ngo movetime 1000\n", 200},
        {"position startpos\ngo infinite\n", 200},
        {"go infinite\n", 0},
        // The end of the input comes while an earlier command still runs, before the search starts.
        {"position startpos\nperft 4\ngo infinite\n", 0},
        {"position startpos\nperft 4\ngo ponder\n", 0},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        engine.SendRaw(c.input);
        usleep(useconds_t(c.delayMs) * 1000);
        engine.CloseInput();
        const auto lines = SplitLines(engine.ReadToExit(HangMs));
        EXPECT_EQ(CountLines(lines, IsBestMove), 1) << c.input;
        ASSERT_FALSE(lines.empty()) << c.input;
        EXPECT_TRUE(IsBestMoveWithAMove(lines.back())) << c.input;
        EXPECT_EQ(engine.ExitCode(), 0) << c.input;
    }
}

TEST(HostileInput, StopOrQuitWaitingBehindGoEndsThatSearch) {
    // perft keeps the engine busy while go and the line after it arrive: the stop (or quit) is
    // read before the search starts and must still end it.
    for (const char* after : {"stop", "quit"}) {
        EngineProcess engine;
        engine.Send(std::string("position startpos\nperft 4\ngo infinite\n") + after);
        bool timedOut = false;
        const auto lines = engine.ReadUntil(IsBestMove, HangMs, &timedOut);
        EXPECT_FALSE(timedOut) << after;
        engine.Send("quit");
        engine.ReadToExit(HangMs);
        EXPECT_EQ(engine.ExitCode(), 0) << after;
    }
}

TEST(HostileInput, OutputClosedByTheReader) {
    // Writes then fail; the engine goes on reading and ends as told.
    for (const char* go : {"go depth 8", "go infinite"}) {
        EngineProcess engine;
        engine.CloseOutput();
        engine.Send("uci\nisready\nposition startpos moves e2e4\nd 3");
        engine.Send(go);
        usleep(200000);
        engine.Send("stop\nisready\nquit");
        EXPECT_EQ(engine.WaitForExit(HangMs), 0) << go;
    }
}

}  // namespace
