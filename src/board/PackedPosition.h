#pragma once
// Training records: a position with its search score and game result in 32 bytes
// (docs/training-data.md gives the byte layout), and their conversion to and from positions.

#include <cstdint>
#include <string>

#include "board/Position.h"

// One training record, 32 bytes, little-endian (docs/training-data.md).
struct PackedPosition {
    uint8_t bytes[32];
};
static_assert(sizeof(PackedPosition) == 32);

// Game results from White's point of view, as the record stores them.
constexpr int ResultLoss = 0;
constexpr int ResultDraw = 1;
constexpr int ResultWin = 2;

// No en-passant square in a record.
constexpr int PackedNoEpSquare = 64;

// The record of pos with a score (centipawns, White's view, clamped to int16) and a result
// (ResultLoss..ResultWin, White's view).
PackedPosition PackPosition(const Position& pos, int whiteScore, int whiteResult);

// The position of a record, through FEN validation: "" or the reason the record is no position.
std::string UnpackPosition(const PackedPosition& packed, Position& pos);

// The pieces of a record in ascending square order: squares[i] and signed piece codes codes[i]
// (+type White, -type Black); returns their number, or -1 when the record is malformed (more
// than 32 pieces, an unknown piece code, a used nibble past the last piece).
int UnpackPieces(const PackedPosition& packed, Square squares[32], int codes[32]);

// The score (centipawns, White's view) of a record.
inline int PackedScore(const PackedPosition& packed) {
    return int16_t(uint16_t(packed.bytes[24] | (packed.bytes[25] << 8)));
}

// The result (ResultLoss..ResultWin, White's view) of a record.
inline int PackedResult(const PackedPosition& packed) { return packed.bytes[26]; }

// The side to move (White or Black) of a record.
inline int PackedSideToMove(const PackedPosition& packed) { return packed.bytes[27]; }
