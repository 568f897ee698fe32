// Transposition table: replacement and keep-deeper rules, generations, fill level, score
// conversion.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

#include "board/Move.h"
#include "search/TranspositionTable.h"

namespace {

// A fresh 16 MB table at a chosen generation; keys built to share one bucket.
class HashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tt.Resize(16);
        AgeTo(4);
    }

    // Sets the generation (a multiple of 4) through new searches from a new game.
    void AgeTo(int age) {
        tt.ResetAge();
        while (tt.Age() != age) tt.NewSearch();
    }

    // The k-th key of bucket b (k >= 1, so never the empty key).
    uint64_t KeyInBucket(uint64_t bucket, uint64_t k) const {
        return bucket + k * tt.BucketCount();
    }

    HashEntry Slot(uint64_t bucket, int s) const { return tt.EntryAt(bucket, s); }

    // Slot of the bucket holding key, or -1.
    int SlotOf(uint64_t key) {
        HashEntry entry;
        if (!tt.Probe(key, entry)) return -1;
        for (int s = 0; s < 4; s++)
            if (tt.EntryAt(key, s).key == key) return s;
        return -1;
    }

    TranspositionTable tt;
};

TEST_F(HashTest, SizeAndBuckets) {
    EXPECT_EQ(tt.BucketCount(), 16u * 16384);
    EXPECT_EQ(tt.SizeMb(), 16);
    EXPECT_TRUE(tt.Resize(32));
    EXPECT_EQ(tt.BucketCount(), 32u * 16384);
    EXPECT_EQ(tt.EntryAt(32 * 16384 - 1, 3).key, 0u);
}

TEST_F(HashTest, StoreThenProbeReadsEveryField) {
    const uint64_t key = KeyInBucket(77, 3);
    const Move capture = MakeMoveCode(E4, D5, CaptureFlag);  // bit 15 set
    tt.Store(key, -1234, 9, BoundUpper, capture, 56);
    HashEntry e;
    ASSERT_TRUE(tt.Probe(key, e));
    EXPECT_EQ(SlotOf(key), 0);
    EXPECT_EQ(Move(e.move), capture);  // read back unsigned: equal to the generated capture
    EXPECT_EQ(e.score, -1234);
    EXPECT_EQ(e.depth, 9);
    EXPECT_EQ(e.eval, 56);
    EXPECT_EQ(e.boundAge, BoundUpper | 4);
    EXPECT_EQ(SlotOf(KeyInBucket(77, 4)), -1);
}

TEST_F(HashTest, ShallowerStoreKeepsDeeperResultButTakesMove) {
    const uint64_t key = KeyInBucket(5, 1);
    const Move oldMove = MakeMoveCode(G1, F3), newMove = MakeMoveCode(B1, C3);

    tt.Store(key, 100, 10, BoundUpper, oldMove, 20);
    AgeTo(8);
    tt.Store(key, 300, 6, BoundLower, newMove, 30);  // 10 >= 6 + 4: kept
    HashEntry e = Slot(5, 0);
    EXPECT_EQ(e.move, newMove);
    EXPECT_EQ(e.score, 100);
    EXPECT_EQ(e.depth, 10);
    EXPECT_EQ(e.eval, 20);
    EXPECT_EQ(e.boundAge, BoundUpper | 4);  // generation not refreshed either

    tt.Store(key, 300, 6, BoundLower, 0, 30);  // and a move-less store keeps the move
    EXPECT_EQ(Slot(5, 0).move, newMove);

    tt.Store(key, 400, 7, BoundLower, oldMove, 40);  // 10 < 7 + 4: overwritten
    e = Slot(5, 0);
    EXPECT_EQ(e.move, oldMove);
    EXPECT_EQ(e.score, 400);
    EXPECT_EQ(e.depth, 7);
    EXPECT_EQ(e.eval, 40);
    EXPECT_EQ(e.boundAge, BoundLower | 8);
}

