// Command-line mode selection and the configuration file.

#include <gtest/gtest.h>

#include <vector>

#include "app/Startup.h"
#include "search/Tablebases.h"
#include "support/TestEngine.h"

namespace {

// Checks how command-line arguments pick a start mode, how single configuration lines change an
// engine's settings, and how a number is rounded down to a power of two. The first and last tests
// run tables of inputs through free functions. The configuration tests share a fixture: Apply
// hands one line to the engine and returns what it reports, then the test reads the settings.
// googletest builds a new fixture for each test, so no setting carries over between tests, but
// within a test each line works on what the earlier ones left.
TEST(Startup, ModeFromTheCommandLine) {
    struct Case {
        std::vector<const char*> args;
        StartMode mode;
    };
    const Case cases[] = {
        {{}, StartMode::Console},
        {{"bench"}, StartMode::Bench},
        {{"B"}, StartMode::Bench},
        {{"bench", "extra"}, StartMode::Bench},  // never the console: the arguments are checked
        {{"perft"}, StartMode::BadArguments},
        {{"perft", "x"}, StartMode::Perft},
        {{"P", "3", "8/8/8/8/8/8/8/8", "w"}, StartMode::Perft},
        {{"go", "5"}, StartMode::Think},
        {{"go"}, StartMode::BadArguments},
        {{"view", "fen"}, StartMode::View},
        {{"v"}, StartMode::BadArguments},
        {{"datagen"}, StartMode::Datagen},  // the missing output file is reported, not the console
        {{"datagen", "out", "x.bin"}, StartMode::Datagen},
        {{"annotate"}, StartMode::BadArguments},
        {{"annotate", "games.pgn"}, StartMode::Annotate},
        {{"?"}, StartMode::Usage},
        {{"-h"}, StartMode::Usage},
        {{"--help"}, StartMode::Usage},
        {{"HELP"}, StartMode::Usage},
        {{"?", "x"}, StartMode::BadArguments},
        {{"nonsense"}, StartMode::BadArguments},
    };
    // With no arguments the count is 0 and data() may be null, so the count has to be looked at
    // before the array; the failure message guards args[0] for the same reason.
    for (const Case& c : cases)
        EXPECT_EQ(ChooseStartMode(int(c.args.size()), c.args.data()), c.mode)
            << (c.args.empty() ? "" : c.args[0]);
}

// An engine with a 16 MB table that reads configuration lines.
class Configuration : public ::testing::Test {
  protected:
    // Applies one line and returns its fault and note, a line apart.
    std::string Apply(const std::string& line) {
        const ConfigurationNotes notes = engine.Configure(line);
        // The line break goes in only between two non-empty texts, so "" means that neither a
        // fault nor a note came back.
        return notes.fault + (notes.fault.empty() || notes.note.empty() ? "" : "\n") + notes.note;
    }
    TestEngine engine;
    // Bound to a member of engine, so it must stay declared after it: members are initialised in
    // declaration order.
    Settings& settings = engine.settings;
};

TEST_F(Configuration, HashSizeIsRoundedAndReallocatesTheTable) {
    // The hash size setting follows the size of the table in force.
    EXPECT_EQ(Apply("HASH_SIZE=100"), "");
    // 64 is the largest power of two within 100; the next, 128, would exceed the request.
    EXPECT_EQ(settings.hashSizeMb, 64);
    // Refused values keep the 64. Were 65537 only rounded down, it would give 65536.
    Apply("HASH_SIZE=0");
    Apply("HASH_SIZE=65537");
    Apply("HASH_SIZE=abc");
    EXPECT_EQ(settings.hashSizeMb, 64);
    Apply("HASH_SIZE=3");
    EXPECT_EQ(settings.hashSizeMb, 2);
    Apply("  hash_size = 256 ");
    EXPECT_EQ(settings.hashSizeMb, 256);
}

TEST_F(Configuration, KeysValuesAndRanges) {
    settings.onlineSyzygy = false;
    Apply("ONLINE_SYZYGY=TRUE");
    EXPECT_TRUE(settings.onlineSyzygy);
    // The setting is already true, so this shows only that "yes" does not switch it off.
    Apply("ONLINE_SYZYGY=yes");
    EXPECT_TRUE(settings.onlineSyzygy);
    Apply("online_syzygy = false");
    EXPECT_FALSE(settings.onlineSyzygy);

    // 48 * 1024 is 49152 entries, and the largest power of two within that is 32768.
    Apply("PAWN_HASH_SIZE=48");
    EXPECT_EQ(settings.pawnHashEntries, 32768);
    Apply("MATERIAL_HASH_SIZE=1024");
    EXPECT_EQ(settings.materialHashEntries, 1024 * 1024);
    Apply("MATERIAL_HASH_SIZE=0");
    EXPECT_EQ(settings.materialHashEntries, 1024 * 1024);

    // A start value unlike both inputs tells a refused 11 (still 3) from an accepted 10.
    settings.testsuiteIterations = 3;
    Apply("TESTSUITE_ITERATIONS=11");
    EXPECT_EQ(settings.testsuiteIterations, 3);
    Apply("TESTSUITE_ITERATIONS=10");
    EXPECT_EQ(settings.testsuiteIterations, 10);

    // The whole address is lowered, path included, unlike SYZYGY_PATH, which keeps its case.
    Apply("SYZYGY_URL=HTTP://Example.ORG/Standard?fen=");
    EXPECT_EQ(settings.syzygyUrl, "http://example.org/standard?fen=");
    Apply("SYZYGY_MIN_TIME_LEFT=0");
    EXPECT_EQ(settings.syzygyMinTimeLeft, 10);
    Apply("DEFAULT_MOVE_TIME=0");
    EXPECT_EQ(settings.defaultMoveTime, 0);
    Apply("MIN_TIME_TO_SHOW_STATS=3600001");
    EXPECT_EQ(settings.minTimeToShowStats, 500);
    Apply("MIN_TIME_TO_SHOW_MOVE_STATS=0");
    EXPECT_EQ(settings.minTimeToShowMoveStats, 0);
}

TEST_F(Configuration, EmptyValuesAreReportedAndCommentsSkipped) {
    // Starting from 30 shows that the empty value is stored as 0 as well as reported.
    settings.moveOverhead = 30;
    EXPECT_EQ(Apply("MOVE_OVERHEAD="), "Illegal ini null value for setting MOVE_OVERHEAD");
    EXPECT_EQ(settings.moveOverhead, 0);
    // A line without "=" counts as an empty value, even for an unknown key; an unknown key with a
    // value passes silently.
    EXPECT_EQ(Apply("FOO"), "Illegal ini null value for setting FOO");
    EXPECT_EQ(Apply("SYZYGY_URL="), "Illegal ini null value for setting SYZYGY_URL");
    EXPECT_EQ(settings.syzygyUrl, "");
    EXPECT_EQ(Apply("# HASH_SIZE="), "");
    EXPECT_EQ(Apply("   "), "");
    EXPECT_EQ(Apply("UNKNOWN_KEY=5"), "");
}

TEST_F(Configuration, SyzygyKeysLoadTheTablesAndSetTheProbes) {
    // The path keeps its case; a new path loads its tables and reports them.
    const std::string dir = std::string(NORVEX_TEST_DATA) + "/syzygy";
    const std::string loaded = Apply("SYZYGY_PATH = " + dir);
    EXPECT_EQ(settings.syzygyPath, dir);
    if (SyzygyBuiltIn()) {
        EXPECT_EQ(loaded,
                  "Syzygy tablebases: 35 tables found (35 WDL, 35 DTZ files), up to 4 pieces");
        EXPECT_TRUE(engine.UsesLocalTablebases());
    }
    Apply("SYZYGY_PROBE_DEPTH=0");
    EXPECT_EQ(settings.syzygyProbeDepth, 1);
    Apply("SYZYGY_PROBE_DEPTH=100");
    EXPECT_EQ(settings.syzygyProbeDepth, 100);
    // 8 ends as 7, while 0 is taken as it stands.
    Apply("SYZYGY_PROBE_LIMIT=8");
    EXPECT_EQ(settings.syzygyProbeLimit, 7);
    Apply("SYZYGY_PROBE_LIMIT=0");
    EXPECT_EQ(settings.syzygyProbeLimit, 0);
    Apply("SYZYGY_50_MOVE_RULE=FALSE");
    EXPECT_FALSE(settings.syzygy50MoveRule);
    Apply("SYZYGY_50_MOVE_RULE=maybe");
    EXPECT_FALSE(settings.syzygy50MoveRule);
    // An empty path switches the tables off without a message.
    EXPECT_EQ(Apply("SYZYGY_PATH="), "");
    EXPECT_EQ(settings.syzygyPath, "");
    // Where probing is built in, the tables were in use above, so this shows that the empty path
    // really switched them off.
    EXPECT_FALSE(engine.UsesLocalTablebases());
}

TEST(Startup, PowerOfTwoFloor) {
    // Exact powers stay as they are; 2047, one short of 2048, drops to 1024.
    const int cases[][2] = {{1, 1},       {2, 2},       {3, 2},  {100, 64},
                            {2048, 2048}, {2047, 1024}, {48, 32}};
    for (const auto& c : cases) EXPECT_EQ(FloorPowerOfTwo(c[0]), c[1]) << c[0];
}

}  // namespace
