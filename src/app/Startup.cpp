// Start-up: table initialisation, command-line modes, Norvex.ini and the run.

#include "app/Startup.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <vector>

#include "app/CommandLoop.h"
#include "board/PieceSquare.h"
#include "board/Zobrist.h"
#include "eval/Evaluate.h"
#include "eval/Kpk.h"
#include "tools/Annotate.h"
#include "tools/Benchmark.h"
#include "tools/Datagen.h"
#include "tools/Perft.h"
#include "ui/BoardView.h"
#include "ui/Console.h"
#include "ui/SearchSession.h"
#include "ui/UciOutput.h"
#include "util/Platform.h"
#include "util/Text.h"

namespace {

// The FEN made of the arguments from index first on, joined with single spaces.
std::string JoinArguments(int argc, const char* const* argv, int first) {
    // Lets a FEN be given without quotes: the shell splits it at its spaces into up to six
    // arguments, which are put together again here. A quoted FEN, arriving as one argument, comes
    // out the same. With first at or past argc the result is empty.
    std::string text;
    for (int i = first; i < argc; i++) text += std::string(argv[i]) + " ";
    return Trim(text);
}

// The usage text: on standard output when it was asked for, else on standard error.
void WriteUsage(const char* programPath, bool asked) {
    const std::string text = std::string("Usage: \"") + programPath + "\" [command]\n" +
                             "Commands: b[ench] [hash MB] [threads]\n"
                             "          go <seconds> [fen]\n"
                             "          p[erft] <depth> [fen]\n"
                             "          v[iew] <fen>\n"
                             "          datagen out <file> [...]   self-play training data for "
                             "the net\n"
                             "          annotate <in.pgn> [out <file>] [threads N] [hash MB]\n"
                             "                   [movetime <ms> | nodes <n> | depth <d>]\n"
                             "                   [side white|black|both] [from <move>]\n"
                             "                   [multipv N] [book <plies>|<file.epd>] [clean]\n"
                             "          -h, --help, help, ?        this text\n"
                             "Without a command, Norvex starts in console/UCI mode.\n";
    if (asked)
        WriteRaw(text);
    else
        std::fputs(text.c_str(), stderr);
}

// A command-line error: one line on standard error; returns the exit code 2.
int ArgumentError(const std::string& text) {
    std::fputs(("norvex: " + text + "\n").c_str(), stderr);
    return 2;
}

// The integer argument of a command-line mode, or an error line when it is not in min..max.
bool ReadArgument(const char* text, const char* what, int64_t min, int64_t max, int64_t& value) {
    // The fallback min - 1 lies just outside the range, so unreadable text fails the same test as
    // a number that is too small: with a minimum of 1 it becomes 0 and is refused.
    value = ParseInteger(text, min - 1);
    if (value >= min && value <= max) return true;
    ArgumentError(std::string(what) + " must be a whole number in " + std::to_string(min) + ".." +
                  std::to_string(max) + ", not \"" + text + "\"");
    return false;
}

// Sets the FEN of a command-line mode; a FEN that is no position gives one line on standard error.
bool SetCommandLineFen(Engine& engine, const std::string& fen) {
    std::string error;
    if (engine.SetPosition(fen, &error)) return true;
    // A refusal that brings no error text is described as "empty".
    ArgumentError("FEN refused (" + (error.empty() ? std::string("empty") : error) + "): " + fen);
    return false;
}

// Full path of the running program, for the usage text.
std::string ProgramPath(const char* argv0) {
    const std::string path = Platform::ExecutablePath();
    // When the platform gives no path, the name the program was called by has to do.
    return path.empty() ? argv0 : path;
}

}  // namespace

