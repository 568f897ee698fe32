// The command loop: UCI and console commands on one input.

#include "app/CommandLoop.h"

#include <algorithm>

#include "engine/GoCommand.h"
#include "engine/Options.h"
#include "tools/Annotate.h"
#include "tools/Benchmark.h"
#include "tools/EpdSuites.h"
#include "tools/Perft.h"
#include "ui/BoardView.h"
#include "ui/Console.h"
#include "ui/ConsoleSearchOutput.h"
#include "ui/Input.h"
#include "ui/MoveList.h"
#include "ui/SearchSession.h"
#include "ui/Table.h"
#include "ui/UciOutput.h"
#include "util/Platform.h"
#include "util/Text.h"

namespace {

// Turns each line of input into one action on the engine, with UCI and console commands taken
// alike. Run starts a new game and hands every line but a bare quit or q to Dispatch, which looks
// the first word up in one table and gives the rest of the line to the matching action; a word
// that matches nothing is tried as a move, and only then reported. Two flags shape the output:
// IsConsole picks plain text or info strings for complaints, and uciMode, set by the uci command,
// makes searches report as UCI lines even at a terminal. Searches get a listener chosen by
// ForPerson.
constexpr const char* KiwipeteFen =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

// The help: the commands in a table that fits a 24-row terminal, the go options, or the banner.
void Help(std::string rest) {
    // rest is the function's own copy, so taking the topic off it leaves the caller's line alone.
    // A topic that matches none of the branches below, or no topic, ends at the general list.
    const std::string topic = ToLower(ExtractToken(rest, ' '));
    if (topic == "go") {
        Table table("GO COMMAND", {false, false});
        table.AddRow({"go [infinite]", "analyse until stop"});
        table.AddRow({"go depth <n>", "analyse to depth n"});
        table.AddRow({"go movetime <ms>", "analyse for ms milliseconds"});
        table.AddRow({"go nodes <n>", "analyse about n nodes"});
        table.AddRow({"go mate <n>", "stop at a mate in n moves or fewer"});
        table.AddRow({"go wtime <ms> btime <ms>", "play on the clock; also winc, binc, movestogo"});
        table.AddRow({"go searchmoves <moves>", "search only these moves"});
        table.AddRow({"go ponder", "think on the opponent's time until ponderhit"});
        table.AddRow({"", "the first limit reached ends the search"});
        table.Print();
        return;
    }
    if (topic == "about") return ShowHelpBanner();
    if (topic == "annotate") {
        Table table("ANNOTATE <in.pgn> [options]: the games annotated", {false, false});
        table.AddRow({"out <file>", "write them to the file (else here)"});
        table.AddRow({"movetime <ms>", "search each position ms milliseconds (1000)"});
        table.AddRow({"nodes <n> or depth <d>", "... or n nodes, or to depth d"});
        table.AddRow({"threads <n>, hash <MB>", "search threads and hash table"});
        table.AddRow({"side white|black|both", "judge the moves of that side (both)"});
        table.AddRow({"from <move number>", "judge the moves from there on (1)"});
        table.AddRow({"multipv <n>", "better lines shown after a marked move (1)"});
        table.AddRow({"book <plies>|<file.epd>", "leave the book moves alone (0)"});
        table.AddRow({"clean", "drop the file's comments, NAGs and variations"});
        table.Print();
        return;
    }
    Table table("COMMANDS (or type a move: e2e4, Nf3, O-O)", {false, false});
    table.AddRow({"annotate <in.pgn> ...", "annotate its games; help annotate"});
    table.AddRow({"be[nch]", "analyse some test positions at fixed depths"});
    table.AddRow({"b[oard], view", "show the board and the static evaluation"});
    table.AddRow({"d[ivide] <depth>", "perft split by move on the current position"});
    table.AddRow({"f[en]", "print the FEN of the current position"});
    table.AddRow({"go [options], stop", "start (stop ends) the analysis; help go"});
    table.AddRow({"h[elp] [go|about] (or ?)", "this list; the go options; the banner"});
    table.AddRow({"k[iwi]", "set up Kiwipete (useful for perft tests)"});
    table.AddRow({"l[ist]", "list the legal moves of the current position"});
    table.AddRow({"m[ove] [secs]", "think (default 5 s, a new value stays) and play"});
    table.AddRow({"n[ew]", "start a new game"});
    table.AddRow({"p[erft] <depth>", "test the move generation on the position"});
    table.AddRow({"pe[rftsuite]", "run the perft test of an EPD file"});
    table.AddRow({"q[uit]", "leave Norvex"});
    table.AddRow({"s[etboard] <fen>", "set the board to <fen>"});
    table.AddRow({"t[estsuite]", "run an EPD test suite file"});
    table.AddRow({"u[nmake], undo, takeback", "take back the last move played"});
    table.AddRow({"uci", "UCI mode (UCI commands are always accepted)"});
    table.AddRow({"v[alsuite]", "run an eval test on an EPD file"});
    table.Print();
}

// A command word (and its abbreviation) with its action; an action returns false when the
// command is not taken, so that the word is tried as a move instead.
struct Command {
    const char* name;
    const char* shortName;
    bool (*run)(CommandLoop& loop, Engine& engine, std::string& rest);
};

// A missing or unreadable depth comes out as 0 and is passed on as such to PerftCommand.
int DepthArgument(std::string& rest) { return ParseInt(ExtractToken(rest, ' '), 0); }

// One line about input that was not taken: plain text at the console, an info string under UCI.
void Complain(const std::string& text) {
    // Goes by IsConsole alone, so a uci command typed at a terminal changes how searches are shown
    // but not how complaints are.
    if (IsConsole)
        WriteTextLine(text);
    else
        WriteInfoString(text);
}

// The board command (board, b, view).
bool BoardCommand(CommandLoop&, Engine& engine, std::string&) { return ShowBoard(engine), true; }

// The take-back command (unmake, u, undo, takeback).
bool TakeBackCommand(CommandLoop&, Engine& engine, std::string&) {
    if (engine.TakeBack())
        ShowBoard(engine);
    else
        Complain("No move to take back.");
    // True even when nothing could be taken back: the word was understood, and false would send
    // Dispatch on to try "undo" as a move.
    return true;
}

// The annotate command at the console: its errors in lines of their own, the games here or in the
// output file.
void Annotate(Engine& engine, const std::string& rest) {
    AnnotateSettings settings;
    // The parser reports through its result: an empty string means that settings is filled in,
    // anything else is the message to show, and then no annotation starts.
    const std::string error = ParseAnnotateArguments(SplitTokens(rest, ' '), settings);
    if (!error.empty()) return Complain(error + " (help annotate for the options)");
    // Complain is handed over as the callback for error lines, so errors during the run take the
    // same form as the one above.
    RunAnnotate(engine, settings, Complain);
}

// Whether a word has the form of a move in coordinates (e2e4, e7e8q) or in SAN (Nf3, exd5, O-O).
bool LooksLikeMove(const std::string& word) {
    auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    auto rank = [](char c) { return c >= '1' && c <= '8'; };
    std::string w = word;
    // Takes off a whole run of check and annotation marks, so "Nf3+!?" is judged as "Nf3".
    while (!w.empty() && (w.back() == '+' || w.back() == '#' || w.back() == '!' || w.back() == '?'))
        w.pop_back();
    if (w == "O-O" || w == "O-O-O" || w == "0-0" || w == "0-0-0") return true;
    // Coordinate form: two squares, with an optional fifth character that is not looked at. The
    // form is all that counts here, since the result only chooses which message Dispatch gives for
    // a move that was already refused.
    if ((w.size() == 4 || w.size() == 5) && file(w[0]) && rank(w[1]) && file(w[2]) && rank(w[3]))
        return true;
    if (w.size() >= 2 && w[w.size() - 2] == '=') w.resize(w.size() - 2);  // a promotion piece
    // What is left must end in a square. The size is tested again because the line above may have
    // emptied the word: "=Q" shrinks to nothing, and indexing it would run off the string.
    if (w.size() < 2 || !file(w[w.size() - 2]) || !rank(w.back())) return false;
    // Checks what stands before the target square: "exd8=Q" has become "exd8", leaving "e" and
    // "x". A piece letter counts only in first place. Writing i + 2 < size rather than subtracting
    // keeps the unsigned arithmetic from wrapping, and for a bare "e4" the loop does not run at
    // all.
    for (size_t i = 0; i + 2 < w.size(); i++)
        if (!(file(w[i]) || rank(w[i]) || w[i] == 'x' ||
              (i == 0 && std::string("KQRBN").find(w[i]) != std::string::npos)))
            return false;
    return true;
}

// The words of the UCI protocol that mean nothing outside a search, or to this engine.
bool IsQuietUciWord(const std::string& word) {
    // Dispatch asks this after the table and the move attempt have both failed, and then drops the
    // line without a message, so a late "stop" from a GUI causes no complaint.
    return word == "stop" || word == "ponderhit" || word == "debug" || word == "register";
}

}  // namespace

