#pragma once
// The limits of one search, the time budget taken from the clock, and the time policy that
// decides which budget is in force and when the search stops.

#include <cstdint>
#include <optional>
#include <vector>

#include "board/Move.h"
#include "util/Clock.h"

constexpr int MaxSearchDepth = 127;

// The time budgets of a search (milliseconds).
struct TimeBudget {
    int32_t soft = 0;  // no new iteration starts past this budget, scaled by how settled it is
    int32_t hard = 0;  // the poll stops the search when reached (at once if negative)
    bool operator==(const TimeBudget&) const = default;
};

// Limits of one search; a limit not given is none (a search without any runs until stopped).
struct SearchLimits {
    std::optional<TimeBudget> time;  // none: the search never stops on the clock
    // Nodes of the whole search (all threads); none: the search never stops at a node count.
    std::optional<int64_t> nodeLimit;
    int32_t depthLimit = MaxSearchDepth;  // last iteration to start, 1..127
    std::optional<int32_t> clockTime;     // mover's clock or move time; recorded only
    int32_t mate = 0;       // stop at a mate in this many moves or fewer; 0 = no such limit
    bool infinite = false;  // hold the best move until told to stop (go infinite, a bare go)
    bool ponder = false;    // pondering: the time budget starts with the ponder hit
    std::vector<Move> searchMoves;  // the root moves to search; empty = all
};

// Whether a search with these limits stops after this many nodes: only at a node limit it was
// given.
bool NodeLimitReached(const SearchLimits& limits, int64_t nodes);

// Limits of a search for a fixed time: both budgets (and the recorded clock) ms, no depth or
// node limit.
SearchLimits FixedTimeLimits(int ms);

// Sets the time budgets from the mover's clock, increment and moves to go (0 = the rest of the
// game), at the given game ply and with moveOverhead milliseconds lost per move.
void AllocateTimeBudget(SearchLimits& limits, int time, int inc, int movesToGo, int gamePly,
                        int moveOverhead);

// What the search tells the time manager after a whole iteration.
struct IterationResult {
    int depth = 0;
    Move bestMove = 0;
    int score = 0;              // of the best move, internal units
    int64_t bestMoveNodes = 0;  // nodes searched under the best move in this iteration
    int64_t nodes = 0;          // nodes searched under all root moves in this iteration
};

// The time policy of one search: the hard budget ends the search wherever it is; past the soft
// budget, scaled after each iteration by how settled the search is, no new iteration starts. It
// keeps the search's clock; the budgets come from the limits (none: the clock stops nothing).
class TimeManager {
  public:
    // A new search with the budgets and the ponder flag of limits; the clock starts.
    void Start(const SearchLimits& limits);

    // Sets both budgets to ms (0 plays at once: a root with one move left).
    void SetBudgets(int32_t ms) { budget = TimeBudget{ms, ms}; }

    // A helper's copy of the main search's budgets.
    void FollowBudgets(const TimeManager& main) {
        budget = main.budget;
        ponder = main.ponder;
    }

    // Restarts the clock (after work before the search that should not count, such as a probe).
    void RestartClock() { clock.Restart(); }

    // After a whole iteration: true when no new iteration should start. The soft budget grows
    // while the best move changes, takes a small share of the nodes or its score falls, and
    // shrinks while it holds; a fixed time per move (both budgets alike) is not scaled.
    bool OnIterationDone(const IterationResult& result);

    // At a poll: the ponder hit (pondering false) starts the budget; true when the hard budget is
    // used up.
    bool ShouldStop(bool pondering);

    // Milliseconds since the search started.
    uint64_t ElapsedMs() const { return clock.ElapsedMs(); }

    // Milliseconds of the budget used: since the start, or since the ponder hit; 0 while pondering.
    uint64_t BudgetMs() const { return ponder ? 0 : ElapsedMs() - uint64_t(budgetStartMs); }

    // The budgets (none: no time limit), and the soft one as scaled by the last iteration.
    const std::optional<TimeBudget>& Budget() const { return budget; }
    double ScaledSoftTime() const { return scaledSoftTime; }

  private:
    Stopwatch clock;
    std::optional<TimeBudget> budget;  // none: the clock stops nothing
    double scaledSoftTime = 0;         // the soft budget as the last iteration scaled it
    bool ponder = false;               // the budget waits for the ponder hit
    int64_t budgetStartMs = 0;         // when the budget started (the ponder hit), since the start
    Move lastBestMove = 0;             // the best move of the last iteration
    int stability = 0;                 // iterations in a row that kept it
    int lastScore = 0;                 // its score
};