// Expects the arguments without the program name, so argv[0] is the command word and argc counts
// from it: "perft 5" comes as 2 arguments. It only tells whether a needed argument is there;
// whether its value makes sense is judged later, in StartUp.
StartMode ChooseStartMode(int argc, const char* const* argv) {
    if (argc < 1) return StartMode::Console;
    std::string a1 = ToLower(argv[0]);
    if (a1 == "bench" || a1 == "b") return StartMode::Bench;
    if (a1 == "?" || a1 == "-h" || a1 == "--help" || a1 == "help" || a1 == "-help" || a1 == "/?")
        return argc == 1 ? StartMode::Usage : StartMode::BadArguments;
    const bool argument = argc >= 2;
    if (a1 == "perft" || a1 == "p") return argument ? StartMode::Perft : StartMode::BadArguments;
    if (a1 == "go") return argument ? StartMode::Think : StartMode::BadArguments;
    if (a1 == "view" || a1 == "v") return argument ? StartMode::View : StartMode::BadArguments;
    // Accepted without arguments, unlike its neighbours: the datagen parser then gets an empty
    // list and decides for itself.
    if (a1 == "datagen") return StartMode::Datagen;
    if (a1 == "annotate") return argument ? StartMode::Annotate : StartMode::BadArguments;
    return StartMode::BadArguments;
}

void ReadConfiguration(Engine& engine) {
    // The name has no directory, so the file is looked for in the current working directory.
    // Having none is no error, and the settings stay as they are.
    std::ifstream file("Norvex.ini");
    if (!file) return;
    std::string line;
    while (std::getline(file, line)) {
        // Each line stands alone: a fault is reported and reading goes on with the next line.
        const ConfigurationNotes notes = engine.Configure(line);
        if (!notes.fault.empty()) WriteRawLine(notes.fault);
        if (!notes.note.empty()) WriteInfoString(notes.note);
    }
}

void InitializeEngine() {
    InitPawnTables();
    InitEvaluation();
    InitPieceSquareTables();
    InitZobrist();
    InitSearchTables();
    InitMagics();
    InitBitboards();
    BuildKpkBitbase();
}

