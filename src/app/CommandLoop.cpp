// The command loop: UCI and console commands on one input.

#include "app/CommandLoop.h"

#include <algorithm>

#include "engine/GoCommand.h"
#include "engine/Options.h"
#include "tools/Benchmark.h"
#include "tools/EpdSuites.h"
#include "tools/Perft.h"
#include "ui/BoardView.h"
#include "ui/Console.h"
#include "ui/Input.h"
#include "ui/MoveList.h"
#include "ui/Table.h"
#include "ui/UciOutput.h"
#include "util/Text.h"

namespace {

constexpr const char* KiwipeteFen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

void Help(std::string rest) {
    if (ToLower(ExtractToken(rest, ' ')) == "go") {
        Table table("GO COMMAND", {false, false});
        table.AddRow({"go [infinite]", "infinite analysis, until stop"});
        table.AddRow({"go depth <depth>", "analyze until the given root depth is reached"});
        table.AddRow({"go movetime <msecs>", "analyze for the specified time"});
        table.AddRow({"go nodes <nodes>", "analyze the specified number of nodes (approximate)"});
        table.AddRow({"go mate <moves>", "stop at a mate in that many moves or fewer"});
        table.AddRow({"go wtime/btime/winc/binc <msecs>", "think on the clock (movestogo <n> too)"});
        table.AddRow({"go searchmoves <moves...>", "search only these moves"});
        table.AddRow({"go ponder", "think on the opponent's time until ponderhit"});
        table.AddRow({"", "the options combine: the first limit reached ends the search"});
        table.Print();
        return;
    }
    ShowHelpBanner();
    Table table("COMMANDS", {false, false});
    table.AddRow({"be[nch]", "analyze some test positions at fixed depths"});
    table.AddRow({"b[oard] ", "view current board and static evaluation"});
    table.AddRow({"d[ivide] <depth>", "run a perft split by move on current position"});
    table.AddRow({"f[en]", "print FEN string of current position"});
    table.AddRow({"go [UCI-style options]", "start the analysis; type 'help go' for details"});
    table.AddRow({"h[elp] (or ?)", "show this list of commands"});
    table.AddRow({"k[iwi]", "setup Kiwipete position (useful for perft tests)"});
    table.AddRow({"l[ist]", "list the legal moves for current position"});
    table.AddRow({"m[ove] [secs]", "play a move after thinking for <secs> seconds,"});
    table.AddRow({"", "default 5 secs; a new value becomes the new def."});
    table.AddRow({"n[ew]", "start a new game"});
    table.AddRow({"p[erft] <depth>", "test the move generation on current position"});
    table.AddRow({"pe[rftsuite]", "run a perft test using a specified EPD file"});
    table.AddRow({"q[uit]", "leave Norvex"});
    table.AddRow({"stop", "stop analysis"});
    table.AddRow({"s[etboard] <fen>", "set board position to <fen>"});
    table.AddRow({"t[estsuite]", "runs an EPD testsuite file"});
    table.AddRow({"u[nmake]", "take back last played move"});
    table.AddRow({"uci", "enter UCI mode (UCI commands are already accepted)"});
    table.AddRow({"v[valsuite]", "runs an eval test on an EPD file"});
    table.AddRow({"...or enter your move", ""});
    table.Print();
}

// A command word (and its abbreviation) with its action; an action returns false when the
// command is not taken, so that the word is tried as a move instead.
struct Command {
    const char* name;
    const char* shortName;
    bool (*run)(CommandLoop& loop, Engine& engine, std::string& rest);
};

int DepthArgument(std::string& rest) { return ParseInt(ExtractToken(rest, ' '), 0); }

}  // namespace

// The command words, in the order they are matched.
struct CommandTable {
    static const Command Commands[];
};

void CommandLoop::SetOption(std::string rest) {
    // setoption name <words> [value <words>]: a name may have spaces, and so may a value.
    const std::vector<std::string> words = SplitTokens(rest, ' ');
    if (words.empty() || ToLower(words[0]) != "name") {
        WriteRawLine("info string setoption needs \"name <option> [value <value>]\"");
        return;
    }
    std::string name, value;
    bool inValue = false;
    for (size_t i = 1; i < words.size(); i++) {
        if (!inValue && ToLower(words[i]) == "value") {
            inValue = true;
            continue;
        }
        std::string& part = inValue ? value : name;
        part += (part.empty() ? "" : " ") + words[i];
    }
    const std::string message = ::SetOption(engine, name, value);
    if (!message.empty()) WriteRawLine(message);
}

void CommandLoop::SetUpPosition(std::string rest) {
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
        WriteRawLine("info string position needs \"startpos\" or \"fen <FEN>\", then \"moves ...\"");
        return;
    }
    // A refused FEN keeps the game as it was, and the moves that follow it are not played.
    if (Trim(fen).empty()) {
        WriteRawLine("info string position fen needs a FEN; the position stays as it was");
        return;
    }
    if (!SetPositionReported(engine, fen)) return;
    const std::vector<std::string> words = SplitTokens(rest, ' ');
    if (words.empty() || ToLower(words[0]) != "moves") return;
    for (size_t i = 1; i < words.size(); i++) {
        const std::string& move = words[i];
        if (!engine.PlayMove(move)) {
            WriteRawLine("info string illegal or unknown move " + move + "; the moves after it are ignored");
            break;
        }
    }
}

