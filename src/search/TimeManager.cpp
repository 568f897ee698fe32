// Fixed-time limits, the time budget taken from the clock, and the time policy of a search.

#include "search/TimeManager.h"

#include <algorithm>
#include <cmath>

namespace {

// The soft budget's scale by the iterations the best move has held: [iterations 0..6].
constexpr double StabilityScale[7] = {1.50, 1.25, 1.10, 1.00, 0.92, 0.86, 0.80};

// Scores beyond this (won endings, table wins, mates) do not scale the budget.
constexpr int OrdinaryScoreBound = 3000;

}  // namespace

SearchLimits FixedTimeLimits(int ms) {
    SearchLimits limits;
    limits.time = TimeBudget{ms, ms};
    limits.clockTime = ms;
    return limits;
}

bool NodeLimitReached(const SearchLimits& limits, int64_t nodes) {
    return limits.nodeLimit && nodes >= *limits.nodeLimit;
}

void AllocateTimeBudget(SearchLimits& limits, int time, int inc, int movesToGo, int gamePly,
                        int moveOverhead) {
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
    const double cap = std::max(0.8 * time - ov, 0.0);
    const double soft = std::min(ratio * double(g), cap);
    limits.time = TimeBudget{int(std::nearbyint(soft)),
                             int(std::nearbyint(std::max(std::min(factor * soft, cap), soft)))};
}

void TimeManager::Start(const SearchLimits& limits) {
    budget = limits.time;
    scaledSoftTime = budget ? budget->soft : 0;
    ponder = limits.ponder;
    budgetStartMs = 0;
    lastBestMove = 0;
    stability = 0;
    lastScore = 0;
    clock.Restart();
}

bool TimeManager::OnIterationDone(const IterationResult& result) {
    stability = result.bestMove == lastBestMove ? std::min(stability + 1, 6) : 0;
    double scale = StabilityScale[stability];
    // A best move that takes most of the nodes is clear; one that takes few has rivals.
    if (result.nodes > 0) {
        const double share = double(result.bestMoveNodes) / double(result.nodes);
        scale *= std::clamp(0.4 + 1.6 * (1.0 - share), 0.5, 2.0);
    }
    // A falling score asks for more time, a rising one for a little less.
    if (result.depth > 1 && std::abs(result.score) < OrdinaryScoreBound &&
        std::abs(lastScore) < OrdinaryScoreBound)
        scale *= std::clamp(1.0 + 0.008 * (lastScore - result.score), 0.85, 1.6);
    lastBestMove = result.bestMove;
    lastScore = result.score;
    if (!budget) return false;
    // A fixed time per move (both budgets alike) is used whole.
    const TimeBudget& b = *budget;
    scaledSoftTime = b.soft >= b.hard ? b.hard : std::min(b.soft * scale, double(b.hard));
    return !ponder && double(BudgetMs()) >= scaledSoftTime;
}

bool TimeManager::ShouldStop(bool pondering) {
    if (ponder && !pondering) {
        ponder = false;
        budgetStartMs = int64_t(ElapsedMs());
    }
    return !ponder && budget && (budget->hard < 0 || BudgetMs() >= uint64_t(budget->hard));
}
