// The engine: the game, the tables and the search of the game position.

#include "engine/Engine.h"

#include <algorithm>
#include <random>

#include "moves/MoveGen.h"
#include "moves/Notation.h"
#include "search/PlayingLevel.h"
#include "search/Tablebases.h"
#include "search/WinRateModel.h"
#include "util/Text.h"

namespace {

// Whether a position occurs twice among the game's positions before the current one (history)
// and the current one (key).
bool HasRepeated(std::vector<uint64_t> history, uint64_t key) {
    // The history comes by value, so sorting leaves the caller's order alone. Sorting puts equal
    // keys side by side: history 7, 3 with current key 7 becomes 3, 7, 7 and gives true. A pair
    // lying wholly within the history counts as well.
    history.push_back(key);
    std::sort(history.begin(), history.end());
    return std::adjacent_find(history.begin(), history.end()) != history.end();
}

}  // namespace

Engine::Engine() {
    levelRandom = Random((uint64_t(std::random_device{}()) << 32) ^ std::random_device{}());
    position.SetFen(StartFen);
    SetThreads(1);
}

void Engine::SetThreads(int count) {
    // Resizing can bring in workers that have neither caches nor a network, so both are handed out
    // again afterwards. The setting then takes the count the pool really has.
    threads.Resize(count);
    ResizeCaches();
    ApplyNetwork();
    settings.threads = threads.Size();
}

std::string Engine::NewGame() {
    SetPosition(StartFen);
    std::string message = ResizeHash(settings.hashSizeMb);
    tt.ResetAge();
    for (const auto& w : threads.Workers()) w->Clear();
    record.clear();
    return message;
}

bool Engine::SetPosition(std::string_view fen, std::string* error) {
    std::string text = Trim(fen);
    // Blank text fails without touching error, so a caller that wants a reason must preset it.
    if (text.empty()) return false;
    std::string reason = position.SetFen(text, settings.chess960);
    if (reason.empty()) {
        // The recorded undo data belongs to moves from the old position and cannot be taken back
        // from the new one. A refused FEN leaves both the position and the record as they were.
        record.clear();
        return true;
    }
    if (error) *error = reason;
    return false;
}

bool Engine::PlayMove(const std::string& text) {
    Move m = FindMoveText(position, text);
    if (m == 0) return false;
    GameRecordEntry entry{m, {}};
    // MakeMove fills entry.undo, so it has to run before the entry is copied into the record.
    position.MakeMove(m, entry.undo);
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
    // Read before resizing, since afterwards the size describes the outcome and no longer tells
    // whether an earlier table existed.
    const bool hadTable = tt.SizeMb() > 0;
    const bool granted = tt.Resize(megabytes, Threads());
    settings.hashSizeMb = tt.SizeMb();
    if (granted) return "";
    return "cannot allocate " + std::to_string(megabytes) + " MB for the hash table" +
           (hadTable ? "; keeping the previous table" : "");
}

void Engine::EnsureHash() {
    if (tt.SizeMb() == 0) ResizeHash(settings.hashSizeMb);
}

ConfigurationNotes Engine::Configure(const std::string& line) {
    const Settings before = settings;
    const SettingDef* def = nullptr;
    ConfigurationNotes notes;
    notes.fault = ApplyConfigurationLine(settings, line, &def);
    // The handler runs only when the value really changed, so repeating a setting costs nothing.
    // It gets the old settings to compare with the new ones already in place.
    if (def && def->onChange && Differs(*def, before, settings))
        notes.note = def->onChange(*this, before);
    return notes;
}

void Engine::ResizeCaches() {
    for (const auto& w : threads.Workers())
        w->ResizeCaches(settings.pawnHashEntries, settings.materialHashEntries);
}

std::string Engine::SetSyzygyPath(const std::string& path) {
    const std::string text = Trim(path);
    settings.syzygyPath = text == "<empty>" ? "" : text;
    return LoadSyzygy(settings.syzygyPath);
}

std::string Engine::SetEvalFile(const std::string& path) {
    const std::string text = Trim(path);
    if (text.empty() || text == EmbeddedNetName) {
        network = EmbeddedNetwork();
        settings.evalFile = EmbeddedNetName;
        ApplyNetwork();
        return "";
    }
    // The file is read into a separate object, so a refused one leaves the current network and
    // setting untouched.
    auto net = std::make_shared<NetWeights>();
    const std::string message = LoadNetworkFile(*net, text);
    if (!message.empty())
        return "EvalFile refused: " + message + "; the net of " + settings.evalFile + " stays";
    network = std::move(net);
    settings.evalFile = text;
    ApplyNetwork();
    // Success also returns text, so a non-empty result does not by itself mean failure.
    return "EvalFile " + text + ": net with " + std::to_string(network->hidden) +
           " hidden units, " + NetArchitectureText(network->architecture) + " read";
}

