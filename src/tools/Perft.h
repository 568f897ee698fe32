#pragma once
// Perft and divide with their depth-1 cache, and the perft table.

#include <cstdint>
#include <string>
#include <string_view>

#include "board/Position.h"

// One depth-1 perft result: the number of legal moves of the position with this key.
struct PerftEntry {
    uint64_t key;
    int32_t depth;
    int32_t count;
};

// The largest cache: 2^24 entries (256 MiB).
constexpr int PerftCacheBits = 24;

constexpr int MaxPerftDepth = 127;

// The depth-1 cache of one perft run, indexed by the low bits of the key. Sized for a run up to
// depth: 2^(2 x depth + 10) entries, at least 2^17 and at most 2^24; empty (perft runs without
// it) when the memory is not there.
class PerftCache {
  public:
    explicit PerftCache(int depth = MaxPerftDepth);
    PerftCache(const PerftCache&) = delete;
    PerftCache& operator=(const PerftCache&) = delete;
    ~PerftCache();

    // Whether the cache has its memory.
    bool Available() const { return entries != nullptr; }

    // Number of entries (0 when not available).
    uint64_t Size() const { return entries ? mask + 1 : 0; }

    // The entry for key; only when available.
    PerftEntry& At(uint64_t key) { return entries[key & mask]; }

  private:
    PerftEntry* entries = nullptr;  // large pages from the system
    size_t bytes = 0;
    uint64_t mask = 0;
};

// Leaf count of the position (depth >= 1), through the cache when there is one.
int64_t Perft(Position& pos, int depth, PerftCache* cache);

// The perft and divide commands on a position at a depth (usage message outside 1..127).
void PerftCommand(const Position& pos, int depth, bool divide);

// Counts one depth of the position, prints its table row and returns the count.
int64_t PerftDepth(Position& pos, int depth, PerftCache* cache);

// Prints the node count below each legal move of the position and the total.
void Divide(Position& pos, int depth, PerftCache* cache);

// Leaf count of the position at depth, counted from the root as a table row is: the legal moves
// at depth 1, otherwise the sum below each move; ms receives the time taken.
int64_t CountDepth(Position& pos, int depth, PerftCache* cache, uint64_t& ms);

// The perft table row of a depth, its node count and elapsed milliseconds.
std::string PerftRow(int depth, int64_t nodes, uint64_t ms);

// The title box and column header of the perft or divide table.
void PrintTableHeader(std::string_view title, bool divide);

// The bottom line of the perft table (the divide table closes with its total).
void PrintTableFooter(bool divide);

// Counts one perft-suite position (its FEN text as shown) to maxDepth against its expected
// counts, in a table with their verdicts; true when all match.
bool PerftSuitePosition(Position& pos, const std::string& fen, const int64_t* expected,
                        int maxDepth, PerftCache* cache);
