#pragma once
// Game annotation: the games of a PGN file searched position by position, each move judged by the
// winning chances it gives away, and the games written back with evaluations, marks, better
// lines and a summary per side.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Engine.h"
#include "moves/Pgn.h"

// How the games are annotated.
struct AnnotateSettings {
    std::string inPath;         // the PGN file read
    std::string outPath;        // where the annotated games go; "" = standard output
    int64_t moveTimeMs = 1000;  // the search of each position: this many milliseconds, ...
    int64_t nodes = 0;          // ... or (when not 0) this many nodes, ...
    int depth = 0;              // ... or (when not 0) this depth
    int threads = 0;            // search threads; 0 = the engine's setting
    int hashMb = 0;             // hash table; 0 = the engine's setting
    bool white = true;          // White's moves are judged
    bool black = true;          // Black's moves are judged
    int fromMove = 1;           // moves before this move number are not judged
    int multiPV = 1;            // better lines shown after a marked move
    int bookPlies = 0;          // the first plies of each game are book moves
    std::string bookPath;       // EPD positions: moves up to the last one reaching one are book
    bool clean = false;         // drop the input's own comments, NAGs and variations
};

// Winning chances lost by a move (percentage points of the expected score, win + draw / 2) from
// which it is marked an inaccuracy (?!), a mistake (?) or a blunder (??).
constexpr double InaccuracyLoss = 6;
constexpr double MistakeLoss = 12;
constexpr double BlunderLoss = 24;

// Plies of the better line shown after a marked move.
constexpr int BetterLinePlies = 6;

// How one side played in a game.
struct SideSummary {
    int moves = 0;  // moves judged
    double totalLoss = 0;
    double totalAccuracy = 0;
    int inaccuracies = 0;
    int mistakes = 0;
    int blunders = 0;

    // Average winning chances lost per move, percentage points.
    double AverageLoss() const { return moves ? totalLoss / moves : 0; }

    // The average of the moves' accuracies, 0..100.
    double Accuracy() const { return moves ? totalAccuracy / moves : 100; }
};

// The accuracy of a move that loses this many percentage points of winning chances:
// 100 * exp(-loss / 10), so 100 for a move that loses nothing, 61 for 5 points, 37 for 10.
double MoveAccuracy(double loss);

// Parses the annotate arguments ("<in.pgn> [out <file>] [movetime <ms>] ..."): "" or the first
// error.
std::string ParseAnnotateArguments(const std::vector<std::string>& args,
                                   AnnotateSettings& settings);

// Annotates games with an engine's searches (its threads, hash table and evaluation).
class Annotator {
  public:
    Annotator(Engine& searchingEngine, const AnnotateSettings& annotateSettings)
        : engine(searchingEngine), settings(annotateSettings) {}

    // Reads the book positions of settings.bookPath; "" or why the file cannot be used.
    std::string LoadBook();

    // The positions of a game that Annotate searches.
    int SearchCount(const PgnGame& game) const;

    // Searches the game's positions (the last first) at full strength with settings.multiPV lines
    // and writes the evaluations, marks, better lines and the summary into it; searched is called
    // after each search. Returns White's and Black's summaries.
    std::vector<SideSummary> Annotate(PgnGame& game, const std::function<void()>& searched = {});

    // The limit of each search, in words ("1000 ms", "20000 nodes", "depth 12").
    std::string LimitText() const;

  private:
    // Which positions of the main line (0 = the start, i = after i moves) are searched, and which
    // moves are judged.
    void Plan(const PgnGame& game, std::vector<bool>& judged, std::vector<bool>& searched) const;

    Engine& engine;
    const AnnotateSettings& settings;
    std::unordered_set<uint64_t> bookKeys;
};

// What a run did: games annotated and skipped, and the exit code (0: every game annotated; 1:
// some were skipped; 2: nothing could be done: no file, no games, a bad book or output file).
struct AnnotateReport {
    int games = 0;
    int skipped = 0;
    int exitCode = 0;
};

// The annotate command: reads settings.inPath, annotates every game and writes them to
// settings.outPath or standard output, one game at a time. Each error gets one line through
// errorLine; a progress line goes to standard error while it is a terminal. The engine's
// position, game and settings are as before afterwards.
AnnotateReport RunAnnotate(Engine& engine, const AnnotateSettings& settings,
                           const std::function<void(const std::string&)>& errorLine);
