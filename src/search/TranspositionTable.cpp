// Transposition table storage, probe, store and fill level.

#include "search/TranspositionTable.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <string>

#include "ui/Console.h"
#include "app/Startup.h"
#include "app/CommandLoop.h"

HashEntry* TT = nullptr;
int64_t TTMask = -1;

namespace {

size_t ttBytes = 0;

// Fresh zero pages from the system, as huge pages where the kernel allows.
HashEntry* MapTable(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<HashEntry*>(p);
}

}  // namespace

void AllocateTT(int megabytes) {
    size_t bytes = size_t(megabytes) << 20;
    if (TT && bytes == ttBytes) {
        // Same size: clearing the pages we hold is much cheaper than faulting in fresh ones.
        std::memset(TT, 0, ttBytes);
        return;
    }
    HashEntry* table = MapTable(bytes);
    if (!table) {
        WriteRawLine("info string cannot allocate " + std::to_string(megabytes) + " MB for the hash table" +
                     (TT ? "; keeping the previous table" : ""));
        if (TT) {
            std::memset(TT, 0, ttBytes);
            HashSizeMb = int(ttBytes >> 20);
            return;
        }
        // No table at all yet: fall back to the smallest size.
        bytes = size_t(16) << 20;
        table = MapTable(bytes);
        if (!table) std::abort();
        megabytes = HashSizeMb = 16;
    }
    if (TT) munmap(TT, ttBytes);
    TT = table;
    ttBytes = bytes;
    TTMask = int64_t(megabytes) * 16384 - 1;
}

int64_t ProbeTT(uint64_t key) {
    int64_t first = int64_t(key & uint64_t(TTMask)) * 4;
    for (int64_t i = first; i < first + 4; i++)
        if (TT[i].key == key) {
            TT[i].boundAge = uint8_t((TT[i].boundAge & 3) | (SearchLimits.ttAge & 0xFF));
            return i;
        }
    return -1;
}

void StoreTT(uint64_t key, int score, int depth, int bound, int move, int eval) {
    int age = SearchLimits.ttAge;
    HashEntry* bucket = TT + int64_t(key & uint64_t(TTMask)) * 4;
    auto worth = [age](const HashEntry& e) {
        int diff = 2 * (age - (e.boundAge & 0xFC));
        return e.depth - (diff < 0 ? -diff : diff);
    };
    HashEntry* slot = bucket;
    int candidateWorth = worth(bucket[0]);
    for (int s = 0; s < 4; s++) {
        if (bucket[s].key == key || bucket[s].key == 0) {
            slot = bucket + s;
            break;
        }
        if (s >= 1 && worth(bucket[s]) < candidateWorth) {
            slot = bucket + s;
            candidateWorth = worth(bucket[s]);
        }
    }
    if (move != 0 || slot->key != key) slot->move = uint16_t(move);
    if (slot->key == key && slot->depth >= depth + 4 && bound != BoundExact) return;
    // The 16- and 8-bit fields saturate instead of wrapping around.
    slot->score = int16_t(std::clamp(score, -32767, 32767));
    slot->depth = int8_t(std::clamp(depth, -128, 127));
    slot->boundAge = uint8_t(bound | (age & 0xFF));
    slot->key = key;
    slot->eval = int16_t(std::clamp(eval, -32767, 32767));
}

int TTFillPermill() {
    if (!TT) return 0;
    int count = 0;
    for (int i = 0; i < 1000; i++)
        if ((TT[i].boundAge & 0xFC) == SearchLimits.ttAge) count++;
    return count;
}