TEST_F(HashTest, ExactStoreAlwaysOverwritesAndMovelessStoreKeepsMove) {
    const uint64_t key = KeyInBucket(9, 2);
    const Move move = MakeMoveCode(E2, E4);
    tt.Store(key, 50, 20, BoundLower, move, 10);
    tt.Store(key, -70, 1, BoundExact, 0, 11);
    const HashEntry e = Slot(9, 0);
    EXPECT_EQ(e.score, -70);
    EXPECT_EQ(e.depth, 1);
    EXPECT_EQ(e.boundAge, BoundExact | 4);
    EXPECT_EQ(e.move, move);
    EXPECT_EQ(e.eval, 11);
}

TEST_F(HashTest, FullBucketReplacesLowestWorthWithTiesToLowestSlot) {
    struct Case {
        int depths[4];
        int ages[4];
        int expectedSlot;
    };
    // worth = depth - |2 x (age - entry age)|, the current age being 12
    const Case cases[] = {
        {{8, 5, 9, 5}, {12, 12, 12, 12}, 1},  // equal ages: shallowest, first of the tie
        {{5, 5, 5, 5}, {12, 12, 12, 12}, 0},  // all equal: slot 0
        {{20, 9, 9, 9}, {0, 12, 12, 12}, 0},  // 20 - 24 = -4 beats 9
        {{9, 9, 12, 9}, {12, 12, 8, 12}, 2},  // 12 - 8 = 4 beats 9
        {{9, 9, 9, 9}, {12, 12, 12, 4}, 3},   // 9 - 16 = -7
        {{3, 10, 11, 2}, {8, 4, 4, 12}, 1},   // worths -5, -6, -5, 2: slot 1
    };
    for (const Case& c : cases) {
        tt.Resize(16);
        const uint64_t bucket = 300;
        for (int s = 0; s < 4; s++) {
            AgeTo(c.ages[s]);
            tt.Store(KeyInBucket(bucket, s + 1), 10 * s, c.depths[s], BoundLower, s + 100, 0);
        }
        AgeTo(12);
        const uint64_t newKey = KeyInBucket(bucket, 9);
        tt.Store(newKey, 999, 1, BoundUpper, 0, 0);
        EXPECT_EQ(SlotOf(newKey), c.expectedSlot) << "case expecting slot " << c.expectedSlot;
        const HashEntry e = Slot(bucket, c.expectedSlot);
        EXPECT_EQ(e.move, 0);  // a foreign slot takes the new move even when it is 0
        EXPECT_EQ(e.depth, 1);
        for (int s = 0; s < 4; s++)
            if (s != c.expectedSlot) {
                EXPECT_GE(SlotOf(KeyInBucket(bucket, s + 1)), 0);
            }
    }
}

TEST_F(HashTest, EmptySlotAndSameKeyAreTakenBeforeAnyReplacement) {
    const uint64_t bucket = 1000;
    tt.Store(KeyInBucket(bucket, 1), 1, 1, BoundLower, 0, 0);
    tt.Store(KeyInBucket(bucket, 2), 2, 1, BoundLower, 0, 0);
    tt.Store(KeyInBucket(bucket, 3), 3, 50, BoundLower, 0, 0);
    EXPECT_EQ(SlotOf(KeyInBucket(bucket, 3)), 2);
    // Same key in slot 2: refreshed in place although slot 0 is worth less.
    tt.Store(KeyInBucket(bucket, 3), 33, 60, BoundLower, 0, 0);
    EXPECT_EQ(Slot(bucket, 2).score, 33);
    EXPECT_EQ(Slot(bucket, 3).key, 0u);
}

TEST_F(HashTest, ProbeRefreshesGenerationAndFillLevelCountsIt) {
    AgeTo(4);
    for (uint64_t b = 0; b < 10; b++) tt.Store(KeyInBucket(b, 1), 0, 3, BoundExact, 0, 0);
    EXPECT_EQ(tt.FillPermill(), 10);

    AgeTo(8);
    EXPECT_EQ(tt.FillPermill(), 0);
    ASSERT_GE(SlotOf(KeyInBucket(2, 1)), 0);
    ASSERT_GE(SlotOf(KeyInBucket(3, 1)), 0);
    EXPECT_EQ(tt.FillPermill(), 2);
    EXPECT_EQ(Slot(2, 0).boundAge, BoundExact | 8);  // bound bits survive the refresh

    // The refreshed entry is now protected: a new key in its full bucket replaces an old one.
    for (uint64_t k = 2; k <= 4; k++) {
        AgeTo(4);
        tt.Store(KeyInBucket(2, k), 0, 3, BoundExact, 0, 0);
    }
    AgeTo(8);
    tt.Store(KeyInBucket(2, 9), 0, 3, BoundExact, 0, 0);
    EXPECT_GE(SlotOf(KeyInBucket(2, 1)), 0);
    EXPECT_EQ(SlotOf(KeyInBucket(2, 2)), -1);
}

