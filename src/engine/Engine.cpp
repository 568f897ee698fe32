// The engine: the game, the tables and the search of the game position.

#include "engine/Engine.h"

#include "engine/OnlineTablebase.h"
#include "moves/MoveGen.h"
#include "moves/Notation.h"
#include "util/Text.h"

Engine::Engine() : worker(std::make_unique<Worker>(tt, signals)) { position.SetFen(StartFen); }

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

void Engine::ArmSearch(const SearchLimits& limits) {
    std::lock_guard lock(holdMutex);
    signals.stop.store(false, std::memory_order_relaxed);
    signals.pondering.store(limits.ponder, std::memory_order_relaxed);
}

void Engine::Search(const SearchLimits& limits, SearchListener& listener, bool armed) {
    if (!armed) ArmSearch(limits);
    EnsureHash();
    Worker& w = *worker;
    // Repetitions reach back to the position before the game's last move.
    const uint64_t keyBefore = record.empty() ? 0 : record.back().undo.key;
    w.Prepare(position, keyBefore, limits,
              SearchOptions{settings.minTimeToShowStats, settings.minTimeToShowMoveStats, settings.multiPV});
    if (w.rootMoveCount == 0) {
        SearchInfo info;
        info.scoreOnly = true;
        info.mate = position.checkers != 0;
        listener.OnInfo(info);
        Hold(limits);
        listener.OnBestMove(0, 0);
        return;
    }
    if (!ProbeTablebaseAtRoot(w, settings, listener)) w.Search(listener);
    Hold(limits);
    listener.OnBestMove(w.bestMove, PonderMove(w.bestMove));
}

void Engine::Stop() {
    std::lock_guard lock(holdMutex);
    signals.stop.store(true, std::memory_order_relaxed);
    released.notify_all();
}

void Engine::PonderHit() {
    std::lock_guard lock(holdMutex);
    signals.pondering.store(false, std::memory_order_relaxed);
    released.notify_all();
}

void Engine::Hold(const SearchLimits& limits) {
    std::unique_lock lock(holdMutex);
    released.wait(lock, [&] {
        return signals.stop.load(std::memory_order_relaxed) ||
               !(limits.infinite || signals.pondering.load(std::memory_order_relaxed));
    });
}

Move Engine::PonderMove(Move best) {
    if (best == 0) return 0;
    const Worker& w = *worker;
    if (w.rootPV.length >= 2 && w.rootPV.moves[1] == best) {
        const std::vector<Move> line = LegalPrefix(position, w.rootPV);
        if (line.size() >= 2) return line[1];
    }
    // Not in the line: the table's move for the position after best, if it is legal there.
    Position after = position;
    CheckInfo ci;
    FillCheckInfo(after, ci);
    UndoInfo undo;
    after.SaveState(undo);
    after.MakeMove(best, undo, GivesCheck(after, best, ci));
    HashEntry entry;
    if (!tt.Probe(after.key, entry) || entry.move == 0) return 0;
    MoveList list;
    const int n = GenerateLegal(after, 0, list);
    for (int i = 0; i < n; i++)
        if ((list[i].move & 0xFFFF) == entry.move) return list[i].move;
    return 0;
}
