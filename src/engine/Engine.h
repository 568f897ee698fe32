#pragma once
// The engine: the game (position and moves played), the transposition table, the search threads
// and the settings.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/RootTablebase.h"
#include "engine/Settings.h"
#include "search/ThreadPool.h"
#include "util/Random.h"

// A move played in the game, with the undo record current when it was made.
struct GameRecordEntry {
    Move move;
    UndoInfo undo;
};

// What a line of the configuration file brought: the fault of the line itself (a key without a
// value) and a note on what its change did (the tables found, a net refused); "" for none.
struct ConfigurationNotes {
    std::string fault;
    std::string note;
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
    // record. Returns a note when the hash table's memory was not there, else "".
    std::string NewGame();

    // Sets the position from FEN and empties the record. Text that is empty after trimming changes
    // nothing (false, no error). A FEN that is no position changes nothing either and returns
    // false with the reason in error.
    bool SetPosition(std::string_view fen, std::string* error = nullptr);

    // Plays the legal move named by text (SAN or coordinates) and records it; false if none.
    bool PlayMove(const std::string& text);

    // Takes back the last recorded move; false when there is none.
    bool TakeBack();

    // Makes the transposition table megabytes large (settings follow the size in force). Returns
    // a note when the memory was not there, else "".
    std::string ResizeHash(int megabytes);

    // The table at the set size, if there is none yet.
    void EnsureHash();

    // Applies one line of the configuration file, doing what a change of its setting does
    // (resizing the tables, loading the tablebases of a new SYZYGY_PATH, ...).
    ConfigurationNotes Configure(const std::string& line);

    // Sizes every worker's pawn and material caches as the settings say.
    void ResizeCaches();

    // Sets the folders of the local tablebases ("" or "<empty>": none) and loads their tables in
    // place of any loaded before; returns a note on what was found ("" for none).
    // Only while no search runs.
    std::string SetSyzygyPath(const std::string& path);

    // Reads the net of a file ("" or "<embedded>": the net inside the executable), which the
    // network evaluation uses from now on. Returns a note on the net read or why
    // the file was refused (then the previous net stays). Only while no search runs.
    std::string SetEvalFile(const std::string& path);

    // Evaluates with the net (true) or with the hand-written evaluation (false), from now on.
    void SetUseNnue(bool use);

    // Chess960 on or off: castling moves of the game position and of the positions set from now
    // on are written king takes own rook (on), and FENs' KQkq name the outermost rooks.
    void SetChess960(bool on);

    // Whether this engine's searches use local tablebases: its path's tables are the ones loaded.
    bool UsesLocalTablebases() const;

    // Fill of the transposition table, permill.
    int HashFullPermill() const { return tt.FillPermill(); }

    // Static evaluation of the game position.
    int StaticEval() { return threads.Main().Evaluate(position); }

    // Searches with this many threads from now on (1..MaxThreads; settings follow).
    void SetThreads(int count);

    // Search threads in use.
    int Threads() const { return threads.Size(); }

    // Empties the transposition table (the search threads share the work).
    void ClearHash() { tt.Clear(Threads()); }

    // Clears the stop and sets the ponder state for a search with these limits, so that Stop and
    // PonderHit sent from here on count for it (Search does this itself when it was not done).
    void Arm(const SearchLimits& limits) { threads.Arm(limits); }

    // Searches the game position with these limits, reporting to listener, which hears the best
    // move last. Ranks the root moves by the local tablebases first, or, where they do not hold
    // the root, runs the online tablebase step. An infinite search, and a pondering one
    // until its ponder hit, hold the best move until Stop (or PonderHit) whatever they find.
    void Search(const SearchLimits& limits, SearchListener& listener);

    // Stops the search in progress; safe from any thread.
    void Stop() { threads.Stop(); }

    // The opponent played the expected move: a pondering search goes on under its clock. Safe from
    // any thread.
    void PonderHit() { threads.PonderHit(); }

    // The main searcher, for the results of the last search.
    Worker& MainWorker() { return threads.Main(); }
    const Worker& MainWorker() const { return threads.Main(); }

    // Starts the random choices of the playing level from this seed (a seed from the system is
    // drawn at start-up).
    void SeedLevel(uint64_t seed) { levelRandom = Random(seed); }

    // Nodes of the last search, all threads together.
    int64_t SearchNodes() const { return threads.Main().TeamNodes(); }

  private:
    // The reply to best expected after it: from the principal variation, else from the table.
    Move PonderMove(Move best);

    // Hands the net to every worker when UseNNUE is on (reading the embedded one if none is
    // read yet), else none.
    void ApplyNetwork();

    Position position;
    std::vector<GameRecordEntry> record;
    RootTablebase rootTables;  // the tablebase step at the root, with the online back-off
    TranspositionTable tt;
    ThreadPool threads{tt};  // after the table they share
    Random levelRandom;      // the random sequence of the playing level's choices
    std::shared_ptr<const NetWeights> network;  // the net of EvalFile; nullptr until needed
};
