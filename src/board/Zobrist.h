#pragma once
// Zobrist keys of pieces, en passant squares, castling rights, material counts and the side.

#include <cstdint>

// Keys, loaded from the data block "R11".
extern uint64_t PieceKey[2][7][64];     // [colour][type 1..6][square]
extern uint64_t EpKey[64];              // [square]
extern uint64_t CastleKey[16];          // [castling rights]
extern uint64_t MaterialKey[2][6][11];  // [colour][type 1..5][count 0..10]
extern uint64_t SideKey;

// Copies the 959 keys of "R11" into the key tables.
void InitZobrist();
