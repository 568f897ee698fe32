// Fuzz target: command lines through the command dispatcher of an engine.
// The input is up to four lines, dispatched in order on an engine that starts each input from a
// new game. Kept within bounds before dispatch: every search stops after a few hundred nodes
// (infinite and ponder are taken out, a node limit added), perft and divide go at most 3 deep,
// the hash table is at most 16 MB, "move" thinks 0 seconds, the online tablebase stays off and
// the commands that ask for a file or run long (perftsuite, testsuite, valsuite, bench) are left
// out. After each line the position must be consistent, the moves recorded must take back
// cleanly, a refused option must leave the settings as they were and a word that is neither a
// command nor a legal move must change nothing.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "app/CommandLoop.h"
#include "moves/Notation.h"
#include "ui/Console.h"
#include "util/Text.h"

namespace {

constexpr size_t MaxLines = 4;
constexpr int MaxPerftDepth = 3;
constexpr int MaxHashMb = 16;
constexpr const char* NodeCap = "nodes 300";

// The command words, with their short forms, as the dispatcher knows them.
constexpr const char* Commands[] = {
    "isready",    "setoption", "ucinewgame", "position", "go",     "quit",      "q",
    "perftsuite", "pe",        "perft",      "p",        "divide", "d",         "bench",
    "be",         "board",     "b",          "kiwi",     "k",      "setboard",  "s",
    "uci",        "list",      "l",          "valsuite", "v",      "testsuite", "t",
    "new",        "n",         "unmake",     "u",        "fen",    "f",         "move",
    "m",          "help",      "h",          "?",        "view",   "undo",      "takeback"};

bool IsCommand(const std::string& word) {
    for (const char* c : Commands)
        if (word == c) return true;
    return false;
}

std::string Join(const std::string& first, const std::vector<std::string>& words) {
    std::string line = first;
    for (const std::string& w : words) line += " " + w;
    return line;
}

// The line as dispatched: the same words, kept within the bounds above; "" to leave it out.
std::string Bounded(const std::string& line) {
    std::string rest = line;
    const std::string first = ExtractToken(rest, ' ');
    const std::string word = ToLower(first);
    std::vector<std::string> words = SplitTokens(rest, ' ');
    if (word == "perftsuite" || word == "pe" || word == "testsuite" || word == "t" ||
        word == "valsuite" || word == "v" || word == "bench" || word == "be")
        return "";
    if (word == "go") {
        std::vector<std::string> kept;
        for (const std::string& w : words)
            if (ToLower(w) != "infinite" && ToLower(w) != "ponder") kept.push_back(w);
        kept.push_back(NodeCap);  // the last node limit given is the one that counts
        return Join(first, kept);
    }
    if (word == "perft" || word == "p" || word == "divide" || word == "d") {
        if (!words.empty() && ParseInt(words[0], 0) > MaxPerftDepth)
            words[0] = std::to_string(MaxPerftDepth);
        return Join(first, words);
    }
    if (word == "move" || word == "m") return first + " 0";
    if (word == "setoption") {
        // The name is every word between "name" and "value"; the Hash option's value is capped.
        std::string name;
        size_t valueAt = words.size();
        for (size_t i = 1; i < words.size(); i++) {
            if (ToLower(words[i]) == "value") {
                valueAt = i;
                break;
            }
            name += (name.empty() ? "" : " ") + words[i];
        }
        if (!words.empty() && ToLower(words[0]) == "name" && ToLower(name) == "hash" &&
            valueAt + 1 < words.size()) {
            std::string value;
            for (size_t i = valueAt + 1; i < words.size(); i++)
                value += (value.empty() ? "" : " ") + words[i];
            if (ParseInteger(ToLower(Trim(value)), 0) > MaxHashMb) {
                words.resize(valueAt + 1);
                words.push_back(std::to_string(MaxHashMb));
            }
        }
        return Join(first, words);
    }
    return line;
}

Engine& FuzzEngine() {
    static Engine* engine = new Engine;
    return *engine;
}

Settings StartSettings() {
    Settings s;
    s.hashSizeMb = 1;
    s.onlineSyzygy = false;
    s.syzygyUrl.clear();
    s.defaultMoveTime = 0;
    s.minTimeToShowStats = s.minTimeToShowMoveStats = 0;  // every report is made (and dropped)
    return s;
}

bool SameSettings(const Settings& a, const Settings& b) {
    return a.hashSizeMb == b.hashSizeMb && a.syzygyMinTimeLeft == b.syzygyMinTimeLeft &&
           a.onlineSyzygy == b.onlineSyzygy && a.moveOverhead == b.moveOverhead &&
           a.pawnHashEntries == b.pawnHashEntries &&
           a.materialHashEntries == b.materialHashEntries &&
           a.defaultMoveTime == b.defaultMoveTime && a.syzygyUrl == b.syzygyUrl &&
           a.minTimeToShowStats == b.minTimeToShowStats &&
           a.minTimeToShowMoveStats == b.minTimeToShowMoveStats &&
           a.testsuiteIterations == b.testsuiteIterations && a.multiPV == b.multiPV &&
           a.ponder == b.ponder;
}

// The recorded moves take back one by one to consistent positions.
void CheckRecord(const Engine& engine) {
    Position pos = engine.GetPosition();
    const auto& record = engine.Record();
    for (size_t i = record.size(); i-- > 0;) {
        pos.UnmakeMove(record[i].move, record[i].undo);
        FUZZ_CHECK(pos.IsConsistent());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitializeForFuzzing();
    Engine& engine = FuzzEngine();
    engine.settings = StartSettings();
    engine.NewGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine& engine = FuzzEngine();
    engine.settings = StartSettings();
    engine.NewGame();
    CommandLoop loop(engine);
    for (const std::string& raw : InputLines(InputText(data, size), MaxLines)) {
        const std::string line = Bounded(raw);
        if (line.empty()) continue;
        // No request leaves the machine, whatever the lines before have set.
        engine.settings.onlineSyzygy = false;
        const Settings settingsBefore = engine.settings;
        const Position positionBefore = engine.GetPosition();
        const size_t recordBefore = engine.Record().size();

        StartOutputCapture();
        loop.Dispatch(line);
        const std::string output = StopOutputCapture();

        FUZZ_CHECK(engine.GetPosition().IsConsistent());
        CheckRecord(engine);
        std::string rest = line;
        const std::string first = ExtractToken(rest, ' ');
        const std::string word = ToLower(first);
        if (word == "setoption" && output.find("info string") != std::string::npos)
            FUZZ_CHECK(SameSettings(engine.settings, settingsBefore));
        if (!first.empty() && !IsCommand(word) && FindMoveText(positionBefore, first) == 0) {
            FUZZ_CHECK(SamePosition(engine.GetPosition(), positionBefore));
            FUZZ_CHECK(engine.Record().size() == recordBefore);
            FUZZ_CHECK(output.empty());
        }
    }
    return 0;
}
