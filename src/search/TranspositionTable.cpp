// Transposition table storage, probe, store and fill level.

#include "search/TranspositionTable.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "util/Platform.h"

namespace {

constexpr size_t FallbackBytes = size_t(16) << 20;

// Relaxed order gives no guarantee between an entry's two words; callers rely on the key check to
// notice a mismatched pair.
uint64_t Load(const uint64_t& word) {
    return std::atomic_ref<const uint64_t>(word).load(std::memory_order_relaxed);
}

void Save(uint64_t& word, uint64_t value) {
    std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed);
}

// Data word: move in bits 0-15, score 16-31, eval 32-47, depth 48-55, bound and generation 56-63.
uint64_t Pack(const HashEntry& e) {
    // Each signed field is cast to unsigned at its own width first; otherwise a negative score
    // would sign-extend and set all the bits above it.
    return uint64_t(e.move) | uint64_t(uint16_t(e.score)) << 16 | uint64_t(uint16_t(e.eval)) << 32 |
           uint64_t(uint8_t(e.depth)) << 48 | uint64_t(e.boundAge) << 56;
}

HashEntry Unpack(uint64_t key, uint64_t data) {
    return HashEntry{key,
                     uint16_t(data),
                     int16_t(uint16_t(data >> 16)),
                     int16_t(uint16_t(data >> 32)),
                     int8_t(uint8_t(data >> 48)),
                     uint8_t(data >> 56)};
}

}  // namespace

TranspositionTable::~TranspositionTable() { Platform::FreePages(table, bytes); }

bool TranspositionTable::Resize(int megabytes, int threads) {
    size_t wanted = size_t(megabytes) << 20;
    if (table && wanted == bytes) {
        // Same size: clearing the pages we hold is much cheaper than faulting in fresh ones.
        Erase(threads);
        return true;
    }
    Slot* fresh = static_cast<Slot*>(Platform::AllocatePages(wanted));
    bool granted = fresh != nullptr;
    if (!fresh) {
        if (table) {
            Erase(threads);
            return false;
        }
        // No table at all yet: fall back to the smallest size.
        wanted = FallbackBytes;
        fresh = static_cast<Slot*>(Platform::AllocatePages(wanted));
        if (!fresh) std::abort();
    }
    Platform::FreePages(table, bytes);
    table = fresh;
    bytes = wanted;
    mask = bytes / sizeof(Slot) / 4 - 1;
    // Fresh pages read as zero but are only put in place when first written: zeroing them here
    // puts them in place now, before any search's clock runs, not during the first search.
    Erase(threads);
    return granted;
}

void TranspositionTable::Clear(int threads) {
    age = 0;
    Erase(threads);
}

void TranspositionTable::Erase(int threads) {
    if (!table) return;
    // Each thread zeroes its share of the pages; a large table clears that much faster.
    const size_t total = bytes;
    // At most one thread per megabyte: 64 threads on 16 MB become 16. The table must hold at least
    // 1 MB, or the clamp's bounds would cross.
    threads = std::clamp(threads, 1, int(total >> 20));
    const size_t share = total / size_t(threads);
    char* start = reinterpret_cast<char*>(table);
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; i++)
        helpers.emplace_back([start, share, total, i, threads] {
            // The last helper also takes the division's remainder: 16 MB among 3 threads is
            // 5592405 bytes each, and 5592406 for the last.
            std::memset(start + share * size_t(i), 0,
                        i == threads - 1 ? total - share * size_t(i) : share);
        });
    std::memset(start, 0, threads == 1 ? total : share);
    for (std::thread& t : helpers) t.join();
}

bool TranspositionTable::Probe(uint64_t key, HashEntry& entry) {
    Slot* bucket = table + (key & mask) * 4;
    for (int i = 0; i < 4; i++) {
        const uint64_t data = Load(bucket[i].data);
        if ((Load(bucket[i].check) ^ data) != key) continue;
        // Refresh the generation, keeping the bound; an entry of this search's generation is
        // left as it is (no write, the cache line stays clean).
        const uint64_t refreshed =
            (data & ~(uint64_t(0xFF) << 56)) | uint64_t(((data >> 56) & 3) | uint64_t(age)) << 56;
        if (refreshed != data) {
            Save(bucket[i].data, refreshed);
            Save(bucket[i].check, key ^ refreshed);
        }
        entry = Unpack(key, refreshed);
        return true;
    }
    return false;
}

void TranspositionTable::Store(uint64_t key, int score, int depth, int bound, int move, int eval) {
    Slot* bucket = table + (key & mask) * 4;
    HashEntry e[4];
    uint64_t words[4];
    for (int s = 0; s < 4; s++) {
        words[s] = Load(bucket[s].data);
        e[s] = Unpack(Load(bucket[s].check) ^ words[s], words[s]);
    }
    auto worth = [this](const HashEntry& x) {
        // Generations step by 4, so each search of age costs 8 plies: depth 20 from two searches
        // ago is worth 4 and goes before a current depth 5. The absolute value keeps this a
        // penalty after age wraps to 0.
        int diff = 2 * (age - (x.boundAge & 0xFC));
        return x.depth - (diff < 0 ? -diff : diff);
    };
    int slot = 0;
    int candidateWorth = worth(e[0]);
    for (int s = 0; s < 4; s++) {
        // The same position or an empty slot ends the scan, whatever the other entries are worth.
        if (e[s].key == key || e[s].key == 0) {
            slot = s;
            break;
        }
        if (s >= 1 && worth(e[s]) < candidateWorth) {
            slot = s;
            candidateWorth = worth(e[s]);
        }
    }
    HashEntry& x = e[slot];
    // A result without a move keeps the move already known for this position.
    if (move != 0 || x.key != key) x.move = uint16_t(move);
    // A stored depth of 12 survives a new bound at depth 8 but not at 9; an exact result replaces
    // it at any depth.
    if (!(x.key == key && x.depth >= depth + 4 && bound != BoundExact)) {
        // The 16- and 8-bit fields saturate instead of wrapping around.
        x.score = int16_t(std::clamp(score, -32767, 32767));
        x.depth = int8_t(std::clamp(depth, -128, 127));
        x.boundAge = uint8_t(bound | age);
        x.key = key;
        x.eval = int16_t(std::clamp(eval, -32767, 32767));
    }
    const uint64_t data = Pack(x);
    if (data == words[slot] && x.key == key) return;  // nothing changed
    Save(bucket[slot].data, data);
    Save(bucket[slot].check, x.key ^ data);
}

HashEntry TranspositionTable::EntryAt(uint64_t key, int slot) const {
    const Slot& s = table[(key & mask) * 4 + uint64_t(slot)];
    const uint64_t data = Load(s.data);
    return Unpack(Load(s.check) ^ data, data);
}

int TranspositionTable::FillPermill() const {
    if (!table) return 0;
    int count = 0;
    for (int i = 0; i < 1000; i++) {
        const uint64_t data = Load(table[i].data);
        const uint64_t key = Load(table[i].check) ^ data;
        // Empty slots carry generation 0, so without the key test they would count as filled while
        // age is 0.
        if (key != 0 && ((data >> 56) & 0xFC) == uint64_t(age)) count++;
    }
    return count;
}
