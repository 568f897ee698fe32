#pragma once
// Training data from self-play: games from openings and a few random moves, searched at a node
// limit on several threads, each kept whole with its moves and search scores in a game file.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How the self-play runs and when it adjudicates. Scores are the search's own (internal units).
struct DatagenSettings {
    int threads = 1;
    int64_t nodes = 5000;         // node limit per move
    std::string outPath;          // games are appended here
    std::string bookPath;         // openings (EPD); none: the start position
    uint64_t seed = 1;            // the run's seed: thread i plays stream DatagenStream(seed, i)
    int64_t targetPositions = 0;  // stop when the file holds this many positions; 0 = no target
    int64_t games = 0;            // stop after this many games of this run; 0 = no limit
    std::optional<int> randomPliesMin;  // random legal moves after the opening position: by
    std::optional<int> randomPliesMax;  // default 4..8 after a book position, 8..9 without a book
    int hashMb = 16;                    // each thread's hash table
    std::string syzygyPath;             // local tables adjudicate when given
    std::string netPath;       // evaluate with this net file ("embedded": the built-in net);
                               // empty: the hand-written evaluation
    int openingScore = 1000;   // an opening whose first search scores beyond this is not played
    int winScore = 1000;       // a side this far ahead ...
    int winPlies = 6;          // ... for this many plies in a row has won
    int drawScore = 10;        // a score this near zero ...
    int drawPlies = 12;        // ... for this many plies in a row ...
    int drawFromMove = 40;     // ... from this move on is a draw
    int maxPlies = 600;        // a game this long is a draw
    int progressSeconds = 10;  // between progress lines and manifest updates; 0 = none
};

// How one game ended, for the game log of a run.
struct DatagenGame {
    int result = 1;         // ResultLoss..ResultWin, White's view
    std::string reason;     // "checkmate", "stalemate", "repetition", "fifty moves", "material",
                            // "adjudicated win", "adjudicated draw", "tablebase", "length"
    std::string startFen;   // the position the game was played from (after the random moves)
    std::string finalFen;   // the last position of the game
    int64_t positions = 0;  // positions searched and kept (one per move played)
};

// What a run did.
struct DatagenReport {
    bool ok = false;
    std::string error;  // why the run did not start, when not ok
    int64_t games = 0;
    int64_t positions = 0;        // positions written by this run
    int64_t filePositions = 0;    // positions in the file at the end
    int64_t openingsSkipped = 0;  // openings dropped for a first score beyond openingScore
    double seconds = 0;
    std::vector<DatagenGame> gameLog;  // each game, in the order written (when asked for)
};

// The random stream of thread `thread` of a run with this seed: distinct for every seed and
// thread (threads 0..255), so that runs with other seeds never replay each other's games.
constexpr uint64_t DatagenStream(uint64_t seed, int thread) {
    return seed * 65536 + uint64_t(thread);
}

// Plays self-play games and appends them to settings.outPath until the target, the game count or
// stop is reached. A game cut off at the end of the file (a run stopped while writing) is
// removed first; a file that is no game file is refused. Progress lines go to standard output and
// the run's line of manifest.tsv, in the output file's folder, is kept up to date; keepGameLog
// fills report.gameLog.
DatagenReport RunDatagen(const DatagenSettings& settings, const std::atomic<bool>* stop = nullptr,
                         bool keepGameLog = false);

// Parses the datagen arguments ("threads N nodes N out PATH ..."): "" or the first error.
std::string ParseDatagenArguments(const std::vector<std::string>& args, DatagenSettings& settings);
