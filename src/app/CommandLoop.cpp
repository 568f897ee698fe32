// The command loop: UCI and console commands on one input, the search limits,
// the input poll during a search, new games and time allocation.

#include "app/CommandLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/Position.h"
#include "ui/BoardView.h"
#include "ui/Console.h"
#include "moves/Notation.h"
#include "app/Startup.h"
#include "moves/MoveGen.h"
#include "search/TranspositionTable.h"
#include "search/History.h"
#include "search/Search.h"
#include "tools/Perft.h"

SearchLimitsRecord SearchLimits;
bool stopSearch = false;

namespace {

constexpr int DefaultTime = 500000000;
constexpr int MaxPollInterval = 1024;
constexpr int64_t NoNodeLimit = 2147483647;
constexpr const char* KiwipeteFen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

// The running search has no limit of its own (go infinite or a bare go).
bool searchUnlimited = false;

void RunSearch(bool unlimited) {
    searchUnlimited = unlimited;
    StartSearch();
    searchUnlimited = false;
}

void SetOption(std::string rest) {
    rest = ToLower(rest);
    if (ExtractToken(rest, ' ') != "name") return;
    std::string name = ExtractToken(rest, ' ');
    if (ExtractToken(rest, ' ') != "value") return;
    if (name == "onlinesyzygy") {
        if (rest == "true") OnlineSyzygy = true;
        else if (rest == "false") OnlineSyzygy = false;
        return;
    }
    int v = ParseInt(ExtractToken(rest, ' '), 0);
    if (name == "hash") {
        if (v >= 16 && v <= 2048) {
            HashSizeMb = FloorPowerOfTwo(v);
            AllocateTT(HashSizeMb);
        }
    } else if (name == "syzygymintimeleft") {
        if (v >= 1 && v <= 3600) SyzygyMinTimeLeft = v;
    } else if (name == "moveoverhead") {
        if (v >= 0 && v <= 1000) MoveOverhead = v;
    }
}

void SetUpPosition(std::string rest) {
    std::string kind = ToLower(ExtractToken(rest, ' '));
    std::string fen;
    if (kind == "startpos") {
        fen = StartFen;
    } else if (kind == "fen") {
        size_t at = ToLower(rest).find(" moves");
        if (at == std::string::npos) {
            fen = rest;
            rest.clear();
        } else {
            fen = rest.substr(0, at);
            rest = rest.substr(at + 1);
        }
    } else {
        return;
    }
    SetPosition(fen, true);
    if (ToLower(ExtractToken(rest, ' ')) != "moves") return;
    while (!rest.empty())
        if (!PlayMoveText(ExtractToken(rest, ' '))) break;
}

void Go(const std::string& rest) {
    bool unlimited = false;
    if (ParseGoCommand(rest, unlimited)) RunSearch(unlimited);
}

void ThinkAndPlay(const std::string& rest) {
    if (!rest.empty()) DefaultMoveTime = ParseInt(rest, 5);
    SetFixedTimeLimits(int(std::clamp<int64_t>(int64_t(DefaultMoveTime) * 1000, -2147483647, 2147483647)));
    RunSearch(false);
    PlayMoveText(MoveToText(bestMove));
    ShowBoard();
}

void Identify() {
    // GUIs read the name from the first line only; the banner's other lines follow on lines of their own.
    std::string banner = BannerText();
    for (size_t at; (at = banner.find('\r')) != std::string::npos;) banner.erase(at, 1);
    WriteRawLine("id name " + banner);
    WriteRawLine("id author Ostrevan");
    WriteRawLine("option name Hash type spin default " + std::to_string(HashSizeMb) + " min 16 max 2048");
    WriteRawLine("option name OnlineSyzygy type check default true");
    WriteRawLine("option name SyzygyMinTimeLeft type spin default " + std::to_string(SyzygyMinTimeLeft) +
                 " min 1 max 3600");
    WriteRawLine("option name MoveOverhead type spin default " + std::to_string(MoveOverhead) + " min 0 max 1000");
    WriteRawLine("uciok");
}

void Help(std::string rest) {
    if (ToLower(ExtractToken(rest, ' ')) == "go") {
        StartTable("GO COMMAND", {false, false});
        AddRow({"go [infinite]", "infinite analysis"});
        AddRow({"go depth <depth>", "analyze until the given root depth is reached"});
        AddRow({"go movetime <msecs>", "analyze for the specified time"});
        AddRow({"go nodes <nodes>", "analyze the specified number of nodes (approximate)"});
        PrintTable();
        return;
    }
    ShowHelpBanner();
    StartTable("COMMANDS", {false, false});
    AddRow({"be[nch]", "analyze some test positions at fixed depths"});
    AddRow({"b[oard] ", "view current board and static evaluation"});
    AddRow({"d[ivide] <depth>", "run a perft split by move on current position"});
    AddRow({"f[en]", "print FEN string of current position"});
    AddRow({"go [UCI-style options]", "start the analysis; type 'help go' for details"});
    AddRow({"h[elp] (or ?)", "show this list of commands"});
    AddRow({"k[iwi]", "setup Kiwipete position (useful for perft tests)"});
    AddRow({"l[ist]", "list the legal moves for current position"});
    AddRow({"m[ove] [secs]", "play a move after thinking for <secs> seconds,"});
    AddRow({"", "default 5 secs; a new value becomes the new def."});
    AddRow({"n[ew]", "start a new game"});
    AddRow({"p[erft] <depth>", "test the move generation on current position"});
    AddRow({"pe[rftsuite]", "run a perft test using a specified EPD file"});
    AddRow({"q[uit]", "leave Norvex"});
    AddRow({"stop", "stop analysis"});
    AddRow({"s[etboard] <fen>", "set board position to <fen>"});
    AddRow({"t[estsuite]", "runs an EPD testsuite file"});
    AddRow({"u[nmake]", "take back last played move"});
    AddRow({"uci", "enter UCI mode (UCI commands are already accepted)"});
    AddRow({"v[valsuite]", "runs an eval test on an EPD file"});
    AddRow({"...or enter your move", ""});
    PrintTable();
}

// A command word (and its abbreviation) with its action; an action returns false when the
// command is not taken, so that the word is tried as a move instead.
struct Command {
    const char* name;
    const char* shortName;
    bool (*run)(std::string& rest);
};

int DepthArgument(std::string& rest) { return ParseInt(ExtractToken(rest, ' '), 0); }

// The command words, in the order they are matched.
const Command Commands[] = {
    {"isready", nullptr, [](std::string&) { return WriteRawLine("readyok"), true; }},
    {"setoption", nullptr, [](std::string& rest) { return SetOption(rest), true; }},
    {"ucinewgame", nullptr, [](std::string&) { return NewGame(), true; }},
    {"position", nullptr, [](std::string& rest) { return SetUpPosition(rest), true; }},
    {"go", nullptr, [](std::string& rest) { return Go(rest), true; }},
    {"quit", "q", [](std::string&) { return true; }},  // the loop ends on a line that is exactly quit
    {"perftsuite", "pe", [](std::string&) { return PerftSuite(), true; }},
    {"perft", "p", [](std::string& rest) { return PerftCommand(DepthArgument(rest), false), true; }},
    {"divide", "d", [](std::string& rest) { return PerftCommand(DepthArgument(rest), true), true; }},
    {"bench", "be", [](std::string&) { return RunBenchmark(), true; }},
    {"board", "b", [](std::string&) { return ShowBoard(), true; }},
    {"kiwi", "k",
     [](std::string&) {
         SetPosition(KiwipeteFen, true);
         WriteBox(std::string("Kiwipete: ") + KiwipeteFen, false);
         ShowBoard();
         return true;
     }},
    {"setboard", "s",
     [](std::string& rest) {
         if (SetPosition(rest, true)) ShowBoard();
         return true;
     }},
    {"uci", nullptr, [](std::string&) { return Identify(), true; }},
    {"list", "l", [](std::string&) { return ShowMoveList(), true; }},
    {"valsuite", "v", [](std::string&) { return RunEvalSuite(), true; }},
    {"testsuite", "t", [](std::string&) { return RunTestSuite(), true; }},
    {"new", "n",
     [](std::string&) {
         NewGame();
         if (IsConsole) ShowBoard();
         return true;
     }},
    {"unmake", "u",
     [](std::string&) {
         if (GameRecord.empty()) return false;
         UndoLastMove();
         ShowBoard();
         return true;
     }},
    {"fen", "f",
     [](std::string&) {
         StartTable("FEN of current position", {false});
         AddRow({PositionToFen()});
         PrintTable();
         return true;
     }},
    {"move", "m", [](std::string& rest) { return ThinkAndPlay(rest), true; }},
    {"help", "h", [](std::string& rest) { return Help(rest), true; }},
    {"?", nullptr, [](std::string& rest) { return Help(rest), true; }},
};

}  // namespace

