#pragma once
// The transposition table: 16-byte entries in buckets of four, aged by search generation.

#include <cstdint>

// One table entry.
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

extern HashEntry* TT;
extern int64_t TTMask;  // number of buckets - 1

// Re-allocates the table with megabytes x 65536 zeroed entries (keeps the old table,
// with a one-line message, if the memory is not there).
void AllocateTT(int megabytes);

// Index of the entry holding key (refreshing its generation), or -1.
int64_t ProbeTT(uint64_t key);

// Stores a result by the replacement rules; score must be node-relative.
void StoreTT(uint64_t key, int score, int depth, int bound, int move, int eval);

// Entries among the first 1000 written or read by the current generation.
int TTFillPermill();

// Score to store at ply (mate scores made node-relative; the no-score marker is kept).
constexpr int ScoreToTT(int score, int ply) {
    return score == NoScore ? NoScore : score >= MateThreshold ? score + ply : score <= -MateThreshold ? score - ply : score;
}

// Stored score read back at ply (the no-score marker is kept).
constexpr int ScoreFromTT(int score, int ply) {
    return score == NoScore ? NoScore : score >= MateThreshold ? score - ply : score <= -MateThreshold ? score + ply : score;
}
