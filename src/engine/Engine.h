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

    // Applies one line of the configuration file, resizing the tables it names; returns its message.
    std::string Configure(const std::string& line);

    // Fill of the transposition table, permill.
    int HashFullPermill() const { return tt.FillPermill(); }

    // Static evaluation of the game position.
    int StaticEval() { return worker->Evaluate(position); }

    // Empties the transposition table.
    void ClearHash() { tt.Clear(); }

    // Readies the signals for the next search: not stopped, pondering as the limits say. A Stop or
    // PonderHit from then on counts for that search, also when it comes before the search starts.
    void ArmSearch(const SearchLimits& limits);

    // Searches the game position with these limits, reporting to listener, which hears the best
    // move last. Runs the online tablebase step first. An infinite search, and a pondering one
    // until its ponder hit, hold the best move until Stop (or PonderHit) whatever they find.
    // Arms itself first unless armed says ArmSearch has already been called for it.
    void Search(const SearchLimits& limits, SearchListener& listener, bool armed = false);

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

    Position position;
    std::vector<GameRecordEntry> record;
    TranspositionTable tt;
    SearchSignals signals;
    std::mutex holdMutex;
    std::condition_variable released;
    std::unique_ptr<Worker> worker;
};