TEST_F(HashTest, FillLevelCountsOnlyPositionsOfTheGeneration) {
    AgeTo(4);
    EXPECT_EQ(tt.FillPermill(), 0);
    AgeTo(0);  // empty entries carry generation 0 too, but hold no position
    EXPECT_EQ(tt.FillPermill(), 0);
    // Only the first 250 buckets are sampled.
    AgeTo(4);
    tt.Store(KeyInBucket(249, 1), 0, 1, BoundLower, 0, 0);
    tt.Store(KeyInBucket(250, 1), 0, 1, BoundLower, 0, 0);
    EXPECT_EQ(tt.FillPermill(), 1);
}

// Bytes of this process in memory (0 where the system does not say).
size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t total = 0, resident = 0;
    if (!(statm >> total >> resident)) return 0;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

// A new table's memory is in place once it is made (or made larger), not left for the first
// search to fault in while its clock runs.
TEST(HashMemory, MadeTableIsInMemory) {
    const size_t before = ResidentBytes();
    if (before == 0) GTEST_SKIP() << "no /proc/self/statm here";
    const size_t mb = size_t(1) << 20;
    TranspositionTable tt;
    for (const int size : {32, 64}) {
        ASSERT_TRUE(tt.Resize(size));
        EXPECT_GE(ResidentBytes(), before + size_t(size - 4) * mb) << size << " MB";
        EXPECT_EQ(tt.EntryAt(uint64_t(size) * 16384 - 1, 3).key, 0u);
    }
}

TEST(HashScores, MateAndTableWinScoresAreNodeRelativeAndMarkersSurvive) {
    struct Case {
        int score, ply, stored;
    };
    const Case cases[] = {
        {32695, 3, 32698},                    // mate found 5 plies below the root, seen at ply 3
        {-32690, 7, -32697},                  //
        {32573, 9, 32582},                    // mates and table wins alike
        {-32573, 9, -32582},                  //
        {TbWinScore - 7, 3, TbWinScore - 4},  // table win found at ply 7, seen at ply 3
        {7 - TbWinScore, 3, 4 - TbWinScore},  //
        {TbWinThreshold, 9, TbWinThreshold + 9},      // at the threshold: converted
        {TbWinThreshold - 1, 9, TbWinThreshold - 1},  // just below it: unchanged
        {1 - TbWinThreshold, 9, 1 - TbWinThreshold},  //
        {0, 60, 0},                                   //
        {NoScore, 100, NoScore},                      // the no-score marker is never shifted
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScoreToTT(c.score, c.ply), c.stored) << c.score;
        EXPECT_EQ(ScoreFromTT(c.stored, c.ply), c.score) << c.score;
    }
}

TEST_F(HashTest, StoredFieldsSaturateInsteadOfWrapping) {
    const uint64_t key = KeyInBucket(12, 1);
    tt.Store(key, ScoreToTT(NoScore, 120), 3, BoundUpper, 0, NoScore);
    EXPECT_EQ(Slot(12, 0).score, NoScore);
    EXPECT_EQ(Slot(12, 0).eval, NoScore);
    tt.Store(key, 32760 + 100, -1, BoundExact, 0, 0);
    EXPECT_EQ(Slot(12, 0).score, 32767);
    EXPECT_EQ(Slot(12, 0).depth, -1);
    tt.Store(key, -32760 - 100, 127, BoundExact, 0, 0);
    EXPECT_EQ(Slot(12, 0).score, -32767);
    EXPECT_EQ(Slot(12, 0).depth, 127);
}

}  // namespace
