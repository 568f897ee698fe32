#pragma once
// Material table: imbalance, game phase, scale factors and special-endgame codes.

#include <cstdint>
#include <vector>

#include "board/Position.h"

// One material-hash entry. The fields take 17 bytes; natural alignment makes the entry 24
// (the board view reports 20 per entry).
struct MaterialHashEntry {
    uint64_t key;  // material key that filled the entry
    int16_t mg;    // imbalance, White's view
    int16_t eg;
    uint8_t scale[2];   // scale factor when that colour is the stronger side (0..64)
    uint8_t evalCode;   // 0 = general evaluation, else a special-endgame evaluator
    uint8_t scaleCode;  // 0 = none, else a scaling function
    uint8_t phase;      // 0..32, 32 = full middlegame
};
static_assert(sizeof(MaterialHashEntry) == 24);

// Entries of a material hash unless sized otherwise.
constexpr int DefaultMaterialEntries = 16384;

// The material hash: everything that depends only on the piece counts, cached per material key.
class MaterialTable {
  public:
    MaterialTable() { Resize(DefaultMaterialEntries); }

    // Makes the table count (a power of two) zero-filled entries.
    void Resize(int count);

    // Number of entries.
    int Size() const { return int(entries.size()); }

    // The entry of the position's material, computed on a miss.
    MaterialHashEntry& Probe(const Position& pos);

  private:
    std::vector<MaterialHashEntry> entries;
    uint64_t mask = 0;
};