int StartUp(int argc, const char* const* argv) {
    // Started without arguments, this passes a count of 0, which gives console mode.
    StartMode mode = ChooseStartMode(argc - 1, argv + 1);
    if (mode == StartMode::Usage || mode == StartMode::BadArguments) {
        if (mode == StartMode::BadArguments) {
            // argv[1] is sure to exist here, because a count of 0 never yields BadArguments.
            const std::string word = ToLower(argv[1]);
            // These words give BadArguments only when their argument is missing, so the list must
            // match those that ChooseStartMode checks for one. The next test asks again with the
            // word alone: for "help me", "help" by itself would be Usage, so the fault lies in the
            // extra argument. Anything left is an unknown command.
            if (word == "perft" || word == "p" || word == "go" || word == "view" || word == "v" ||
                word == "annotate")
                ArgumentError(std::string("\"") + argv[1] + "\" needs an argument");
            else if (argc > 2 && ChooseStartMode(1, argv + 1) == StartMode::Usage)
                ArgumentError(std::string("\"") + argv[1] + "\" takes no arguments");
            else
                ArgumentError(std::string("unknown command \"") + argv[1] + "\"");
        }
        WriteUsage(ProgramPath(argv[0]).c_str(), mode == StartMode::Usage);
        return mode == StartMode::Usage ? 0 : 2;
    }
    // Annotated games go to standard output: no greeting before them.
    if (mode != StartMode::Annotate) SetUpConsole(mode == StartMode::Console);
    Engine engine;
    // Read before the mode runs, so the file's settings serve as defaults that command-line
    // arguments can then replace.
    ReadConfiguration(engine);

    switch (mode) {
        case StartMode::Bench: {
            // bench [hash MB] [threads]
            const SettingRange limits[2] = {OptionRange("Hash"), OptionRange("Threads")};
            const char* const names[2] = {"the hash size (MB)", "the number of threads"};
            // Starts from the configured values, which stand for each argument that is not given.
            int64_t values[2] = {engine.settings.hashSizeMb, engine.settings.threads};
            // A count of 4 is the program, "bench" and two values. The test has to come before the
            // loop, which would otherwise write past the end of the two-element array.
            if (argc > 4) {
                return ArgumentError(
                    "bench takes at most two arguments: the hash size in MB and the number of "
                    "threads");
            }
            // Argument i + 2 fills value i: for "bench 64 4", argv[2] sets the hash size and
            // argv[3] the threads. Only the values given are checked against the limits.
            for (int i = 0; i + 2 < argc; i++) {
                values[i] = ParseInteger(argv[i + 2], 0);
                if (values[i] < limits[i].min || values[i] > limits[i].max) {
                    return ArgumentError(std::string("bench: ") + names[i] + " must be " +
                                         std::to_string(limits[i].min) + ".." +
                                         std::to_string(limits[i].max) + ", not \"" + argv[i + 2] +
                                         "\"");
                }
            }
            // The size is rounded down to a power of two, so 100 MB becomes 64.
            engine.settings.hashSizeMb = FloorPowerOfTwo(int(values[0]));
            // Left out when the count is already right, so the threads are not set up again for
            // nothing.
            if (values[1] != engine.Threads()) engine.SetThreads(int(values[1]));
            RunBenchmark(engine, Platform::OutputIsTerminal());
            break;
        }
        case StartMode::Perft: {
            int64_t depth = 0;
            // ReadArgument has already written the error line, so only the exit code is left to
            // return.
            if (!ReadArgument(argv[2], "perft: the depth", 1, MaxPerftDepth, depth)) return 2;
            std::string fen = argc > 3 ? JoinArguments(argc, argv, 3) : std::string(StartFen);
            if (!SetCommandLineFen(engine, fen)) return 2;
            PerftCommand(engine.GetPosition(), int(depth), false);
            break;
        }
        case StartMode::Think: {
            int64_t seconds = 0;
            // The upper bound keeps the milliseconds within a 32-bit int: 2147483 * 1000 is
            // 2147483000, below the maximum of 2147483647, while one second more would exceed it.
            if (!ReadArgument(argv[2], "go: the thinking time in seconds", 1, 2147483, seconds))
                return 2;
            // The new game comes first, so that the position from the command line is set on top
            // of it.
            NewGameReported(engine);
            std::string fen = argc > 3 ? JoinArguments(argc, argv, 3) : std::string(StartFen);
            if (!SetCommandLineFen(engine, fen)) return 2;
            UciOutput output(engine.settings);
            engine.Search(FixedTimeLimits(int(seconds * 1000)), output);
            break;
        }
        case StartMode::View:
            // Has no start position to fall back on: ChooseStartMode lets view through only with
            // at least one argument.
            if (!SetCommandLineFen(engine, JoinArguments(argc, argv, 2))) return 2;
            engine.EnsureHash();  // the statistics read the table's fill
            ShowBoard(engine);
            break;
        case StartMode::Datagen: {
            DatagenSettings settings;
            // With no arguments after datagen both pointers are equal, which makes an empty
            // vector.
            const std::string error =
                ParseDatagenArguments(std::vector<std::string>(argv + 2, argv + argc), settings);
            if (!error.empty()) {
                WriteTextLine(error);
                return 2;
            }
            // Ctrl-C or a termination request ends the run: the games in progress are dropped, the
            // manifest says it stopped.
            static std::atomic<bool> stop{false};
            // A signal handler must be a plain function, so the lambda may not capture; it can
            // reach stop only because that is static. It does no more than set the flag, and the
            // run ends once RunDatagen has seen it.
            std::signal(SIGINT, [](int) { stop = true; });
            std::signal(SIGTERM, [](int) { stop = true; });
            const DatagenReport report = RunDatagen(settings, &stop);
            if (!report.ok) {
                WriteTextLine(report.error);
                return 2;
            }
            break;
        }
        case StartMode::Annotate: {
            AnnotateSettings settings;
            const std::string error =
                ParseAnnotateArguments(std::vector<std::string>(argv + 2, argv + argc), settings);
            if (!error.empty()) return ArgumentError(error);
            // Errors go to standard error, so they do not mix with annotated games written to
            // standard output.
            const auto errorLine = [](const std::string& line) {
                std::fputs(("norvex: " + line + "\n").c_str(), stderr);
            };
            // Returns directly, since the exit code comes from the run's report and not from the
            // common 0 at the end.
            return RunAnnotate(engine, settings, errorLine).exitCode;
        }
        case StartMode::Console:
        case StartMode::Usage:
        case StartMode::BadArguments:
            // Only console mode gets this far; the other two cases returned before the engine was
            // made.
            CommandLoop(engine).Run();
            break;
    }
    return 0;
}
