#pragma once
// The EPD suites: the test suite of "bm" positions, the evaluation suite and the perft suite.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"

// One test-suite line split at its first "bm": the FEN text before it, the operations from
// it on, and the move words between "bm" and the next ";".
struct TestSuiteLine {
    std::string fenText;
    std::string ops;
    std::string moveText;
};

// Splits a test-suite EPD line (a line without "bm" gives an empty FEN text).
TestSuiteLine SplitSuiteLine(std::string_view line);

// At most this many solution moves are kept per position.
constexpr int MaxSolutionMoves = 10;

// The solution moves of a test-suite position, and the check of what a search shows.
class SolutionCheck {
  public:
    // Reads the legal moves named after "bm" (SAN or coordinates of pos); a word naming no legal
    // move gets a warning box. Clears the verdicts.
    void Read(const Position& pos, std::string moveText);

    const std::vector<Move>& Moves() const { return moves; }

    // Verdict on a line shown at depth with this first move, once per depth: counts the
    // consecutive depths whose move was a solution. True when the count reaches iterations.
    bool Shown(int depth, Move move, int iterations);

    // Consecutive depths that showed a solution, up to the last verdict.
    int SolvedIterations() const { return solvedIterations; }

  private:
    std::vector<Move> moves;
    int solvedIterations = 0;
    int lastCheckedDepth = 0;
};

// The FEN of a perft-suite line "<FEN>;D1 <count>;D2 <count>;...": the text before the first ";".
std::string PerftSuiteFen(const std::string& line);

// Reads the expected counts of depths 1..maxDepth of a perft-suite line into expected (room for
// maxDepth values). A field that is not the next depth's "D<depth> <count>" with a count above 0
// ends the reading with its boxed message. Returns the number of depths read.
int ReadExpectedCounts(const std::string& line, int maxDepth, int64_t* expected);

// Bin of the "Tests solved by time" table for a solving time: its seconds rounded (halves to
// even) 0..10, or 11 for more than 10499 ms.
int SolveTimeBin(uint64_t ms);

// The test suite over an EPD file with "bm" solutions (asks for the file and the seconds).
void RunTestSuite(Engine& engine);

// The evaluation suite: steps through the positions of an EPD file.
void RunEvalSuite(Engine& engine);

// The perft suite over an EPD file with expected counts.
void PerftSuite(Engine& engine);
