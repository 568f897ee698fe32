// Start-up: table initialisation, command-line modes, Norvex.ini and the run.

#include "app/Startup.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "board/Position.h"
#include "eval/Evaluate.h"
#include "eval/Material.h"
#include "eval/Pawns.h"
#include "ui/BoardView.h"
#include "ui/Console.h"
#include "app/CommandLoop.h"
#include "search/TranspositionTable.h"
#include "search/History.h"
#include "search/Search.h"
#include "tools/Perft.h"

int HashSizeMb = 128;
int SyzygyMinTimeLeft = 10;
bool OnlineSyzygy = true;
int MoveOverhead = 1;
int PawnHashEntries = 32768;
int MaterialHashEntries = 16384;
int DefaultMoveTime = 5;
std::string SyzygyUrl = "https://tablebase.lichess.ovh/standard?fen=";
int MinTimeToShowStats = 500;
int MinTimeToShowMoveStats = 5000;
int TestsuiteIterations = 3;

namespace {

// The FEN made of the arguments from index first on, joined with single spaces.
std::string JoinArguments(int argc, const char* const* argv, int first) {
    std::string text;
    for (int i = first; i < argc; i++) text += std::string(argv[i]) + " ";
    return Trim(text);
}

void WriteUsage(const char* programPath) {
    WriteTextLine(std::string("Usage: \"") + programPath + "\" [command]");
    WriteTextLine("Commands: b[ench] ");
    WriteTextLine("          go <seconds> [fen]");
    WriteTextLine("          p[erft] <depth> [fen]");
    WriteTextLine("          v[iew] <fen>");
    WriteTextLine("Without a command, Norvex starts in console/UCI mode.");
}

// Full path of the running program, for the usage text.
std::string ProgramPath(const char* argv0) {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return argv0;
    return std::string(buffer, size_t(n));
}

}  // namespace

int FloorPowerOfTwo(int value) {
    int p = 1;
    while (p <= value / 2) p *= 2;
    return p;
}

StartMode ChooseStartMode(int argc, const char* const* argv) {
    if (argc < 1) return StartMode::Console;
    std::string a1 = ToLower(argv[0]);
    if (argc == 1 && (a1 == "bench" || a1 == "b")) return StartMode::Bench;
    if (argc >= 2 && (a1 == "perft" || a1 == "p")) return StartMode::Perft;
    if (argc >= 2 && a1 == "go") return StartMode::Think;
    if (argc >= 2 && (a1 == "view" || a1 == "v")) return StartMode::View;
    if (argc == 1 && std::string(argv[0]) == "?") return StartMode::Usage;
    return StartMode::Console;
}

void ApplyConfigurationLine(const std::string& rawLine) {
    std::string line = Trim(rawLine);
    if (line.empty() || line[0] == '#') return;
    std::string rest = line;
    std::string key = ToUpper(ExtractToken(rest, '='));
    std::string value = ToLower(Trim(rest));
    if (value.empty()) WriteRawLine("Illegal ini null value for setting " + key);
    int64_t number = ParseInteger(value, 0);
    auto inRange = [number](int64_t lo, int64_t hi) { return number >= lo && number <= hi; };

    if (key == "HASH_SIZE") {
        if (inRange(16, 2048)) {
            HashSizeMb = FloorPowerOfTwo(int(number));
            AllocateTT(HashSizeMb);
        }
    } else if (key == "SYZYGY_MIN_TIME_LEFT") {
        if (inRange(1, 3600)) SyzygyMinTimeLeft = int(number);
    } else if (key == "ONLINE_SYZYGY") {
        if (value == "true") OnlineSyzygy = true;
        else if (value == "false") OnlineSyzygy = false;
    } else if (key == "MOVE_OVERHEAD") {
        if (inRange(0, 1000)) MoveOverhead = int(number);
    } else if (key == "PAWN_HASH_SIZE") {
        if (inRange(1, 1024)) PawnHashEntries = FloorPowerOfTwo(int(number)) * 1024;
    } else if (key == "MATERIAL_HASH_SIZE") {
        if (inRange(1, 1024)) MaterialHashEntries = FloorPowerOfTwo(int(number)) * 1024;
    } else if (key == "DEFAULT_MOVE_TIME") {
        if (inRange(0, 3600)) DefaultMoveTime = int(number);
    } else if (key == "SYZYGY_URL") {
        SyzygyUrl = value;
    } else if (key == "MIN_TIME_TO_SHOW_STATS") {
        if (inRange(0, 3600000)) MinTimeToShowStats = int(number);
    } else if (key == "MIN_TIME_TO_SHOW_MOVE_STATS") {
        if (inRange(0, 3600000)) MinTimeToShowMoveStats = int(number);
    } else if (key == "TESTSUITE_ITERATIONS") {
        if (inRange(1, 10)) TestsuiteIterations = int(number);
    }
}

void ReadConfiguration() {
    std::ifstream file("Norvex.ini");
    if (!file) return;
    std::string line;
    while (std::getline(file, line)) ApplyConfigurationLine(line);
}

void InitializeEngine() {
    InitPawnTables();
    InitEvaluation();
    InitHistoryTables();
    LoadZobristKeys();
    InitSearchTables();
    InitMagics();
    InitTables();
    ParseFen(StartFen);
}

int StartUp(int argc, const char* const* argv) {
    StartMode mode = ChooseStartMode(argc - 1, argv + 1);
    if (mode == StartMode::Usage) {
        WriteUsage(ProgramPath(argv[0]).c_str());
        return 0;
    }
    SetUpConsole(mode == StartMode::Console);
    ClearTable();
    ReadConfiguration();
    InitPawnHash();
    InitMaterialHash();

    switch (mode) {
        case StartMode::Bench:
            RunBenchmark();
            break;
        case StartMode::Perft: {
            int depth = ParseInt(argv[2], 1);
            std::string fen = argc > 3 ? JoinArguments(argc, argv, 3) : std::string(StartFen);
            SetPosition(fen, true);
            PerftCommand(depth, false);
            break;
        }
        case StartMode::Think: {
            int64_t seconds = ParseInteger(argv[2], 1);
            NewGame();
            std::string fen = argc > 3 ? JoinArguments(argc, argv, 3) : std::string(StartFen);
            SetPosition(fen, true);
            SetFixedTimeLimits(int(std::clamp<int64_t>(seconds, -2147483, 2147483) * 1000));
            StartSearch();
            break;
        }
        case StartMode::View:
            SetPosition(JoinArguments(argc, argv, 2), true);
            if (!TT) AllocateTT(HashSizeMb);  // the statistics read the table's fill
            ShowBoard();
            break;
        case StartMode::Console:
        case StartMode::Usage:
            CommandLoop();
            break;
    }
    return 0;
}
