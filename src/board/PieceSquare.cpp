// Piece-square tables, decoded from the embedded data block.

#include "board/PieceSquare.h"

#include "util/Resources.h"

// Splits each packed 32-bit word into its low half for PieceSquareMg and its high half for
// PieceSquareEg, taking an offset of 30000 off both.
int32_t PieceSquareMg[13][64];
int32_t PieceSquareEg[13][64];

void InitPieceSquareTables() {
    uint32_t packed[13][64];
    LoadResource("R10", packed, sizeof(packed));
    for (int row = 0; row < 13; row++)
        for (int s = 0; s < 64; s++) {
            PieceSquareMg[row][s] = int32_t(packed[row][s] & 65535) - 30000;
            PieceSquareEg[row][s] = int32_t(packed[row][s] >> 16) - 30000;
        }
}