// The command words, in the order they are matched.
struct CommandTable {
    // The array is a member of this struct because CommandLoop names the struct as a friend: the
    // lambdas in its initializer may then call private methods such as Go and SetUpPosition, which
    // a free array's lambdas could not.
    static const Command Commands[];
};

// Splits the line at the first word "value" after the name; a later "value" belongs to the value
// itself. "name A B value c d" gives the name "A B" and the value "c d". Without a "value" word
// the value stays empty and is passed on that way.
void CommandLoop::SetOption(std::string rest) {
    // setoption name <words> [value <words>]: a name may have spaces, and so may a value.
    const std::vector<std::string> words = SplitTokens(rest, ' ');
    if (words.empty() || ToLower(words[0]) != "name") {
        WriteInfoString("setoption needs \"name <option> [value <value>]\"");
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
    // The leading :: reaches the free function; without it the name would find this method, which
    // takes other arguments. An empty note means there is nothing to tell.
    const std::string note = ::SetOption(engine, name, value);
    if (!note.empty()) WriteInfoString(note);
}

// Works in two stages: first the FEN is settled and set, then the moves are played one after
// another on the engine. Both forms leave rest starting at the word "moves" or empty, so the
// second stage need not know which form was used.
void CommandLoop::SetUpPosition(std::string rest) {
    std::string kind = ToLower(ExtractToken(rest, ' '));
    std::string fen;
    if (kind == "startpos") {
        fen = StartFen;
    } else if (kind == "fen") {
        // The search runs on a lower-case copy, but the text is cut from the original, because the
        // case of the letters in a FEN tells White's pieces from Black's.
        size_t at = ToLower(rest).find(" moves");
        if (at == std::string::npos) {
            fen = rest;
            rest.clear();
        } else {
            fen = rest.substr(0, at);
            // Skips only the space that was found, so rest begins with "moves", just as it does
            // after startpos.
            rest = rest.substr(at + 1);
        }
    } else {
        WriteInfoString("position needs \"startpos\" or \"fen <FEN>\", then \"moves ...\"");
        return;
    }
    // A refused FEN keeps the game as it was, and the moves that follow it are not played.
    if (Trim(fen).empty()) {
        WriteInfoString("position fen needs a FEN; the position stays as it was");
        return;
    }
    if (!SetPositionReported(engine, fen)) return;
    const std::vector<std::string> words = SplitTokens(rest, ' ');
    if (words.empty() || ToLower(words[0]) != "moves") return;
    for (size_t i = 1; i < words.size(); i++) {
        const std::string& move = words[i];
        // The moves before a bad one stay played. Going on after it would apply the later moves to
        // a position they were not meant for.
        if (!engine.PlayMove(move)) {
            WriteInfoString("illegal or unknown move " + move + "; the moves after it are ignored");
            break;
        }
    }
}

// Governs only how searches and the benchmark report. The board shown after a typed move or after
// new goes by IsConsole, so uciMode has no effect on it.
bool CommandLoop::ForPerson() const { return IsConsole && !uciMode; }

void CommandLoop::Go(const std::string& rest) {
    std::string passedOver;
    const SearchLimits limits =
        ParseGoCommand(rest, engine.GetPosition(), engine.settings, &passedOver);
    // Words that were not understood are only reported; the search still starts with the limits
    // that were read.
    if (!passedOver.empty())
        Complain("go: passed over '" + passedOver + "' (help go for the options)");
    UciOutput uci(engine.settings);
    ConsoleSearchOutput console(engine.GetPosition(), false);
    // The cast gives both branches of the conditional a common type, since the two listeners are
    // different classes. Both objects live on this stack frame, so they outlast the search that
    // reports to them.
    SearchWithInput(engine, limits, ForPerson() ? static_cast<SearchListener&>(console) : uci);
}

void CommandLoop::ThinkAndPlay(const std::string& rest) {
    Settings& settings = engine.settings;
    if (!rest.empty()) {
        // Unreadable text becomes -1 and goes through the same range test as a number.
        const int seconds = ParseInt(rest, -1);
        // The key must be one that FindIniKey knows, for the pointer is followed at once. Taking
        // the bounds from the setting's definition keeps this command and the configuration key in
        // agreement.
        const SettingDef& def = *FindIniKey("DEFAULT_MOVE_TIME");
        if (seconds < def.min || seconds > def.max)
            return Complain("m[ove] takes the thinking time in whole seconds, " +
                            std::to_string(def.min) + ".." + std::to_string(def.max) + ", not '" +
                            rest + "'");
        // Stored in the engine's settings, so a later plain "m" uses it too.
        settings.defaultMoveTime = seconds;
    }
    UciOutput uci(engine.settings);
    ConsoleSearchOutput console(engine.GetPosition(), true);
    // The setting is in seconds and the limit in milliseconds: 5 becomes 5000.
    SearchWithInput(engine, FixedTimeLimits(settings.defaultMoveTime * 1000),
                    ForPerson() ? static_cast<SearchListener&>(console) : uci);
    // Has to wait until the search has returned, because the best move is its result. The move
    // goes through text since PlayMove takes a move as it would be typed.
    engine.PlayMove(MoveToText(engine.MainWorker().BestMove()));
    ShowBoard(engine);
}

void CommandLoop::Identify() {
    uciMode =
        true;  // a GUI (or a person who asked for it) reads the searches as UCI lines from now on
    // The name is the banner's first line; the build time stays in the console banner.
    const std::string banner = BannerText();
    // The name ends at the first line break of either kind; if the banner has none, find_first_of
    // returns npos and substr takes all of it.
    WriteRawLine("id name " + banner.substr(0, banner.find_first_of("\r\n")));
    WriteRawLine("id author Ostrevan");
    // The options must come before uciok, which tells a GUI that the identification is complete.
    for (const std::string& line : OptionLines(engine)) WriteRawLine(line);
    WriteRawLine("uciok");
}

// Names are in lower case because Dispatch compares them with the lowered word, and they must
// match whole, so "pe" is never taken for "p". A null short name means there is none. The lambdas
// capture nothing, which lets them convert to the plain function pointers in Command; "return f(),
// true" runs the action and reports the command as taken.
const Command CommandTable::Commands[] = {
    {"isready", nullptr,
     [](CommandLoop&, Engine&, std::string&) { return WriteRawLine("readyok"), true; }},
    {"setoption", nullptr,
     [](CommandLoop& loop, Engine&, std::string& rest) { return loop.SetOption(rest), true; }},
    {"ucinewgame", nullptr,
     [](CommandLoop&, Engine& engine, std::string&) { return NewGameReported(engine), true; }},
    {"position", nullptr,
     [](CommandLoop& loop, Engine&, std::string& rest) { return loop.SetUpPosition(rest), true; }},
    {"go", nullptr,
     [](CommandLoop& loop, Engine&, std::string& rest) { return loop.Go(rest), true; }},
    {"quit", "q",
     [](CommandLoop&, Engine&, std::string&) {
         // Run ends on the bare word before it calls Dispatch, so a line such as "quit now" comes
         // here: nothing happens, and the word is not tried as a move.
         return true;
     }},  // the loop ends on a line that is exactly quit
    {"perftsuite", "pe",
     [](CommandLoop&, Engine& engine, std::string&) { return PerftSuite(engine), true; }},
    {"perft", "p",
     [](CommandLoop&, Engine& engine, std::string& rest) {
         return PerftCommand(engine.GetPosition(), DepthArgument(rest), false), true;
     }},
    {"divide", "d",
     [](CommandLoop&, Engine& engine, std::string& rest) {
         // The last argument is the only difference from perft: true asks for the split by move.
         return PerftCommand(engine.GetPosition(), DepthArgument(rest), true), true;
     }},
    {"annotate", nullptr,
     [](CommandLoop&, Engine& engine, std::string& rest) { return Annotate(engine, rest), true; }},
    {"bench", "be",
     [](CommandLoop& loop, Engine& engine, std::string&) {
         // The console's lines at a terminal; the UCI lines scripts read through a pipe.
         return RunBenchmark(engine, loop.ForPerson() && Platform::OutputIsTerminal()), true;
     }},
    {"board", "b", BoardCommand},
    {"view", nullptr, BoardCommand},
    {"kiwi", "k",
     [](CommandLoop&, Engine& engine, std::string&) {
         SetPositionReported(engine, KiwipeteFen);
         WriteBox(std::string("Kiwipete: ") + KiwipeteFen, false);
         ShowBoard(engine);
         return true;
     }},
    {"setboard", "s",
     [](CommandLoop&, Engine& engine, std::string& rest) {
         // Everything after the command word is the FEN, spaces included. The board is drawn only
         // when the position was accepted.
         if (Trim(rest).empty())
             Complain("setboard needs a FEN: s[etboard] <fen>");
         else if (SetPositionReported(engine, rest))
             ShowBoard(engine);
         return true;
     }},
    {"uci", nullptr,
     [](CommandLoop& loop, Engine&, std::string&) { return loop.Identify(), true; }},
    {"list", "l",
     [](CommandLoop&, Engine& engine, std::string&) { return ShowMoveList(engine), true; }},
    {"valsuite", "v",
     [](CommandLoop&, Engine& engine, std::string&) { return RunEvalSuite(engine), true; }},
    {"testsuite", "t",
     [](CommandLoop&, Engine& engine, std::string&) { return RunTestSuite(engine), true; }},
    {"new", "n",
     [](CommandLoop&, Engine& engine, std::string&) {
         NewGameReported(engine);
         if (IsConsole) ShowBoard(engine);
         return true;
     }},
    {"unmake", "u", TakeBackCommand},
    {"undo", nullptr, TakeBackCommand},
    {"takeback", nullptr, TakeBackCommand},
    {"fen", "f",
     [](CommandLoop&, Engine& engine, std::string&) {
         Table table("FEN of current position", {false});
         table.AddRow({engine.GetPosition().Fen()});
         table.Print();
         return true;
     }},
    {"move", "m",
     [](CommandLoop& loop, Engine&, std::string& rest) { return loop.ThinkAndPlay(rest), true; }},
    {"help", "h", [](CommandLoop&, Engine&, std::string& rest) { return Help(rest), true; }},
    {"?", nullptr, [](CommandLoop&, Engine&, std::string& rest) { return Help(rest), true; }},
};

// The first word is kept in two forms: lowered for the command table, and as typed for the move
// attempt, where case tells "Bxc3" by the bishop from "bxc3" by the pawn. Commands win over moves.
void CommandLoop::Dispatch(const std::string& line) {
    std::string rest = line;
    std::string first = ExtractToken(rest, ' ');
    if (first.empty()) return;
    std::string word = ToLower(first);
    // The null test must come before the comparison, since a string cannot be compared with a null
    // pointer. An action that returned false would let the search go on through the table and then
    // to the move attempt.
    for (const Command& c : CommandTable::Commands)
        if ((word == c.name || (c.shortName && word == c.shortName)) && c.run(*this, engine, rest))
            return;
    // Anything else is tried as a move, in its case as typed.
    if (engine.PlayMove(first)) {
        if (IsConsole) ShowBoard(engine);
        return;
    }
    if (IsQuietUciWord(word)) return;
    if (LooksLikeMove(first)) {
        Complain("Illegal move '" + first + "' in this position." +
                 (IsConsole ? " Type list for the legal moves." : ""));
        return;
    }
    Complain("Unknown command '" + first + "'." + (IsConsole ? " Type help for the list." : ""));
}

void CommandLoop::Run() {
    // Comes before the first line is read, so every command finds a game already set up.
    NewGameReported(engine);
    // The end of the input ends the program as quit does.
    for (std::string line; NextInputLine(line);) {
        const std::string lower = ToLower(line);
        if (lower == "quit" || lower == "q") return;
        // Passes the line as typed, not the lowered copy, because FENs and moves in SAN depend on
        // case.
        Dispatch(line);
    }
}
