#pragma once
// Piece-square tables with the material value included, kept incrementally by the position.

#include <cstdint>

// Decoded piece-square values, [piece code + 6][square], White's view.
extern int32_t PieceSquareMg[13][64];
extern int32_t PieceSquareEg[13][64];

// Loads the piece-square tables from the data block "R10".
void InitPieceSquareTables();
