// Perft and divide with their depth-1 cache, and the perft table.

#include "tools/Perft.h"

#include <algorithm>

#include "moves/MoveGen.h"
#include "ui/Console.h"
#include "ui/Format.h"
#include "util/Clock.h"
#include "util/Platform.h"

namespace {

constexpr int MinPerftCacheBits = 17;  // one huge page
static_assert(sizeof(PerftEntry) == 16);

// The column separator of the perft tables (a code page 437 byte).
const std::string V(1, Box::Vertical);

// Leaf count below each move of the position, which has its legal moves in list.
int64_t PerftMoves(Position& pos, const MoveEntry* list, int count, int depth, PerftCache* cache) {
    UndoInfo undo;
    int64_t nodes = 0;
    for (int i = 0; i < count; i++) {
        const Move move = list[i].move;
        pos.MakeMove(move, undo);
        nodes += Perft(pos, depth - 1, cache);
        pos.UnmakeMove(move, undo);
    }
    return nodes;
}

// Perft(2) with the cache: the children's keys are computed without making the moves and
// their cache entries fetched all at once; only positions the cache does not know are
// entered and counted.
int64_t PerftCachedLeaves(Position& pos, MoveEntry* list, PerftCache& cache) {
    const int count = GenerateLegal(pos, 0, list);
    uint64_t keys[MaxMoves];
    for (int i = 0; i < count; i++) {
        keys[i] = pos.KeyAfter(list[i].move);
        __builtin_prefetch(&cache.At(keys[i]));
    }
    UndoInfo undo;
    int64_t nodes = 0;
    MoveList replies;
    for (int i = 0; i < count; i++) {
        PerftEntry& entry = cache.At(keys[i]);
        if (entry.key == keys[i] && entry.depth == 1) {
            nodes += entry.count;
            continue;
        }
        const Move move = list[i].move;
        pos.MakeMove(move, undo);
        const int replyCount = GenerateLegal(pos, 0, replies);
        entry = PerftEntry{keys[i], 1, replyCount};
        nodes += replyCount;
        pos.UnmakeMove(move, undo);
    }
    return nodes;
}

}  // namespace

int64_t CountDepth(Position& pos, int depth, PerftCache* cache, uint64_t& ms) {
    Stopwatch clock;
    MoveList list;
    int count = GenerateLegal(pos, 0, list);
    int64_t nodes = depth == 1 ? count : PerftMoves(pos, list, count, depth, cache);
    ms = clock.ElapsedMs();
    return nodes;
}

PerftCache::PerftCache(int depth) {
    // Shallow runs get a smaller table: they fill it no worse, and every page a run touches
    // costs a fault, which for memory new to the machine can take most of a second per 256 MiB.
    const int bits =
        std::clamp(2 * std::clamp(depth, 1, MaxPerftDepth) + 10, MinPerftCacheBits, PerftCacheBits);
    // Fresh pages read as zero, so the cache needs no clearing pass.
    bytes = sizeof(PerftEntry) << bits;
    entries = static_cast<PerftEntry*>(Platform::AllocatePages(bytes, true));
    if (entries) mask = (uint64_t(1) << bits) - 1;
}

PerftCache::~PerftCache() { Platform::FreePages(entries, bytes); }

int64_t Perft(Position& pos, int depth, PerftCache* cache) {
    MoveList list;
    if (cache && !cache->Available()) cache = nullptr;
    if (depth > 2 || (depth == 2 && !cache)) {
        int count = GenerateLegal(pos, 0, list);
        return PerftMoves(pos, list, count, depth, cache);
    }
    if (depth == 2) return PerftCachedLeaves(pos, list, *cache);
    // Depth 1: the number of legal moves, remembered by key.
    const uint64_t key = pos.key;
    PerftEntry* entry = cache ? &cache->At(key) : nullptr;
    if (entry && entry->key == key && entry->depth == 1) return entry->count;
    int count = GenerateLegal(pos, 0, list);
    if (entry) *entry = PerftEntry{key, 1, count};
    return count;
}

int64_t PerftDepth(Position& pos, int depth, PerftCache* cache) {
    uint64_t ms;
    int64_t nodes = CountDepth(pos, depth, cache, ms);
    WriteRawLine(PerftRow(depth, nodes, ms));
    return nodes;
}

