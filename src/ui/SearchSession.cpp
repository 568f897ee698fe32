// The search session: games and positions set up with their faults reported, and the input read
// while a search runs.

#include "ui/SearchSession.h"

#include "ui/Console.h"
#include "ui/Input.h"
#include "util/Text.h"

bool SetPositionReported(Engine& engine, std::string_view fen) {
    std::string error;
    if (engine.SetPosition(fen, &error)) return true;
    if (error.empty()) return false;
    // The refused text is named as such; the position kept is the one before.
    const std::string refused = "FEN refused (" + error + "): " + Trim(fen);
    if (IsConsole)
        WriteTextLine(refused + ". The position stays as it was.");
    else
        WriteInfoString(refused + "; the position stays as it was");
    return false;
}

void NewGameReported(Engine& engine) {
    const std::string note = engine.NewGame();
    if (!note.empty()) WriteInfoString(note);
}

void SearchWithInput(Engine& engine, const SearchLimits& limits, SearchListener& listener) {
    const bool waitsForStop = limits.infinite || limits.ponder;
    // Armed before the hook goes in: a stop (or the end of the input) that was waiting behind the
    // go line, or comes before the search runs, must end this search, not be cleared by its start.
    engine.Arm(limits);
    SetInputHook([&engine, waitsForStop](const std::string& line) {
        const std::string word = ToLower(line);
        if (line.empty()) {  // the end of the input: nobody can send stop any more
            if (waitsForStop) engine.Stop();
            return true;
        }
        if (word == "stop") return engine.Stop(), true;
        if (word == "ponderhit") return engine.PonderHit(), true;
        if (word == "isready") return WriteRawLine("readyok"), true;
        if (word == "quit" || word == "q") engine.Stop();
        return false;
    });
    engine.Search(limits, listener);
    SetInputHook(nullptr);
}