void CommandLoop::Go(const std::string& rest) {
    UciOutput output(engine);
    SearchWithInput(engine, ParseGoCommand(rest, engine.GetPosition(), engine.settings), output);
}

void CommandLoop::ThinkAndPlay(const std::string& rest) {
    Settings& settings = engine.settings;
    if (!rest.empty()) settings.defaultMoveTime = ParseInt(rest, 5);
    UciOutput output(engine);
    SearchWithInput(engine,
                    FixedTimeLimits(int(std::clamp<int64_t>(int64_t(settings.defaultMoveTime) * 1000, -2147483647,
                                                            2147483647))),
                    output);
    engine.PlayMove(MoveToText(engine.MainWorker().bestMove));
    ShowBoard(engine);
}

void CommandLoop::Identify() {
    // The name is the banner's first line; the build time stays in the console banner.
    const std::string banner = BannerText();
    WriteRawLine("id name " + banner.substr(0, banner.find_first_of("\r\n")));
    WriteRawLine("id author Ostrevan");
    for (const std::string& line : OptionLines(engine)) WriteRawLine(line);
    WriteRawLine("uciok");
}

const Command CommandTable::Commands[] = {
    {"isready", nullptr, [](CommandLoop&, Engine&, std::string&) { return WriteRawLine("readyok"), true; }},
    {"setoption", nullptr, [](CommandLoop& loop, Engine&, std::string& rest) { return loop.SetOption(rest), true; }},
    {"ucinewgame", nullptr, [](CommandLoop&, Engine& engine, std::string&) { return NewGameReported(engine), true; }},
    {"position", nullptr,
     [](CommandLoop& loop, Engine&, std::string& rest) { return loop.SetUpPosition(rest), true; }},
    {"go", nullptr, [](CommandLoop& loop, Engine&, std::string& rest) { return loop.Go(rest), true; }},
    {"quit", "q", [](CommandLoop&, Engine&, std::string&) { return true; }},  // the loop ends on a line that is exactly quit
    {"perftsuite", "pe", [](CommandLoop&, Engine& engine, std::string&) { return PerftSuite(engine), true; }},
    {"perft", "p",
     [](CommandLoop&, Engine& engine, std::string& rest) {
         return PerftCommand(engine.GetPosition(), DepthArgument(rest), false), true;
     }},
    {"divide", "d",
     [](CommandLoop&, Engine& engine, std::string& rest) {
         return PerftCommand(engine.GetPosition(), DepthArgument(rest), true), true;
     }},
    {"bench", "be", [](CommandLoop&, Engine& engine, std::string&) { return RunBenchmark(engine), true; }},
    {"board", "b", [](CommandLoop&, Engine& engine, std::string&) { return ShowBoard(engine), true; }},
    {"kiwi", "k",
     [](CommandLoop&, Engine& engine, std::string&) {
         SetPositionReported(engine, KiwipeteFen);
         WriteBox(std::string("Kiwipete: ") + KiwipeteFen, false);
         ShowBoard(engine);
         return true;
     }},
    {"setboard", "s",
     [](CommandLoop&, Engine& engine, std::string& rest) {
         if (SetPositionReported(engine, rest)) ShowBoard(engine);
         return true;
     }},
    {"uci", nullptr, [](CommandLoop& loop, Engine&, std::string&) { return loop.Identify(), true; }},
    {"list", "l", [](CommandLoop&, Engine& engine, std::string&) { return ShowMoveList(engine), true; }},
    {"valsuite", "v", [](CommandLoop&, Engine& engine, std::string&) { return RunEvalSuite(engine), true; }},
    {"testsuite", "t", [](CommandLoop&, Engine& engine, std::string&) { return RunTestSuite(engine), true; }},
    {"new", "n",
     [](CommandLoop&, Engine& engine, std::string&) {
         NewGameReported(engine);
         if (IsConsole) ShowBoard(engine);
         return true;
     }},
    {"unmake", "u",
     [](CommandLoop&, Engine& engine, std::string&) {
         if (!engine.TakeBack()) return false;
         ShowBoard(engine);
         return true;
     }},
    {"fen", "f",
     [](CommandLoop&, Engine& engine, std::string&) {
         Table table("FEN of current position", {false});
         table.AddRow({engine.GetPosition().Fen()});
         table.Print();
         return true;
     }},
    {"move", "m", [](CommandLoop& loop, Engine&, std::string& rest) { return loop.ThinkAndPlay(rest), true; }},
    {"help", "h", [](CommandLoop&, Engine&, std::string& rest) { return Help(rest), true; }},
    {"?", nullptr, [](CommandLoop&, Engine&, std::string& rest) { return Help(rest), true; }},
};

void CommandLoop::Dispatch(const std::string& line) {
    std::string rest = line;
    std::string first = ExtractToken(rest, ' ');
    if (first.empty()) return;
    std::string word = ToLower(first);
    for (const Command& c : CommandTable::Commands)
        if ((word == c.name || (c.shortName && word == c.shortName)) && c.run(*this, engine, rest)) return;
    // Anything else is tried as a move, in its case as typed.
    if (engine.PlayMove(first) && IsConsole) ShowBoard(engine);
}

void CommandLoop::Run() {
    NewGameReported(engine);
    // The end of the input ends the program as quit does.
    for (std::string line; NextInputLine(line);) {
        const std::string lower = ToLower(line);
        if (lower == "quit" || lower == "q") return;
        Dispatch(line);
    }
}
