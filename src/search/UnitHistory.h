#pragma once
// Move-ordering statistics (history, continuation history, killers, counter moves),
// the per-ply search stack and the staged move pickers.

#include <cstdint>

#include "moves/UnitMoves.h"

// A continuation-history row: [piece code + 6][to square].
using ContRow = int32_t[13][64];

// Per-ply search state; plies -4..129, the root at ply 1.
struct SearchStackEntry {
    int32_t stage;           // picker stage
    int32_t listCount;       // moves generated in the current stage
    int32_t listIndex;       // next list position to examine
    int32_t badCaptures;     // losing captures set aside
    int32_t lastQuietScore;  // score of the last sorted quiet taken
    uint64_t positionKey;    // position key, for repetition detection
    int32_t staticEval;      // static evaluation (-32701 = none)
    uint64_t evalKey;        // key for which staticEval was computed
    int32_t currentMove;     // move being searched from this node
    ContRow* contRow;        // continuation row of currentMove
    int32_t moveNumber;      // 1-based number of currentMove among the legal moves tried
};

constexpr int SearchStackLow = -4;
constexpr int SearchStackHigh = 129;

extern SearchStackEntry SearchStackStorage[SearchStackHigh - SearchStackLow + 1];

// SearchStack[ply] for ply in -4..129.
inline SearchStackEntry* const SearchStack = SearchStackStorage - SearchStackLow;

// Builds the capture-ordering and history-bonus tables.
void InitHistoryTables();

// Zeroes the statistics and the search stack (new game).
void ClearHistory();