void Engine::SetUseNnue(bool use) {
    settings.useNnue = use;
    ApplyNetwork();
}

void Engine::SetChess960(bool on) {
    settings.chess960 = on;
    position.SetChess960(on);
}

void Engine::ApplyNetwork() {
    if (settings.useNnue && !network) network = EmbeddedNetwork();
    // Switching the network off passes null to the workers but keeps the loaded one, so switching
    // it on again brings back the same net.
    for (const auto& w : threads.Workers()) w->UseNetwork(settings.useNnue ? network : nullptr);
}

bool Engine::UsesLocalTablebases() const {
    return !settings.syzygyPath.empty() && SyzygyPathLoaded() == settings.syzygyPath &&
           SyzygyLargest() > 0;
}

void Engine::Search(const SearchLimits& givenLimits, SearchListener& listener) {
    // A limited strength spends at most its level's nodes, besides every limit given.
    SearchLimits limits = givenLimits;
    if (settings.limitStrength)
        limits.nodeLimit = std::min(limits.nodeLimit.value_or(INT64_MAX), LevelNodes(settings.elo));
    threads.BeginSearch(limits);
    EnsureHash();
    tt.NewSearch();
    Worker& w = threads.Main();
    // Repetitions reach back into the game, as far as its last capture or pawn move.
    std::vector<uint64_t> history;
    // With 10 recorded moves and rule50 at 4, entries 6 to 9 are used; each holds the key from
    // before its move, so the current position is not included. A position set up with a high
    // counter can have rule50 above the record's size, hence the minimum.
    const size_t reach = std::min(record.size(), size_t(position.rule50));
    for (size_t i = record.size() - reach; i < record.size(); i++)
        history.push_back(record[i].undo.state.key);
    SearchOptions options{settings.minTimeToShowStats, settings.minTimeToShowMoveStats,
                          settings.multiPV};
    if (listener.ReportsEveryDepth()) options.minTimeToShowStats = -1;
    if (settings.limitStrength) {
        options.levelElo = settings.elo;
        // Each limited search draws a new seed, so the same position need not get the same seed
        // twice.
        options.levelSeed = levelRandom.Next();
    }
    if (UsesLocalTablebases()) {
        // A probe limit of 7 with tables for at most 5 pieces gives 5. Without local tables this
        // field keeps its default, which is also what the root verdict receives below.
        options.tbPieces = std::min(settings.syzygyProbeLimit, SyzygyLargest());
        options.tbProbeDepth = settings.syzygyProbeDepth;
        options.tb50MoveRule = settings.syzygy50MoveRule;
    }
    w.Prepare(position, history, limits, options);
    if (w.RootMoveList().Count() == 0) {
        // The game's result: mated, or a draw.
        SearchInfo info;
        info.depth = 0;
        info.score = position.checkers != 0 ? -MateScore : 0;
        listener.OnInfo(info);
        threads.Hold(limits);
        listener.OnBestMove(0, 0);
        return;
    }
    // The tables judge the root here, on the thread that runs the search (the local tables' root
    // probe is not thread-safe).
    const RootTableVerdict verdict =
        rootTables.Judge(w, settings, options.tbPieces, HasRepeated(history, position.key));
    if (!w.FollowTables(verdict, listener)) {
        // The helpers search the same root moves as the main worker, which alone reports and
        // keeps the clock; when it is done they are stopped.
        threads.StartHelpers();
        w.Search(listener);
        threads.Hold(limits);
        threads.Stop();
        // The final report waits until no helper is still running.
        threads.WaitForHelpers();
        w.ReportFinal();
    } else {
        threads.Hold(limits);
    }
    listener.OnBestMove(w.BestMove(), PonderMove(w.BestMove()));
}

Move Engine::PonderMove(Move best) {
    if (best == 0) return 0;
    const Worker& w = threads.Main();
    const PVLine& pv = w.RootPV();
    // The line's first move is at index 1, while the legal prefix counts from 0, so its element 1
    // is the reply. A line starting with another move, or cut to one legal move, falls through to
    // the table.
    if (pv.length >= 2 && pv.moves[1] == best) {
        const std::vector<Move> line = LegalPrefix(position, pv);
        if (line.size() >= 2) return line[1];
    }
    // Not in the line: the table's move for the position after best, if it is legal there.
    Position after = position;
    UndoInfo undo;
    after.MakeMove(best, undo);
    HashEntry entry;
    if (!tt.Probe(after.key, entry) || entry.move == 0) return 0;
    MoveList list;
    const int n = GenerateLegal(after, 0, list);
    // A table entry may stem from a different position with a clashing key, so its move counts
    // only if it matches a generated legal one. The generated move is returned, not the stored
    // bits.
    for (int i = 0; i < n; i++)
        if (MoveBits(list[i].move) == entry.move) return list[i].move;
    return 0;
}
