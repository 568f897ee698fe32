// The time policy: how the soft budget follows the search, the hard budget, and the budgets taken
// from the clock.

#include <gtest/gtest.h>

#include "search/TimeManager.h"

namespace {

constexpr Move MoveA = 100, MoveB = 200;

// The soft budget after a series of iterations (best move, score, share of the nodes in percent)
// with budgets of 1000 and 8000 ms.
double ScaledAfter(std::initializer_list<IterationResult> iterations) {
    SearchLimits limits;
    limits.time = TimeBudget{1000, 8000};
    TimeManager tm;
    tm.Start(limits);
    for (const IterationResult& r : iterations) EXPECT_FALSE(tm.OnIterationDone(r));
    return tm.ScaledSoftTime();
}

IterationResult Iteration(int depth, Move best, int score, int sharePercent) {
    return {depth, best, score, sharePercent, 100};
}

}  // namespace

TEST(TimeManager, SoftBudgetFollowsHowSettledTheSearchIs) {
    // A best move that holds, with most of the nodes and a steady score, gets the least time.
    const double settled = ScaledAfter({Iteration(1, MoveA, 30, 90), Iteration(2, MoveA, 30, 90),
                                        Iteration(3, MoveA, 30, 90), Iteration(4, MoveA, 30, 90),
                                        Iteration(5, MoveA, 30, 90), Iteration(6, MoveA, 30, 90),
                                        Iteration(7, MoveA, 30, 90)});
    EXPECT_LT(settled, 1000);
    // Each sign of trouble alone raises the budget above that.
    const double changed = ScaledAfter({Iteration(1, MoveA, 30, 90), Iteration(2, MoveA, 30, 90),
                                        Iteration(3, MoveA, 30, 90), Iteration(4, MoveA, 30, 90),
                                        Iteration(5, MoveA, 30, 90), Iteration(6, MoveA, 30, 90),
                                        Iteration(7, MoveB, 30, 90)});
    const double rivals = ScaledAfter({Iteration(1, MoveA, 30, 90), Iteration(2, MoveA, 30, 90),
                                       Iteration(3, MoveA, 30, 90), Iteration(4, MoveA, 30, 90),
                                       Iteration(5, MoveA, 30, 90), Iteration(6, MoveA, 30, 90),
                                       Iteration(7, MoveA, 30, 30)});
    const double falling = ScaledAfter({Iteration(1, MoveA, 30, 90), Iteration(2, MoveA, 30, 90),
                                        Iteration(3, MoveA, 30, 90), Iteration(4, MoveA, 30, 90),
                                        Iteration(5, MoveA, 30, 90), Iteration(6, MoveA, 30, 90),
                                        Iteration(7, MoveA, -30, 90)});
    EXPECT_GT(changed, settled * 1.5);
    EXPECT_GT(rivals, settled * 1.5);
    EXPECT_GT(falling, settled * 1.3);
    // Won or lost scores do not count as a fall; nothing goes past the hard budget.
    const double mating =
        ScaledAfter({Iteration(1, MoveA, 30, 90), Iteration(2, MoveA, 30000, 90)});
    const double plain = ScaledAfter({Iteration(1, MoveA, 30, 90), Iteration(2, MoveA, 30, 90)});
    EXPECT_DOUBLE_EQ(mating, plain);
    const double all = ScaledAfter({Iteration(1, MoveA, 300, 90), Iteration(2, MoveB, -300, 5)});
    EXPECT_LE(all, 8000);
}

TEST(TimeManager, FixedTimePerMoveIsUsedWhole) {
    SearchLimits limits;
    limits.time = TimeBudget{1000, 1000};
    TimeManager tm;
    tm.Start(limits);
    for (int depth = 1; depth <= 8; depth++)
        EXPECT_FALSE(tm.OnIterationDone(Iteration(depth, MoveA, 0, 99)));
    EXPECT_DOUBLE_EQ(tm.ScaledSoftTime(), 1000);
}

TEST(TimeManager, StopsOnlyPastTheBudgetsAndNeverWhilePondering) {
    SearchLimits limits;
    TimeManager tm;
    // A budget already used up: the next iteration is not started, and the poll stops.
    limits.time = TimeBudget{0, 0};
    tm.Start(limits);
    EXPECT_TRUE(tm.OnIterationDone(Iteration(1, MoveA, 0, 100)));
    EXPECT_TRUE(tm.ShouldStop(false));
    // A large budget, or none at all: the search goes on.
    for (const std::optional<TimeBudget> time :
         {std::optional(TimeBudget{1000000, 1000000}), std::optional<TimeBudget>()}) {
        limits.time = time;
        tm.Start(limits);
        EXPECT_FALSE(tm.OnIterationDone(Iteration(1, MoveA, 0, 100)));
        EXPECT_FALSE(tm.ShouldStop(false));
    }
    // Pondering: no budget runs until the ponder hit, which starts it.
    limits.time = TimeBudget{0, 0};
    limits.ponder = true;
    tm.Start(limits);
    EXPECT_FALSE(tm.OnIterationDone(Iteration(1, MoveA, 0, 100)));
    EXPECT_FALSE(tm.ShouldStop(true));
    EXPECT_TRUE(tm.ShouldStop(false));
}

TEST(TimeManager, ClockBudgetsStayInsideTheClock) {
    // Sudden death, increments, repeating controls and tiny clocks, over the game.
    struct Clock {
        int time, inc, movesToGo;
    };
    const Clock clocks[] = {{1000, 10, 0}, {8000, 80, 0}, {60000, 0, 0}, {180000, 2000, 0},
                            {4000, 0, 40}, {4000, 0, 1},  {300, 10, 0},  {50, 10, 0}};
    for (const Clock& c : clocks)
        for (int ply = 2; ply < 300; ply += 37) {
            SearchLimits limits;
            AllocateTimeBudget(limits, c.time, c.inc, c.movesToGo, ply, 1);
            ASSERT_TRUE(limits.time.has_value());
            const TimeBudget& b = *limits.time;
            EXPECT_GE(b.soft, 0) << c.time << "+" << c.inc << " ply " << ply;
            EXPECT_LE(b.soft, b.hard) << c.time << "+" << c.inc << " ply " << ply;
            EXPECT_LE(b.hard, 0.8 * c.time) << c.time << "+" << c.inc << " ply " << ply;
        }
}
