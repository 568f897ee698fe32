// Start-up: table initialisation, command-line modes, Norvex.ini and the run.

#include "app/Startup.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "app/CommandLoop.h"
#include "board/PieceSquare.h"
#include "board/Zobrist.h"
#include "eval/Evaluate.h"
#include "eval/Kpk.h"
#include "tools/Benchmark.h"
#include "tools/Datagen.h"
#include "tools/Perft.h"
#include "ui/BoardView.h"
#include "ui/Console.h"
#include "ui/UciOutput.h"
#include "util/Platform.h"
#include "util/Text.h"

namespace {

// The FEN made of the arguments from index first on, joined with single spaces.
std::string JoinArguments(int argc, const char* const* argv, int first) {
    std::string text;
    for (int i = first; i < argc; i++) text += std::string(argv[i]) + " ";
    return Trim(text);
}

void WriteUsage(const char* programPath) {
    WriteTextLine(std::string("Usage: \"") + programPath + "\" [command]");
    WriteTextLine("Commands: b[ench] [hash MB] [threads]");
    WriteTextLine("          go <seconds> [fen]");
    WriteTextLine("          p[erft] <depth> [fen]");
    WriteTextLine("          v[iew] <fen>");
    WriteTextLine("Without a command, Norvex starts in console/UCI mode.");
}

// Full path of the running program, for the usage text.
std::string ProgramPath(const char* argv0) {
    const std::string path = Platform::ExecutablePath();
    return path.empty() ? argv0 : path;
}

}  // namespace

StartMode ChooseStartMode(int argc, const char* const* argv) {
    if (argc < 1) return StartMode::Console;
    std::string a1 = ToLower(argv[0]);
    if (a1 == "bench" || a1 == "b") return StartMode::Bench;
    if (argc >= 2 && (a1 == "perft" || a1 == "p")) return StartMode::Perft;
    if (argc >= 2 && a1 == "go") return StartMode::Think;
    if (argc >= 2 && (a1 == "view" || a1 == "v")) return StartMode::View;
    if (a1 == "datagen") return StartMode::Datagen;
    if (argc == 1 && std::string(argv[0]) == "?") return StartMode::Usage;
    return StartMode::Console;
}

void ReadConfiguration(Engine& engine) {
    std::ifstream file("Norvex.ini");
    if (!file) return;
    std::string line;
    while (std::getline(file, line)) {
        const std::string message = engine.Configure(line);
        if (!message.empty()) WriteRawLine(message);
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
    StartMode mode = ChooseStartMode(argc - 1, argv + 1);
    if (mode == StartMode::Usage) {
        WriteUsage(ProgramPath(argv[0]).c_str());
        return 0;
    }
    SetUpConsole(mode == StartMode::Console);
    Engine engine;
    ReadConfiguration(engine);

    switch (mode) {
        case StartMode::Bench: {
            // bench [hash MB] [threads]
            const int64_t limits[2][2] = {{1, 65536}, {1, MaxThreads}};
            const char* const names[2] = {"the hash size (MB)", "the number of threads"};
            int64_t values[2] = {engine.settings.hashSizeMb, engine.settings.threads};
            if (argc > 4) {
                WriteTextLine("bench takes at most two arguments: the hash size in MB and the number of threads");
                return 2;
            }
            for (int i = 0; i + 2 < argc; i++) {
                values[i] = ParseInteger(argv[i + 2], 0);
                if (values[i] < limits[i][0] || values[i] > limits[i][1]) {
                    WriteTextLine(std::string("bench: ") + names[i] + " must be " + std::to_string(limits[i][0]) +
                                  ".." + std::to_string(limits[i][1]) + ", not \"" + argv[i + 2] + "\"");
                    return 2;
                }
            }
            engine.settings.hashSizeMb = FloorPowerOfTwo(int(values[0]));
            if (values[1] != engine.Threads()) engine.SetThreads(int(values[1]));
            RunBenchmark(engine);
            break;
        }
        case StartMode::Perft: {
            int depth = ParseInt(argv[2], 1);
            std::string fen = argc > 3 ? JoinArguments(argc, argv, 3) : std::string(StartFen);
            SetPositionReported(engine, fen);
            PerftCommand(engine.GetPosition(), depth, false);
            break;
        }
        case StartMode::Think: {
            int64_t seconds = ParseInteger(argv[2], 1);
            NewGameReported(engine);
            std::string fen = argc > 3 ? JoinArguments(argc, argv, 3) : std::string(StartFen);
            SetPositionReported(engine, fen);
            UciOutput output(engine);
            engine.Search(FixedTimeLimits(int(std::clamp<int64_t>(seconds, -2147483, 2147483) * 1000)), output);
            break;
        }
        case StartMode::View:
            SetPositionReported(engine, JoinArguments(argc, argv, 2));
            engine.EnsureHash();  // the statistics read the table's fill
            ShowBoard(engine);
            break;
        case StartMode::Datagen: {
            DatagenSettings settings;
            const std::string error = ParseDatagenArguments(std::vector<std::string>(argv + 2, argv + argc), settings);
            if (!error.empty()) {
                WriteTextLine(error);
                return 2;
            }
            const DatagenReport report = RunDatagen(settings);
            if (!report.ok) {
                WriteTextLine(report.error);
                return 2;
            }
            break;
        }
        case StartMode::Console:
        case StartMode::Usage:
            CommandLoop(engine).Run();
            break;
    }
    return 0;
}
