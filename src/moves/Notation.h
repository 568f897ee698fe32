#pragma once
// Standard algebraic notation (SAN) and moves named by text.

#include <string>
#include <vector>

#include "board/Position.h"

// SAN text of each of the first n legal moves of list, in list order.
std::vector<std::string> SanForMoves(const Position& pos, const MoveEntry* list, int n);

// The legal move named by text, in SAN or coordinates (the exact case first, then any case); 0 if
// none.
Move FindMoveText(const Position& pos, const std::string& text);
