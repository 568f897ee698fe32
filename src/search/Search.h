#pragma once
// Alpha-beta and quiescence search, iterative deepening and the search output.

#include <cstdint>
#include <string>

#include "moves/MoveGen.h"

// A principal variation: moves[1..length], at most 127 moves.
struct PVLine {
    static constexpr int Capacity = 127;
    int32_t length;
    Move moves[Capacity + 1];  // [0] unused
};

// Best root move of the last search (0 = none).
extern Move bestMove;

// The online tablebase called the root a draw: scores print as cp 0.
extern bool tablebaseDraw;

// Principal variation of the root, the iteration in progress and its latest score.
extern PVLine rootPV;
extern int32_t iterationDepth;
extern int32_t iterationScore;

// The last info line printed, to suppress repeats (the test suite reads the move).
extern int32_t lastPrintedDepth;
extern int32_t lastPrintedMove;
extern int32_t lastPrintedScore;

// Kinds of info lines.
constexpr int InfoExact = 0;
constexpr int InfoLower = 1;
constexpr int InfoUpper = 2;
constexpr int InfoMate = 3;
constexpr int InfoFinal = 4;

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

// Writes one info line of the given kind (rate-limited, repeats suppressed).
void PrintInfo(int score, const PVLine& pv, int kind);

// Internal score as centipawns for the info lines.
int ScoreToCp(int score);

// Coordinate text of the legal prefix of a variation, each move followed by a space.
std::string PVToText(const PVLine& pv);
