#pragma once
// Alpha-beta and quiescence search, iterative deepening and the search output.

#include <cstdint>

#include "moves/UnitMoves.h"

// A principal variation: moves[1..length], at most 127 moves.
struct PVLine {
    static constexpr int Capacity = 127;
    int32_t length;
    Move moves[Capacity + 1];  // [0] unused
};

// Best root move of the last search (0 = none).
extern Move bestMove;

// The legal root moves with an ordering score, and how many are in use.
extern MoveList rootMoves;
extern int32_t rootMoveCount;

// Null-move verification in progress: the first ply where null moves are allowed again
// (0 = no verification) and the side whose null moves are restricted (-1 = none).
extern int32_t nmpMinPly;
extern int32_t nmpColor;

// Pruning and reduction tables, built by InitSearchTables.
extern int32_t ReverseFutilityMargin[2][17];  // [improving][depth]
extern int32_t FutilityMargin[17];            // [depth]
extern int32_t MoveCountLimit[2][18];         // [improving][depth]; depth 17 follows the same formula
extern int32_t ReductionLog[65];              // [n 1..64]
extern int32_t Reductions[2][128][256];       // [improving][depth 1..127][move number 1..255]

// Value of a captured piece for delta pruning, DeltaValue[piece code + 6].
extern const int32_t DeltaValue[13];

// Builds the pruning and reduction tables.
void InitSearchTables();

// dst := move followed by src (a source whose length is outside 0..126 counts as empty).
void AppendPV(Move move, PVLine& dst, const PVLine& src);

// Principal-variation alpha-beta search of the current position at ply (the root is ply 1).
int AlphaBeta(bool pvNode, int alpha, int beta, int depth, int ply, PVLine& pv, bool noNull, Move excluded,
              bool cutNode);

// Quiescence search: captures, early quiet checks and check evasions; qdepth 0, -1, ...
int Quiescence(bool pvNode, int alpha, int beta, int qdepth, int ply, PVLine& pv);

// Searches the current position with the current limits; writes info and bestmove lines.
void StartSearch();
