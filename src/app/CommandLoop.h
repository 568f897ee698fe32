#pragma once
// The command loop: UCI and console commands, search limits, the input poll during
// a search, new games, time allocation and per-search preparation.

#include <cstdint>
#include <string>

// Limits and counters of one search (times in milliseconds).
struct SearchLimitsRecord {
    int32_t timeLimit;     // budget in force; the poll stops the search when reached (or at once if negative)
    int32_t extendedTime;  // budget while the best move is unsettled
    int32_t stableTime;    // budget after an iteration that kept its best move
    int32_t ttAge;         // transposition-table generation, multiple of 4 in 0..252
    int32_t pollInterval;  // nodes between polls, 1..1024
    int32_t pollCountdown; // nodes left until the next poll
    int64_t nodes;         // nodes searched in this search
    int64_t nodeLimit;     // 2147483647 = no limit
    int32_t depthLimit;    // last iteration to start, 1..127
    int32_t clockTime;     // mover's clock or move time; recorded only
    bool testSuiteMode;    // info lines ask the test suite whether the position is solved
};

extern SearchLimitsRecord SearchLimits;

// Set by the poll (limits, stop) or the test suite; every search function then returns at once.
extern bool stopSearch;

// Idle loop: reads lines and dispatches them until quit or end of input.
void CommandLoop();

// Executes one command line.
void DispatchCommand(const std::string& line);

// Fills SearchLimits from the words after "go"; false when no search is to run.
// unlimited is set for "go infinite" and a bare "go".
bool ParseGoCommand(std::string rest, bool& unlimited);

// Called by the search every pollInterval nodes: limits, stop, quit and isready.
void PollInput();

// Limits of a search for a fixed time: every budget (and the recorded clock) ms, no depth or
// node limit.
void SetFixedTimeLimits(int ms);

// Start position, empty transposition table, cleared history, empty game record.
void NewGame();

// Sets timeLimit and extendedTime from the mover's clock, increment and moves to go.
void AllocateTimeBudget(int time, int inc, int movesToGo);

// Per-search reset: counters, table generation, clock, poll interval.
void PrepareSearch();
