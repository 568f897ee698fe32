#pragma once
// Static evaluation of the global position, and the piece-square tables.

#include <cstdint>

#include "board/Position.h"

// Decoded piece-square values (material included), [piece code + 6][square], White's view.
extern int32_t PieceSquareMg[13][64];
extern int32_t PieceSquareEg[13][64];

// Builds the mobility tables and loads the piece-square tables from "R10".
void InitEvaluation();

// Static score of the global position for the side to move.
int Evaluate();
