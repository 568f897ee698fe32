// The engine: the game, the tables and the search of the game position.

#include "engine/Engine.h"

#include "engine/OnlineTablebase.h"
#include "moves/MoveGen.h"
#include "moves/Notation.h"
#include "util/Text.h"

Engine::Engine() : worker(std::make_unique<Worker>(tt, stop)) { position.SetFen(StartFen); }

std::string Engine::NewGame() {
    SetPosition(StartFen);
    std::string message = ResizeHash(settings.hashSizeMb);
    tt.ResetAge();
    worker->Clear();
    record.clear();
    return message;
}

bool Engine::SetPosition(std::string_view fen, std::string* error) {
    std::string text = Trim(fen);
    if (text.empty()) return false;
    record.clear();
    std::string reason = position.SetFen(text);
    if (reason.empty()) return true;
    if (error) *error = reason;
    position.SetFen(StartFen);
    return false;
}

bool Engine::PlayMove(const std::string& text) {
    Move m = FindMoveText(position, text);
    if (m == 0) return false;
    GameRecordEntry entry{m, {}};
    position.SaveState(entry.undo);
    CheckInfo ci;
    FillCheckInfo(position, ci);
    position.MakeMove(m, entry.undo, GivesCheck(position, m, ci));
    record.push_back(entry);
    return true;
}

bool Engine::TakeBack() {
    if (record.empty()) return false;
    GameRecordEntry entry = record.back();
    record.pop_back();
    position.UnmakeMove(entry.move, entry.undo);
    return true;
}

std::string Engine::ResizeHash(int megabytes) {
    const bool hadTable = tt.SizeMb() > 0;
    const bool granted = tt.Resize(megabytes);
    settings.hashSizeMb = tt.SizeMb();
    if (granted) return "";
    return "info string cannot allocate " + std::to_string(megabytes) + " MB for the hash table" +
           (hadTable ? "; keeping the previous table" : "");
}

void Engine::EnsureHash() {
    if (tt.SizeMb() == 0) ResizeHash(settings.hashSizeMb);
}

std::string Engine::Configure(const std::string& line) {
    const Settings before = settings;
    std::string message = ApplyConfigurationLine(settings, line);
    if (settings.hashSizeMb != before.hashSizeMb) {
        std::string hashMessage = ResizeHash(settings.hashSizeMb);
        if (!hashMessage.empty()) message += (message.empty() ? "" : "\n") + hashMessage;
    }
    if (settings.pawnHashEntries != before.pawnHashEntries ||
        settings.materialHashEntries != before.materialHashEntries)
        worker->ResizeCaches(settings.pawnHashEntries, settings.materialHashEntries);
    return message;
}

void Engine::Search(const SearchLimits& limits, SearchListener& listener) {
    stop.store(false, std::memory_order_relaxed);
    EnsureHash();
    Worker& w = *worker;
    // Repetitions reach back to the position before the game's last move.
    const uint64_t keyBefore = record.empty() ? 0 : record.back().undo.key;
    w.Prepare(position, keyBefore, limits, OutputOptions{settings.minTimeToShowStats, settings.minTimeToShowMoveStats});
    if (w.rootMoveCount == 0) {
        SearchInfo info;
        info.scoreOnly = true;
        info.mate = position.checkers != 0;
        listener.OnInfo(info);
        listener.OnBestMove(0);
        return;
    }
    if (!ProbeTablebaseAtRoot(w, settings, listener)) w.Search(listener);
    listener.OnBestMove(w.bestMove);
}
