// Zobrist keys, loaded from the embedded data block.

#include "board/Zobrist.h"

#include "util/Resources.h"

// InitZobrist fills these tables in sequence from one flat block; until it runs every key is zero.
uint64_t PieceKey[2][7][64];
uint64_t EpKey[64];
uint64_t CastleKey[16];
uint64_t MaterialKey[2][6][11];
uint64_t SideKey;

namespace {

// 768 piece, 64 square, 16 castling, 110 material and 1 side key.
constexpr int KeyCount = 2 * 6 * 64 + 64 + 16 + 2 * 5 * 11 + 1;
static_assert(KeyCount == 959);

}  // namespace

void InitZobrist() {
    uint64_t keys[KeyCount];
    LoadResource("R11", keys, sizeof(keys));
    const uint64_t* k = keys;
    // The block holds no type 0, so that row stays zero.
    for (int colour = 0; colour < 2; colour++)
        for (int type = 1; type <= 6; type++)
            for (int s = 0; s < 64; s++) PieceKey[colour][type][s] = *k++;
    for (int s = 0; s < 64; s++) EpKey[s] = *k++;
    for (int c = 0; c < 16; c++) CastleKey[c] = *k++;
    // Kings get no material key; ten covers two knights plus eight promotions.
    for (int colour = 0; colour < 2; colour++)
        for (int type = 1; type <= 5; type++)
            for (int n = 0; n <= 10; n++) MaterialKey[colour][type][n] = *k++;
    SideKey = *k++;
}
