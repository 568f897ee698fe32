#pragma once
// Static exchange evaluation of a move.

#include "board/Position.h"

// Exchange values by piece type: empty, pawn .. queen, king.
inline constexpr int PieceValue[7] = {0, 86, 372, 394, 604, 1227, 0};

// Static exchange value of a move for the mover.
int See(const Position& pos, Move move);

// 10000 when the target is worth at least the mover, else See.
int SeeSign(const Position& pos, Move move);
