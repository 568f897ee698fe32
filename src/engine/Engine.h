#pragma once
// The engine: the game (position and moves played), the transposition table, the searcher
// and the settings.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Settings.h"
#include "search/Worker.h"

// A move played in the game, with the undo record current when it was made.
struct GameRecordEntry {
    Move move;
    UndoInfo undo;
};

class Engine {
  public:
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Settings settings;

    // The game position.
    const Position& GetPosition() const { return position; }

    // Moves played since the position was last set.
    const std::vector<GameRecordEntry>& Record() const { return record; }

    // Start position, empty transposition table at the set size, cleared statistics, empty
    // record. Returns the hash table's message when its memory was not there, else "".
    std::string NewGame();

    // Sets the position from FEN and empties the record. Text that is empty after trimming changes
    // nothing (false, no error). A bad FEN sets the start position instead and returns false with
    // the reason in error.
    bool SetPosition(std::string_view fen, std::string* error = nullptr);

    // Plays the legal move named by text (SAN or coordinates) and records it; false if none.
    bool PlayMove(const std::string& text);

    // Takes back the last recorded move; false when there is none.
    bool TakeBack();

    // Makes the transposition table megabytes large (settings follow the size in force). Returns
    // the message when the memory was not there, else "".
    std::string ResizeHash(int megabytes);

    // The table at the set size, if there is none yet.
    void EnsureHash();

    // Applies one line of the configuration file, resizing the tables it names (and loading the
    // tablebases of a new SYZYGY_PATH); returns its message.
    std::string Configure(const std::string& line);

    // Sets the folders of the local tablebases ("" or "<empty>": none) and loads their tables in
    // place of any loaded before; returns the "info string" line on what was found ("" for none).
    // Only while no search runs.
    std::string SetSyzygyPath(const std::string& path);

    // Whether this engine's searches use local tablebases: its path's tables are the ones loaded.
    bool UsesLocalTablebases() const;

    // Fill of the transposition table, permill.
    int HashFullPermill() const { return tt.FillPermill(); }

    // Static evaluation of the game position.
    int StaticEval() { return worker->Evaluate(position); }

    // Empties the transposition table.
    void ClearHash() { tt.Clear(); }

    // Searches the game position with these limits, reporting to listener, which hears the best
    // move last. Ranks the root moves by the local tablebases first, or, where they do not hold
    // the root, runs the online tablebase step. An infinite search, and a pondering one
    // until its ponder hit, hold the best move until Stop (or PonderHit) whatever they find.
    void Search(const SearchLimits& limits, SearchListener& listener);

    // Stops the search in progress; safe from any thread.
    void Stop();

    // The opponent played the expected move: a pondering search goes on under its clock. Safe from
    // any thread.
    void PonderHit();

    // The searcher, for the results of the last search.
    Worker& MainWorker() { return *worker; }
    const Worker& MainWorker() const { return *worker; }

  private:
    // Waits while the search must hold its best move.
    void Hold(const SearchLimits& limits);

    // The reply to best expected after it: from the principal variation, else from the table.
    Move PonderMove(Move best);

    // Whether a position of the game has occurred twice since the last capture or pawn move.
    bool HasRepeated() const;

    Position position;
    std::vector<GameRecordEntry> record;
    TranspositionTable tt;
    SearchSignals signals;
    std::mutex holdMutex;
    std::condition_variable released;
    std::unique_ptr<Worker> worker;
};
