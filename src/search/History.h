#pragma once
// Move-ordering statistics (history, continuation history, killers, counter moves),
// the per-ply search stack and the staged move pickers.

#include <cstdint>

#include "moves/MoveGen.h"

// A continuation-history row: how good each later quiet move was, [piece code + 6][to square].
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
constexpr int MaxPly = 129;

extern SearchStackEntry SearchStackStorage[SearchStackHigh - SearchStackLow + 1];

// SearchStack[ply] for ply in -4..129.
inline SearchStackEntry* const SearchStack = SearchStackStorage - SearchStackLow;

// Piece-indexed tables have 13 rows for the codes -6..6 and are indexed with code + 6.

// Butterfly history of quiet moves, [piece + 6][to].
extern int32_t History[13][64];

// The quiet move that last refuted a move by this piece to this square, [piece + 6][to].
extern Move CounterMoves[13][64];

// Two killer moves per ply, [ply][slot], slot 0 the newer.
extern Move Killers[MaxPly + 1][2];

// Continuation rows: the row of a move by piece to square is ContHistory[piece + 6][to].
extern ContRow ContHistory[13][64];

// The row used when there is no real earlier move (before the root, after a null move).
inline ContRow* const EmptyContRow = &ContHistory[6][0];

// Entry [piece][to] of a continuation row.
inline int32_t& ContEntry(ContRow* row, int piece, Square to) { return (*row)[piece + 6][to]; }

// Capture ordering, MvvLva[victim code + 6][attacker code + 6]: 16 x victim value - attacker value.
extern int32_t MvvLva[13][13];

// History bonus by depth, 32 x min(d, 20)^2, for d = 0..129.
extern int32_t HistoryBonus[MaxPly + 1];

// Builds the capture-ordering and history-bonus tables.
void InitHistoryTables();

// Zeroes the statistics and the search stack (new game).
void ClearHistory();

// Gravity update of History[piece][to].
void UpdateHistory(int piece, Square to, int bonus);

// Gravity update of entry [piece][to] in the continuation row of SearchStack[ply].
void UpdateContinuationAt(int ply, int piece, Square to, int bonus);

// Gravity update of [piece][to] in the rows of the moves made 1, 2 and 4 plies before ply.
void UpdateContinuation(int ply, int piece, Square to, int bonus);

// Ordering score of a quiet move: history plus the three continuation entries.
int QuietScore(int ply, int piece, Square to);

// Statistics after a quiet best move; quiets[1..count] are the quiets searched before it.
void UpdateQuietStats(Move best, Move prevMove, int depth, int ply, int count, const Move* quiets, int delta);

// Moves best to the front of rootMoves[first..last], keeping the others in order.
void OrderRootMoves(Move best, int first, int last);

// Main picker: next move of the node at ply, or 0 when none is left.
Move NextMove(MoveEntry* list, Move& ttMove, Move& killer1, Move& killer2, Move& counter, int ply, int depth,
              bool skipQuiets);

// Quiescence picker; depth is the quiescence depth (0, -1, ...), prevMove the move into the node.
Move NextQuiescenceMove(MoveEntry* list, const CheckInfo& ci, Move& ttMove, int ply, int depth, Move prevMove);

// ProbCut picker: captures whose exchange value reaches threshold.
Move NextProbCutMove(MoveEntry* list, Move& ttMove, int ply, int threshold);
