#pragma once
// Training data from self-play: games from book openings and a few random moves, searched at a
// node limit on several threads, each quiet position saved with its score and the game's result.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// How the self-play runs and when it adjudicates.
struct DatagenSettings {
    int threads = 1;
    int64_t nodes = 5000;  // node limit per move
    std::string outPath;   // records are appended here
    std::string bookPath = "/work/shared/data/8moves_v3.epd";
    uint64_t seed = 1;            // thread i plays with seed + i
    int64_t targetPositions = 0;  // stop when the file holds this many; 0 = no target
    int64_t games = 0;            // stop after this many games of this run; 0 = no limit
    int randomPliesMin = 4;       // random legal moves after the book position
    int randomPliesMax = 8;
    int hashMb = 16;           // each thread's hash table
    std::string syzygyPath;    // local tables adjudicate when given
    std::string netPath;       // evaluate with this net file ("embedded": the built-in net);
                               // empty: the hand-written evaluation
    int maxScore = 2000;       // positions scored beyond this are not saved
    int winScore = 1000;       // a side this far ahead ...
    int winPlies = 6;          // ... for this many plies in a row has won
    int drawScore = 10;        // a score this near zero ...
    int drawPlies = 12;        // ... for this many plies in a row ...
    int drawFromMove = 40;     // ... from this move on is a draw
    int maxPlies = 600;        // a game this long is a draw
    int progressSeconds = 10;  // between progress lines; 0 = none
};

// How one game ended, for the game log of a run.
struct DatagenGame {
    int result = 1;        // ResultLoss..ResultWin, White's view
    std::string reason;    // "checkmate", "stalemate", "repetition", "fifty moves", "material",
                           // "adjudicated win", "adjudicated draw", "tablebase", "length"
    std::string finalFen;  // the last position of the game
    int64_t records = 0;   // records the game saved
};

// What a run did.
struct DatagenReport {
    bool ok = false;
    std::string error;  // why the run did not start, when not ok
    int64_t games = 0;
    int64_t positions = 0;      // records written by this run
    int64_t filePositions = 0;  // records in the file at the end
    double seconds = 0;
    std::vector<DatagenGame> gameLog;  // each game, in the order written (when asked for)
};

// Plays self-play games and appends their records to settings.outPath until the target, the
// game count or stop is reached. A file whose length is not whole records is cut back to them.
// Progress lines go to standard output; keepGameLog fills report.gameLog.
DatagenReport RunDatagen(const DatagenSettings& settings, const std::atomic<bool>* stop = nullptr,
                         bool keepGameLog = false);

// Parses the datagen arguments ("threads N nodes N out PATH ..."): "" or the first error.
std::string ParseDatagenArguments(const std::vector<std::string>& args, DatagenSettings& settings);
