// Transposition table storage, probe, store and fill level.

#include "search/TranspositionTable.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t FallbackBytes = size_t(16) << 20;

// Fresh zero pages from the system, as huge pages where the kernel allows.
HashEntry* MapTable(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<HashEntry*>(p);
}

}  // namespace

TranspositionTable::~TranspositionTable() {
    if (table) munmap(table, bytes);
}

bool TranspositionTable::Resize(int megabytes) {
    size_t wanted = size_t(megabytes) << 20;
    if (table && wanted == bytes) {
        // Same size: clearing the pages we hold is much cheaper than faulting in fresh ones.
        std::memset(table, 0, bytes);
        return true;
    }
    HashEntry* fresh = MapTable(wanted);
    bool granted = fresh != nullptr;
    if (!fresh) {
        if (table) {
            std::memset(table, 0, bytes);
            return false;
        }
        // No table at all yet: fall back to the smallest size.
        wanted = FallbackBytes;
        fresh = MapTable(wanted);
        if (!fresh) std::abort();
    }
    if (table) munmap(table, bytes);
    table = fresh;
    bytes = wanted;
    mask = bytes / sizeof(HashEntry) / 4 - 1;
    return granted;
}

void TranspositionTable::Clear() {
    if (table) std::memset(table, 0, bytes);
    age = 0;
}

bool TranspositionTable::Probe(uint64_t key, HashEntry& entry) {
    HashEntry* bucket = table + (key & mask) * 4;
    for (int i = 0; i < 4; i++)
        if (bucket[i].key == key) {
            bucket[i].boundAge = uint8_t((bucket[i].boundAge & 3) | age);
            entry = bucket[i];
            return true;
        }
    return false;
}

void TranspositionTable::Store(uint64_t key, int score, int depth, int bound, int move, int eval) {
    HashEntry* bucket = table + (key & mask) * 4;
    auto worth = [this](const HashEntry& e) {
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
    slot->boundAge = uint8_t(bound | age);
    slot->key = key;
    slot->eval = int16_t(std::clamp(eval, -32767, 32767));
}

int TranspositionTable::FillPermill() const {
    if (!table) return 0;
    int count = 0;
    for (int i = 0; i < 1000; i++)
        if (table[i].key != 0 && (table[i].boundAge & 0xFC) == age) count++;
    return count;
}
