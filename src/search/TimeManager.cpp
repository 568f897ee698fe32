// Fixed-time limits, the time budget taken from the clock, and the time policy of a search.

#include "search/TimeManager.h"

#include <algorithm>
#include <cmath>

SearchLimits FixedTimeLimits(int ms) {
    SearchLimits limits;
    limits.depthLimit = MaxSearchDepth;
    limits.nodeLimit = NoNodeLimit;
    limits.timeLimit = limits.extendedTime = limits.stableTime = ms;
    limits.clockTime = ms;
    return limits;
}

void AllocateTimeBudget(SearchLimits& limits, int time, int inc, int movesToGo, int gamePly, int moveOverhead) {
    const double ov = moveOverhead, ply = gamePly;
    int mtg = movesToGo == 0 ? 50 : std::min(movesToGo, 50);
    int64_t g = int64_t(time) + int64_t(inc) * (mtg - 1) - int64_t(mtg + 2) * moveOverhead;
    if (g < 1) g = 1;
    double ratio, factor;
    if (movesToGo != 0) {
        ratio = std::min(0.8 * time / double(g), (ply / 128 + 0.8) / mtg);
        factor = std::min(0.11 * mtg + 1.5, 6.3);
    } else {
        ratio = std::min(0.2 * time / double(g), std::sqrt(ply + 3) / 250 + 0.008);
        factor = std::min(ply / 12 + 4, 7.0);
    }
    limits.timeLimit = int(std::nearbyint(ratio * double(g)));
    double cap = 0.8 * time - ov;
    limits.extendedTime = factor * limits.timeLimit > cap ? int(std::nearbyint(cap))
                                                          : int(std::nearbyint(factor * limits.timeLimit));
}

void TimeManager::Start(const SearchLimits& limits) {
    timeLimit = limits.timeLimit;
    extendedTime = limits.extendedTime;
    stableTime = limits.stableTime;
    ponder = limits.ponder;
    budgetStartMs = 0;
    clock.Restart();
}

bool TimeManager::OnIterationDone(bool bestMoveChanged) {
    timeLimit = bestMoveChanged ? extendedTime : stableTime;
    // With a settled best move, an iteration is not started when it would likely not finish.
    return timeLimit != extendedTime && BudgetMs() > 0.7 * timeLimit;
}

bool TimeManager::ShouldStop(bool pondering) {
    if (ponder && !pondering) {
        ponder = false;
        budgetStartMs = int64_t(ElapsedMs());
    }
    return !ponder && (timeLimit < 0 || BudgetMs() >= uint64_t(timeLimit));
}
