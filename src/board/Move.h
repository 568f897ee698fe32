#pragma once
// Move encoding, move lists and the coordinate text of a move.

#include <cstdint>
#include <string>

#include "board/Types.h"

// Bits 0-5 from, 6-11 to, 12-14 promotion type (2..5), 15 capture flag; 0 = no move.
using Move = int32_t;

constexpr Move CaptureFlag = 0x8000;

constexpr Square FromSquare(Move m) { return m & 63; }
constexpr Square ToSquare(Move m) { return (m >> 6) & 63; }
constexpr int PromotionType(Move m) { return (m >> 12) & 7; }
constexpr bool IsCapture(Move m) { return (m & CaptureFlag) != 0; }
constexpr bool IsQuiet(Move m) { return (m & 0xF000) == 0; }
constexpr Move MakeMoveCode(Square from, Square to, int flags = 0) {
    return from | (to << 6) | flags;
}

// The 16 bits a move is kept in (the hash table's entries, game files); a move has no others.
constexpr uint16_t MoveBits(Move m) { return uint16_t(m & 0xFFFF); }

// The move without its capture flag: from, to and promotion type.
constexpr Move WithoutCaptureFlag(Move m) { return m & 0x7FFF; }

// One move list entry: the move and its ordering score.
struct MoveEntry {
    Move move;
    int32_t score;
};

constexpr int MaxMoves = 256;
using MoveList = MoveEntry[MaxMoves];

// Coordinate text: e2e4, e7e8q, e1g1.
inline std::string MoveToText(Move move) {
    std::string text = std::string(SquareName[FromSquare(move)]) + SquareName[ToSquare(move)];
    if (PromotionType(move)) text.push_back(PieceChars[6 - PromotionType(move)]);
    return text;
}
