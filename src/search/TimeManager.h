#pragma once
// The limits of one search and the time budget taken from the clock.

#include <cstdint>
#include <vector>

#include "board/Move.h"

// Limits of one search (times in milliseconds).
struct SearchLimits {
    int32_t timeLimit = 0;     // budget in force; the poll stops the search when reached (or at once if negative)
    int32_t extendedTime = 0;  // budget while the best move is unsettled
    int32_t stableTime = 0;    // budget after an iteration that kept its best move
    int64_t nodeLimit = 0;     // NoNodeLimit = no limit
    int32_t depthLimit = 0;    // last iteration to start, 1..127
    int32_t clockTime = 0;     // mover's clock or move time; recorded only
    int32_t mate = 0;          // stop at a mate in this many moves or fewer; 0 = no such limit
    bool infinite = false;     // hold the best move until told to stop (go infinite, a bare go)
    bool ponder = false;       // pondering: the time budget starts with the ponder hit
    std::vector<Move> searchMoves;  // the root moves to search; empty = all
};

constexpr int64_t NoNodeLimit = 2147483647;
constexpr int MaxSearchDepth = 127;

// Limits of a search for a fixed time: every budget (and the recorded clock) ms, no depth or
// node limit.
SearchLimits FixedTimeLimits(int ms);

// Sets timeLimit and extendedTime from the mover's clock, increment and moves to go (0 = the
// rest of the game), at the given game ply and with moveOverhead milliseconds lost per move.
void AllocateTimeBudget(SearchLimits& limits, int time, int inc, int movesToGo, int gamePly, int moveOverhead);
