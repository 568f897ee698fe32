#pragma once
// Material table: imbalance, game phase, scale factors and special-endgame codes.

#include <cstdint>

#include "board/Position.h"

// One material-hash entry. The fields take 17 bytes; natural alignment makes the entry 24
// (the board view reports 20 per entry).
struct MaterialHashEntry {
    uint64_t key;          // material key that filled the entry
    int16_t mg;            // imbalance, White's view
    int16_t eg;
    uint8_t scale[2];      // scale factor when that colour is the stronger side (0..64)
    uint8_t evalCode;      // 0 = general evaluation, else a special-endgame evaluator
    uint8_t scaleCode;     // 0 = none, else a scaling function
    uint8_t phase;         // 0..32, 32 = full middlegame
};
static_assert(sizeof(MaterialHashEntry) == 24);

extern MaterialHashEntry* MaterialHash;

// Allocates and zero-fills the material hash with MaterialHashEntries entries.
void InitMaterialHash();

// The material-hash entry of the current position, computed on a miss.
MaterialHashEntry& ProbeMaterial();
