#pragma once
// The transposition table: 16-byte entries in buckets of four, aged by search generation, shared
// by the search threads without locks.

#include <cstddef>
#include <cstdint>

// One table entry, as a probe copies it out.
struct HashEntry {
    uint64_t key;      // full position key (0 = empty slot)
    uint16_t move;     // best or refuting move, 0 = none
    int16_t score;     // node-relative score
    int16_t eval;      // static evaluation, -32701 when in check
    int8_t depth;      // remaining depth of the stored result
    uint8_t boundAge;  // bits 0-1 bound type, bits 2-7 generation
};
static_assert(sizeof(HashEntry) == 16);

constexpr int BoundLower = 1;
constexpr int BoundUpper = 2;
constexpr int BoundExact = 3;

constexpr int MateScore = 32700;
constexpr int InfiniteScore = 32701;
constexpr int MateThreshold = 32573;
constexpr int NoScore = -32701;

// A position the tablebases call won, reached at ply p, scores TbWinScore - p: below every mate
// score and above every evaluation. Scores from TbWinThreshold up are table wins or mates.
constexpr int TbWinScore = MateThreshold - 128;
constexpr int TbWinThreshold = TbWinScore - 128;

// The table, owned by the engine and shared by its search threads. Each entry is two 64-bit words
// read and written atomically (relaxed): the data, and the key XOR the data, so that an entry torn
// by two threads writing at once fails its key check and reads as a miss.
class TranspositionTable {
  public:
    TranspositionTable() = default;
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;
    ~TranspositionTable();

    // Makes the table megabytes x 65536 empty entries, every page written (with this many threads)
    // so that the memory is in place before a search. When the memory is not there the old table
    // is kept (emptied) and false returned; without an old table it falls back to 16 MB.
    bool Resize(int megabytes, int threads = 1);

    // Size in megabytes (0 before the first Resize).
    int SizeMb() const { return int(bytes >> 20); }

    // Number of buckets of four entries.
    uint64_t BucketCount() const { return table ? mask + 1 : 0; }

    // A copy of entry slot (0..3) of the bucket that holds key.
    HashEntry EntryAt(uint64_t key, int slot) const;

    // Empties every entry and restarts the generations, with this many threads sharing the work.
    void Clear(int threads = 1);

    // Restarts the generations at 0 (a new game).
    void ResetAge() { age = 0; }

    // Starts a new search generation.
    void NewSearch() { age = (age + 4) & 0xFF; }

    // Generation of the current search, a multiple of 4 in 0..252.
    int Age() const { return age; }

    // Copies the entry holding key into entry (refreshing its generation); false if there is none.
    bool Probe(uint64_t key, HashEntry& entry);

    // Starts bringing the bucket of key into the cache, for a probe soon after.
    void Prefetch(uint64_t key) const {
        if (table) __builtin_prefetch(table + (key & mask) * 4);
    }

    // Stores a result by the replacement rules; score must be node-relative.
    void Store(uint64_t key, int score, int depth, int bound, int move, int eval);

    // Entries among the first 1000 that hold a position written or read by the current generation.
    int FillPermill() const;

  private:
    // Zeroes every entry, the threads sharing the work.
    void Erase(int threads);

    // The stored form of an entry.
    struct Slot {
        uint64_t check;  // key ^ data
        uint64_t data;   // move, score, eval, depth, bound and generation
    };
    static_assert(sizeof(Slot) == 16);

    Slot* table = nullptr;
    size_t bytes = 0;
    uint64_t mask = 0;  // number of buckets - 1
    int age = 0;
};

// Score to store at ply (mate and table-win scores made node-relative; the no-score marker is
// kept).
constexpr int ScoreToTT(int score, int ply) {
    return score == NoScore           ? NoScore
           : score >= TbWinThreshold  ? score + ply
           : score <= -TbWinThreshold ? score - ply
                                      : score;
}

// Stored score read back at ply (the no-score marker is kept).
constexpr int ScoreFromTT(int score, int ply) {
    return score == NoScore           ? NoScore
           : score >= TbWinThreshold  ? score - ply
           : score <= -TbWinThreshold ? score + ply
                                      : score;
}
