// Command-line mode selection and the configuration file.

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "ui/Console.h"
#include "app/Startup.h"
#include "search/TranspositionTable.h"

namespace {

TEST(Startup, ModeFromTheCommandLine) {
    struct Case {
        std::vector<const char*> args;
        StartMode mode;
    };
    const Case cases[] = {
        {{}, StartMode::Console},
        {{"bench"}, StartMode::Bench},
        {{"B"}, StartMode::Bench},
        {{"bench", "extra"}, StartMode::Console},
        {{"perft"}, StartMode::Console},
        {{"perft", "x"}, StartMode::Perft},
        {{"P", "3", "8/8/8/8/8/8/8/8", "w"}, StartMode::Perft},
        {{"go", "5"}, StartMode::Think},
        {{"go"}, StartMode::Console},
        {{"view", "fen"}, StartMode::View},
        {{"v"}, StartMode::Console},
        {{"?"}, StartMode::Usage},
        {{"?", "x"}, StartMode::Console},
        {{"nonsense"}, StartMode::Console},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseStartMode(int(c.args.size()), c.args.data()), c.mode) << (c.args.empty() ? "" : c.args[0]);
}

auto CurrentSettings() {
    return std::make_tuple(HashSizeMb, SyzygyMinTimeLeft, OnlineSyzygy, MoveOverhead, PawnHashEntries,
                           MaterialHashEntries, DefaultMoveTime, SyzygyUrl, MinTimeToShowStats, MinTimeToShowMoveStats,
                           TestsuiteIterations);
}

// Restores every setting after each test.
class Configuration : public ::testing::Test {
  protected:
    void SetUp() override { saved = CurrentSettings(); }
    void TearDown() override {
        std::tie(HashSizeMb, SyzygyMinTimeLeft, OnlineSyzygy, MoveOverhead, PawnHashEntries, MaterialHashEntries,
                 DefaultMoveTime, SyzygyUrl, MinTimeToShowStats, MinTimeToShowMoveStats, TestsuiteIterations) = saved;
        AllocateTT(16);
    }
    // Applies one line and returns what it wrote.
    static std::string Apply(const std::string& line) {
        StartOutputCapture();
        ApplyConfigurationLine(line);
        return StopOutputCapture();
    }
    decltype(CurrentSettings()) saved;
};

TEST_F(Configuration, HashSizeIsRoundedAndReallocatesTheTable) {
    AllocateTT(16);
    EXPECT_EQ(Apply("HASH_SIZE=100"), "");
    EXPECT_EQ(HashSizeMb, 64);
    EXPECT_EQ(TTMask, 64 * 16384 - 1);
    Apply("HASH_SIZE=15");
    Apply("HASH_SIZE=4096");
    Apply("HASH_SIZE=abc");
    EXPECT_EQ(HashSizeMb, 64);
    Apply("  hash_size = 256 ");
    EXPECT_EQ(HashSizeMb, 256);
    EXPECT_EQ(TTMask, 256 * 16384 - 1);
}

TEST_F(Configuration, KeysValuesAndRanges) {
    OnlineSyzygy = false;
    Apply("ONLINE_SYZYGY=TRUE");
    EXPECT_TRUE(OnlineSyzygy);
    Apply("ONLINE_SYZYGY=yes");
    EXPECT_TRUE(OnlineSyzygy);
    Apply("online_syzygy = false");
    EXPECT_FALSE(OnlineSyzygy);

    Apply("PAWN_HASH_SIZE=48");
    EXPECT_EQ(PawnHashEntries, 32768);
    Apply("MATERIAL_HASH_SIZE=1024");
    EXPECT_EQ(MaterialHashEntries, 1024 * 1024);
    Apply("MATERIAL_HASH_SIZE=0");
    EXPECT_EQ(MaterialHashEntries, 1024 * 1024);

    TestsuiteIterations = 3;
    Apply("TESTSUITE_ITERATIONS=11");
    EXPECT_EQ(TestsuiteIterations, 3);
    Apply("TESTSUITE_ITERATIONS=10");
    EXPECT_EQ(TestsuiteIterations, 10);

    Apply("SYZYGY_URL=HTTP://Example.ORG/Standard?fen=");
    EXPECT_EQ(SyzygyUrl, "http://example.org/standard?fen=");
    Apply("SYZYGY_MIN_TIME_LEFT=0");
    EXPECT_EQ(SyzygyMinTimeLeft, 10);
    Apply("DEFAULT_MOVE_TIME=0");
    EXPECT_EQ(DefaultMoveTime, 0);
    Apply("MIN_TIME_TO_SHOW_STATS=3600001");
    EXPECT_EQ(MinTimeToShowStats, 500);
    Apply("MIN_TIME_TO_SHOW_MOVE_STATS=0");
    EXPECT_EQ(MinTimeToShowMoveStats, 0);
}

TEST_F(Configuration, EmptyValuesAreReportedAndCommentsSkipped) {
    MoveOverhead = 30;
    EXPECT_EQ(Apply("MOVE_OVERHEAD="), "Illegal ini null value for setting MOVE_OVERHEAD\n");
    EXPECT_EQ(MoveOverhead, 0);
    EXPECT_EQ(Apply("FOO"), "Illegal ini null value for setting FOO\n");
    EXPECT_EQ(Apply("SYZYGY_URL="), "Illegal ini null value for setting SYZYGY_URL\n");
    EXPECT_EQ(SyzygyUrl, "");
    EXPECT_EQ(Apply("# HASH_SIZE="), "");
    EXPECT_EQ(Apply("   "), "");
    EXPECT_EQ(Apply("UNKNOWN_KEY=5"), "");
}

TEST(Startup, PowerOfTwoFloor) {
    const int cases[][2] = {{1, 1}, {2, 2}, {3, 2}, {100, 64}, {2048, 2048}, {2047, 1024}, {48, 32}};
    for (const auto& c : cases) EXPECT_EQ(FloorPowerOfTwo(c[0]), c[1]) << c[0];
}

}  // namespace