void Divide(Position& pos, int depth, PerftCache* cache) {
    MoveList list;
    int count = GenerateLegal(pos, 0, list);
    int64_t total = count;
    if (depth > 1) {
        total = 0;
        UndoInfo undo;
        for (int i = 0; i < count; i++) {
            const Move move = list[i].move;
            pos.MakeMove(move, undo);
            int64_t nodes = Perft(pos, depth - 1, cache);
            pos.UnmakeMove(move, undo);
            WriteRawLine(V + " " + MoveToText(move) + "  " + V + " " + FormatThousands(nodes, 14) +
                         " " + V + " " + PadText(std::to_string(i + 1), -3) + " " + V + " ");
            total += nodes;
        }
    }
    WriteRawLine(RuleLine(Box::BottomLeft, {7, 16, 5}, Box::Cross, Box::BottomRight) +
                 "\r\n        " + V + " " + FormatThousands(total, 14) + " " + V);
    WriteRawLine("        " + RuleLine(Box::BottomLeft, {16}, Box::Cross, Box::BottomRight));
}

void PerftCommand(const Position& root, int depth, bool divide) {
    if (depth < 1 || depth > MaxPerftDepth) {
        WriteBox(std::string("Usage: ") + (divide ? "divide" : "perft") + " <1.." +
                     std::to_string(MaxPerftDepth) + ">",
                 false);
        return;
    }
    Position pos = root;
    PerftCache cache(depth);
    PrintTableHeader((divide ? "DIVIDE " : "PERFT ") + pos.Fen(), divide);
    if (divide)
        Divide(pos, depth, &cache);
    else
        for (int d = 1; d <= depth; d++) PerftDepth(pos, d, &cache);
    PrintTableFooter(divide);
}

std::string PerftRow(int depth, int64_t nodes, uint64_t ms) {
    return V + " " + FormatThousands(depth, 5) + " " + V + " " + FormatThousands(nodes, 14) + " " +
           V + " " + PadText(FormatElapsed(ms), -10) + " " + V + " " +
           PadText(FormatNps(ms, nodes), -8) + " " + V;
}

void PrintTableHeader(std::string_view title, bool divide) {
    WriteBox(title, false);
    if (divide) {
        WriteRawLine(RuleLine(Box::TopLeft, {7, 16, 5}, Box::TopTee, Box::TopRight));
        WriteRawLine(V + " Move  " + V + "     Nodes      " + V + "   # " + V);
        WriteRawLine(RuleLine(Box::LeftTee, {7, 16, 5}, Box::Cross, Box::RightTee));
    } else {
        WriteRawLine(RuleLine(Box::TopLeft, {7, 16, 12, 10}, Box::TopTee, Box::TopRight));
        WriteRawLine(V + " Depth " + V + "     Nodes      " + V + "    Time    " + V +
                     "   NPS    " + V);
        WriteRawLine(RuleLine(Box::LeftTee, {7, 16, 12, 10}, Box::Cross, Box::RightTee));
    }
}

void PrintTableFooter(bool divide) {
    if (!divide)
        WriteRawLine(RuleLine(Box::BottomLeft, {7, 16, 12, 10}, Box::BottomTee, Box::BottomRight));
}

// Counts one EPD position to maxDepth against its expected counts; true when all match.
bool PerftSuitePosition(Position& pos, const std::string& fen, const int64_t* expected,
                        int maxDepth, PerftCache* cache) {
    // The perft table with two more columns: the expected count and the verdict.
    WriteBox("PERFT " + fen, false);
    WriteRawLine(RuleLine(Box::TopLeft, {7, 16, 12, 10, 16}, Box::TopTee, Box::TopRight));
    WriteRawLine(V + " Depth " + V + "     Nodes      " + V + "    Time    " + V + "   NPS    " +
                 V + " Expected Nodes " + V);
    WriteRawLine(RuleLine(Box::LeftTee, {7, 16, 12, 10, 16, 10}, Box::Cross, Box::TopRight));
    bool allExact = true;
    for (int d = 1; d <= maxDepth; d++) {
        uint64_t ms;
        int64_t nodes = CountDepth(pos, d, cache, ms);
        const int64_t e = expected[d - 1];
        WriteRaw(PerftRow(d, nodes, ms) + " " + FormatThousands(e, 14) + " " + V + " ");
        if (nodes == e) {
            WriteRawLine("PERFect! " + V);
        } else {
            allExact = false;
            SetTextColour(0);
            WriteRaw("*WRONG!*");
            SetTextColour(5);
            WriteRawLine(" " + V);
        }
    }
    WriteRawLine(
        RuleLine(Box::BottomLeft, {7, 16, 12, 10, 16, 10}, Box::BottomTee, Box::BottomRight));
    return allExact;
}