bool ParseGoCommand(std::string rest, bool& unlimited) {
    unlimited = false;
    rest = ToLower(rest);
    SetFixedTimeLimits(DefaultTime);
    std::string word = ExtractToken(rest, ' ');
    if (word.empty() || word == "infinite") {
        unlimited = true;
        return true;
    }
    if (word == "depth") {
        int v = ParseInt(ExtractToken(rest, ' '), 0);
        if (v < 1) return false;
        SearchLimits.depthLimit = Min(v, 127);
        return true;
    }
    if (word == "nodes") {
        int64_t v = ParseInteger(ExtractToken(rest, ' '), 0);
        if (v < 1) return false;
        SearchLimits.nodeLimit = v;
        return true;
    }
    int wtime = 0, btime = 0, winc = 0, binc = 0, movetime = 0, movestogo = 0;
    for (; !word.empty(); word = ExtractToken(rest, ' ')) {
        int* target = word == "wtime"       ? &wtime
                      : word == "btime"     ? &btime
                      : word == "winc"      ? &winc
                      : word == "binc"      ? &binc
                      : word == "movetime"  ? &movetime
                      : word == "movestogo" ? &movestogo
                                            : nullptr;
        if (target) *target = ParseInt(ExtractToken(rest, ' '), 0);
    }
    bool black = Position.sideToMove == Black;
    int time = black ? btime : wtime, inc = black ? binc : winc;
    SearchLimits.clockTime = time;
    if (movetime != 0) {
        SearchLimits.clockTime = SearchLimits.timeLimit = SearchLimits.extendedTime = movetime;
    } else {
        AllocateTimeBudget(time, inc, movestogo);
    }
    if (SearchLimits.timeLimit < MoveOverhead) SearchLimits.timeLimit = 0;
    SearchLimits.extendedTime = Min(SearchLimits.extendedTime, SearchLimits.timeLimit);
    SearchLimits.stableTime = SearchLimits.timeLimit;
    return true;
}

