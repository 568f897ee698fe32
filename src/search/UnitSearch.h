#pragma once
// Alpha-beta and quiescence search, iterative deepening and the search output.

#include "moves/UnitMoves.h"

// Best root move of the last search (0 = none).
extern Move bestMove;

// Builds the pruning and reduction tables.
void InitSearchTables();

// Searches the current position with the current limits; writes info and bestmove lines.
void StartSearch();
