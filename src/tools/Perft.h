#pragma once
// Console test tools: perft and divide, the benchmark, the EPD suites, and the number
// formatting and prompts they share.

#include <cstdint>
#include <string>
#include <string_view>

#include "moves/MoveGen.h"

// One depth-1 perft result: the number of legal moves of the position with this key.
struct PerftEntry {
    uint64_t key;
    int32_t depth;
    int32_t count;
};

// The largest cache: 2^24 entries (256 MiB).
constexpr int PerftCacheBits = 24;

// The depth-1 cache, indexed by the low bits of the key (key AND PerftCacheMask); null
// outside perft runs.
extern PerftEntry* PerftCache;
extern uint64_t PerftCacheMask;

// Allocates the cache zero-filled, sized for a run up to depth: 2^(2 x depth + 10) entries,
// at least 2^17 and at most 2^24 (perft runs without it if memory is short).
void AllocatePerftCache(int depth = 127);

// Releases the cache.
void ReleasePerftCache();

// The perft and divide commands at a depth (usage message outside 1..127).
void PerftCommand(int depth, bool divide);

// Leaf count of the current position (depth >= 1), through the cache when there is one.
int64_t Perft(int depth);

// Counts one depth, prints its table row and returns the count.
int64_t PerftDepth(int depth);

// Prints the node count below each legal move and the total.
void Divide(int depth);

// The perft table row of a depth, its node count and elapsed milliseconds.
std::string PerftRow(int depth, int64_t nodes, uint64_t ms);

// The title box and column header of the perft or divide table.
void PrintTableHeader(std::string_view title, bool divide);

// The bottom line of the perft table (the divide table closes with its total).
void PrintTableFooter(bool divide);

// Groups of three digits with ","; width > 0 right-aligns, 0 trims, < 0 leaves it as is.
std::string FormatThousands(int64_t value, int width);

// Elapsed time as [h][mm][ss].mmm, for example 1m01.234.
std::string FormatElapsed(uint64_t ms);

// Nodes per second with k and M suffixes, for example 1.23M; "ºº" for 0 ms.
std::string FormatNps(uint64_t ms, int64_t nodes);

// Asks for the name of an existing file, adding the extension when missing; "" = abort.
std::string AskFileName(std::string_view what, std::string_view extension);

// Shows message in a box and returns the next input line.
std::string PromptLine(std::string_view message);

// The fixed benchmark.
void RunBenchmark();

// The perft suite over an EPD file.
void PerftSuite();

// Test-suite solution state: the legal moves named after "bm" in the current EPD line,
// solutionMoves[0 .. solutionCount - 1].
constexpr int MaxSolutionMoves = 10;
extern Move solutionMoves[MaxSolutionMoves];
extern int32_t solutionCount;

// Consecutive iteration depths whose shown best move was a solution, and the depth of the
// last verdict.
extern int32_t solvedIterations;
extern int32_t lastCheckedDepth;

// One test-suite line split at its first "bm": the FEN text before it, the operations from
// it on, and the move words between "bm" and the next ";".
struct TestSuiteLine {
    std::string fenText;
    std::string ops;
    std::string moveText;
};

// Splits a test-suite EPD line (a line without "bm" gives an empty FEN text).
TestSuiteLine SplitSuiteLine(std::string_view line);

// Fills the solution moves from the words of moveText, each a SAN or coordinate move of the
// current position; a word naming no legal move gets a warning box.
void ReadSolutionMoves(std::string moveText);

// Bin of the "Tests solved by time" table for a solving time: its seconds rounded (halves to
// even) 0..10, or 11 for more than 10499 ms.
int SolveTimeBin(uint64_t ms);

// The test suite over an EPD file with "bm" solutions.
void RunTestSuite();

// The evaluation suite: steps through the positions of an EPD file.
void RunEvalSuite();

// Test-suite check after each printed info line: stops the search once the solution has
// been shown for enough consecutive iterations.
void CheckSolved();