void SetFixedTimeLimits(int ms) {
    SearchLimits.depthLimit = 127;
    SearchLimits.nodeLimit = NoNodeLimit;
    SearchLimits.timeLimit = SearchLimits.extendedTime = SearchLimits.stableTime = ms;
    SearchLimits.clockTime = ms;
}

void NewGame() {
    SetPosition(StartFen, true);
    AllocateTT(HashSizeMb);
    SearchLimits.timeLimit = 0;
    SearchLimits.ttAge = 0;
    ClearHistory();
    GameRecord.clear();
}

void DispatchCommand(const std::string& line) {
    std::string rest = line;
    std::string first = ExtractToken(rest, ' ');
    if (first.empty()) return;
    std::string word = ToLower(first);
    for (const Command& c : Commands)
        if ((word == c.name || (c.shortName && word == c.shortName)) && c.run(rest)) return;
    // Anything else is tried as a move, in its case as typed.
    if (PlayMoveText(first) && IsConsole) ShowBoard();
}

void CommandLoop() {
    NewGame();
    for (;;) {
        int n = InputAvailable();
        if (n == 0) {
            if (InputEnded()) return;  // the other side closed our input: same as quit
            WaitForInput(1000);        // wakes as soon as input arrives
            continue;
        }
        std::string line = ReadInput(n);
        std::string lower = ToLower(line);
        if (lower == "quit" || lower == "q") return;
        DispatchCommand(line);
    }
}

void PollInput() {
    uint64_t elapsed = ElapsedMs();
    if (SearchLimits.timeLimit < 0 || elapsed >= uint64_t(SearchLimits.timeLimit) ||
        SearchLimits.nodes >= SearchLimits.nodeLimit)
        stopSearch = true;
    int n = InputAvailable();
    if (n == 0) {
        // Input closed while an unlimited search runs: nobody can send stop any more.
        if (searchUnlimited && InputEnded()) stopSearch = true;
        return;
    }
    std::string line = ToLower(ReadInput(n));
    if (line == "stop") {
        stopSearch = true;
        SearchLimits.stableTime = SearchLimits.timeLimit;
        SearchLimits.pollCountdown = 0;
    } else if (line == "quit" || line == "q") {
        std::exit(0);
    } else if (line == "isready") {
        WriteRawLine("readyok");
    }
}

void AllocateTimeBudget(int time, int inc, int movesToGo) {
    const double ov = MoveOverhead, gamePly = Position.gamePly;
    int mtg = movesToGo == 0 ? 50 : Min(movesToGo, 50);
    int64_t g = int64_t(time) + int64_t(inc) * (mtg - 1) - int64_t(mtg + 2) * MoveOverhead;
    if (g < 1) g = 1;
    double ratio, factor;
    if (movesToGo != 0) {
        ratio = std::min(0.8 * time / double(g), (gamePly / 128 + 0.8) / mtg);
        factor = std::min(0.11 * mtg + 1.5, 6.3);
    } else {
        ratio = std::min(0.2 * time / double(g), std::sqrt(gamePly + 3) / 250 + 0.008);
        factor = std::min(gamePly / 12 + 4, 7.0);
    }
    SearchLimits.timeLimit = int(std::nearbyint(ratio * double(g)));
    double cap = 0.8 * time - ov;
    SearchLimits.extendedTime = factor * SearchLimits.timeLimit > cap ? int(std::nearbyint(cap))
                                                                      : int(std::nearbyint(factor * SearchLimits.timeLimit));
}

void PrepareSearch() {
    SearchLimits.nodes = 0;
    stopSearch = false;
    SearchLimits.ttAge += 4;
    if (SearchLimits.ttAge > 255) SearchLimits.ttAge = 0;
    StartClock();
    SearchLimits.pollInterval = int32_t(SearchLimits.nodeLimit & 32767);
    // Poll at least every 1024 nodes: at the start of a search and on a loaded machine 32767
    // nodes can take tens of milliseconds, too long for short time budgets.
    if (SearchLimits.pollInterval == 0 || SearchLimits.pollInterval > MaxPollInterval)
        SearchLimits.pollInterval = MaxPollInterval;
    SearchLimits.pollCountdown = SearchLimits.pollInterval;
}
