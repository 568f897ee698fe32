// Static evaluation (placeholder: piece-square sums blended by phase) and the
// piece-square tables.

#include "eval/UnitEval.h"

#include "eval/UnitMaterial.h"

// Unpacks the piece-square tables from a resource and blends the global position's piece-square
// sums by material phase.
int32_t PieceSquareMg[13][64];
int32_t PieceSquareEg[13][64];

void InitEvaluation() {
    uint32_t packed[13][64];
    LoadResource("R10", packed, sizeof(packed));
    for (int row = 0; row < 13; row++)
        for (Square s = 0; s < 64; s++) {
            // The low half holds the middlegame value, the high half the endgame one, both offset
            // by 30000: 30100 decodes to 100.
            PieceSquareMg[row][s] = int32_t(packed[row][s] & 65535) - 30000;
            PieceSquareEg[row][s] = int32_t(packed[row][s] >> 16) - 30000;
        }
}

int Evaluate() {
    const MaterialHashEntry& m = ProbeMaterial();
    int v = (Position.pstMg * m.phase + Position.pstEg * (32 - m.phase)) / 32;
    return Position.sideToMove == White ? v + 12 : 12 - v;
}
