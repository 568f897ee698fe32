#pragma once
// The limits of one search, the time budget taken from the clock, and the time policy that
// decides which budget is in force and when the search stops.

#include <cstdint>
#include <vector>

#include "board/Move.h"
#include "util/Clock.h"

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

// The time policy of one search: which budget is in force and when the search stops. It keeps the
// search's clock; the budgets come from the limits, and the search tells it what happens.
class TimeManager {
  public:
    // A new search with the budgets and the ponder flag of limits; the clock starts.
    void Start(const SearchLimits& limits);

    // Sets every budget to ms (0 plays at once: a root with one move left).
    void SetBudgets(int32_t ms) { timeLimit = extendedTime = stableTime = ms; }

    // A helper's copy of the main search's budgets; the helper's own clock and budget start stay
    // as they are.
    void FollowBudgets(const TimeManager& main) {
        timeLimit = main.timeLimit;
        extendedTime = main.extendedTime;
        stableTime = main.stableTime;
        ponder = main.ponder;
    }

    // Restarts the clock (after work before the search that should not count, such as a probe).
    void RestartClock() { clock.Restart(); }

    // The best move is unsettled (the aspiration window failed, or a later root move beat the
    // first one): the extended budget is in force.
    void OnBestMoveUnsettled() { timeLimit = extendedTime; }

    // After a whole iteration: the budget for the next one (the stable budget when the iteration
    // kept its best move, else the extended one); true when the search should stop rather than
    // start the next iteration.
    bool OnIterationDone(bool bestMoveChanged);

    // At a poll: the ponder hit (pondering false) starts the budget; true when the budget is
    // used up.
    bool ShouldStop(bool pondering);

    // Milliseconds since the search started.
    uint64_t ElapsedMs() const { return clock.ElapsedMs(); }

    // Milliseconds of the budget used: since the start, or since the ponder hit; 0 while pondering.
    uint64_t BudgetMs() const { return ponder ? 0 : ElapsedMs() - uint64_t(budgetStartMs); }

    // The budget in force, and the two it switches between (milliseconds).
    int32_t TimeLimit() const { return timeLimit; }
    int32_t ExtendedTime() const { return extendedTime; }
    int32_t StableTime() const { return stableTime; }

  private:
    Stopwatch clock;
    int32_t timeLimit = 0;       // the budget in force; negative: stop at once
    int32_t extendedTime = 0;    // while the best move is unsettled
    int32_t stableTime = 0;      // after an iteration that kept its best move
    bool ponder = false;         // the budget waits for the ponder hit
    int64_t budgetStartMs = 0;   // when the budget started (the ponder hit), since the start
};
