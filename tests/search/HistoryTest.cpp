// Ordering statistics: start-up tables, gravity updates, quiet-move statistics, root reordering.

#include <gtest/gtest.h>

#include "search/SearchFixture.h"

namespace {

// Statistics and a stack of their own, cleared as for a new game.
class HistoryTest : public ::testing::Test {
  protected:
    HistoryTest() {
        history.Clear();
        stack.Clear(history.EmptyRow());
    }

    // Puts a move with its continuation row on the stack at ply.
    void PlaceMove(int ply, int piece, Square from, Square to) {
        stack[ply].currentMove = MakeMoveCode(from, to);
        stack[ply].contRow = Row(piece, to);
    }

    ContRow* Row(int piece, Square to) { return &history.contHistory[piece + 6][to]; }

    History history;
    SearchStack stack;
    Position pos;
};

using RootOrder = norvex_test::SearchFixture;

// Captures order by the victim's class (pawn, minor piece, rook, queen) whatever the attacker,
// then by the cheaper attacker, alike for both colours; en passant comes after every capture.
TEST(HistoryTables, CapturesOrderByVictimThenCheaperAttacker) {
    auto score = [](int victim, int attacker) { return MvvLva[victim + 6][attacker + 6]; };
    const int classes[][2] = {{Pawn, Pawn}, {Knight, Bishop}, {Rook, Rook}, {Queen, Queen}};
    for (int lower = 0; lower < 3; lower++)
        for (int victim : classes[lower])
            for (int bigger : classes[lower + 1])
                for (int a = Pawn; a <= King; a++)
                    for (int b = Pawn; b <= King; b++)
                        EXPECT_GT(score(-bigger, a), score(-victim, b))
                            << bigger << "x" << a << " against " << victim << "x" << b;
    for (int victim = Pawn; victim <= Queen; victim++) {
        for (int a = Pawn; a < Queen; a++)
            EXPECT_GT(score(-victim, a), score(-victim, a + 1)) << victim << " taken by " << a;
        for (int a = Pawn; a <= King; a++) {
            EXPECT_EQ(score(victim, -a), score(-victim, a)) << victim << " taken by " << a;
            EXPECT_LT(score(0, -Pawn), score(victim, -a)) << victim << " taken by " << a;
        }
    }
}

// The history bonus grows with depth and stops growing, below the bound of the gravity update.
TEST(HistoryTables, BonusGrowsWithDepthUpToACap) {
    EXPECT_EQ(HistoryBonus[0], 0);
    EXPECT_GT(HistoryBonus[1], 0);
    for (int d = 1; d <= MaxPly; d++) EXPECT_GE(HistoryBonus[d], HistoryBonus[d - 1]) << d;
    EXPECT_EQ(HistoryBonus[MaxPly / 2], HistoryBonus[MaxPly]);
    EXPECT_LT(HistoryBonus[MaxPly], 16384);
}

TEST_F(HistoryTest, ClearResetsStatisticsAndStack) {
    history.butterfly[Knight + 6][F3] = 5;
    history.killers[7][1] = 99;
    ContEntry(Row(-Rook, A1), Bishop, C4) = 3;
    stack[5].contRow = Row(Pawn, E4);
    stack[5].staticEval = 17;
    history.Clear();
    stack.Clear(history.EmptyRow());
    EXPECT_EQ(history.butterfly[Knight + 6][F3], 0);
    EXPECT_EQ(history.killers[7][1], 0);
    EXPECT_EQ(ContEntry(Row(-Rook, A1), Bishop, C4), 0);
    for (int ply = SearchStackLow; ply <= SearchStackHigh; ply++) {
        EXPECT_EQ(stack[ply].contRow, history.EmptyRow());
        EXPECT_EQ(stack[ply].staticEval, 0);
    }
    EXPECT_EQ(history.EmptyRow(), Row(0, A1));
}

TEST_F(HistoryTest, GravityUpdatesTruncateTowardZeroAndSaturate) {
    int32_t& h = history.butterfly[-Bishop + 6][D6];
    history.UpdateButterfly(-Bishop, D6, 12800);
    EXPECT_EQ(h, 12800);
    history.UpdateButterfly(-Bishop, D6, 12800);  // 12800 - 10000 + 12800
    EXPECT_EQ(h, 15600);
    history.UpdateButterfly(-Bishop, D6, -288);  // 15600 - 274 - 288
    EXPECT_EQ(h, 15038);
    h = -1000;
    history.UpdateButterfly(-Bishop, D6,
                            288);  // -1000 + 17 + 288: the division truncates toward zero
    EXPECT_EQ(h, -695);
    for (int i = 0; i < 200; i++) history.UpdateButterfly(-Bishop, D6, 12800);
    EXPECT_LE(h, 16384);
    EXPECT_GT(h, 16000);

    stack[3].contRow = Row(Knight, F3);
    int32_t& c = ContEntry(Row(Knight, F3), -Pawn, E5);
    UpdateContinuationAt(stack, 3, -Pawn, E5, 12800);
    UpdateContinuationAt(stack, 3, -Pawn, E5, 12800);  // 12800 - 3333 + 12800
    EXPECT_EQ(c, 22267);
    for (int i = 0; i < 400; i++) UpdateContinuationAt(stack, 3, -Pawn, E5, -12800);
    EXPECT_GE(c, -49152);
    EXPECT_LT(c, -48000);
}

TEST_F(HistoryTest, ContinuationUsesRowsOneTwoAndFourPliesBackWithRealMoves) {
    const int ply = 6;
    PlaceMove(ply - 1, -Knight, G8, F6);
    PlaceMove(ply - 2, Pawn, E2, E4);
    PlaceMove(ply - 3, -Pawn, D7, D5);  // three plies back: never used
    PlaceMove(ply - 4, Bishop, F1, C4);
    history.butterfly[Queen + 6][H5] = 7;
    UpdateContinuation(stack, ply, Queen, H5, 100);
    EXPECT_EQ(ContEntry(Row(-Knight, F6), Queen, H5), 100);
    EXPECT_EQ(ContEntry(Row(Pawn, E4), Queen, H5), 100);
    EXPECT_EQ(ContEntry(Row(-Pawn, D5), Queen, H5), 0);
    EXPECT_EQ(ContEntry(Row(Bishop, C4), Queen, H5), 100);
    EXPECT_EQ(history.QuietScore(stack, ply, Queen, H5), 307);

    // A null move two plies back: its row is not updated, but the empty row is still read.
    stack[ply - 2].currentMove = 0;
    stack[ply - 2].contRow = history.EmptyRow();
    ContEntry(history.EmptyRow(), Queen, H5) = 1000;
    UpdateContinuation(stack, ply, Queen, H5, 100);
    EXPECT_EQ(ContEntry(history.EmptyRow(), Queen, H5), 1000);
    EXPECT_EQ(ContEntry(Row(Pawn, E4), Queen, H5), 100);
    EXPECT_EQ(history.QuietScore(stack, ply, Queen, H5), 7 + 200 + 1000 + 200);
}

TEST_F(HistoryTest, QuietStatsRewardBestPenaliseEarlierQuietsAndRecordCounter) {
    ASSERT_EQ(pos.SetFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"), "");
    const int ply = 4;
    const Move prev = MakeMoveCode(E2, E4), best = MakeMoveCode(G8, F6);
    const Move quiets[] = {0, MakeMoveCode(A7, A6), best, MakeMoveCode(B8, C6)};  // [1..3]
    PlaceMove(ply - 1, Pawn, E2, E4);
    history.killers[ply][0] = MakeMoveCode(H7, H6);

    const int b5 = HistoryBonus[5], b6 = HistoryBonus[6];
    ASSERT_GT(b6, b5);
    history.UpdateQuietStats(pos, stack, best, prev, 5, ply, 3, quiets,
                             80);  // delta 80: bonus of depth 5
    EXPECT_EQ(history.killers[ply][0], best);
    EXPECT_EQ(history.killers[ply][1], MakeMoveCode(H7, H6));
    EXPECT_EQ(history.butterfly[-Knight + 6][F6], b5);
    EXPECT_EQ(ContEntry(Row(Pawn, E4), -Knight, F6), b5);
    EXPECT_EQ(history.butterfly[-Pawn + 6][A6], -b5);
    EXPECT_EQ(history.butterfly[-Knight + 6][C6], -b5);
    EXPECT_EQ(ContEntry(Row(Pawn, E4), -Knight, C6), -b5);
    EXPECT_EQ(history.counterMoves[Pawn + 6][E4], best);

    history.UpdateQuietStats(pos, stack, best, prev, 5, ply, 0, nullptr,
                             81);  // delta above 80: bonus of depth 6, slowed as the entry grows
    EXPECT_EQ(history.butterfly[-Knight + 6][F6], b5 - b5 * b6 / 16384 + b6);
    EXPECT_EQ(history.killers[ply][1], MakeMoveCode(H7, H6));  // the same killer does not shift
}

TEST_F(HistoryTest, QuietStatsAfterNullMoveSkipCounterAndNullRow) {
    ASSERT_EQ(pos.SetFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"), "");
    const int ply = 6;
    PlaceMove(ply - 2, Knight, G1, F3);
    PlaceMove(ply - 4, Pawn, D2, D4);
    stack[ply - 1].currentMove = 0;  // null move
    stack[ply - 1].contRow = history.EmptyRow();
    const Move best = MakeMoveCode(D7, D5);
    history.UpdateQuietStats(pos, stack, best, 0, 3, ply, 0, nullptr, 0);
    const int b3 = HistoryBonus[3];
    ASSERT_GT(b3, 0);
    EXPECT_EQ(history.butterfly[-Pawn + 6][D5], b3);
    EXPECT_EQ(ContEntry(Row(Knight, F3), -Pawn, D5), b3);
    EXPECT_EQ(ContEntry(Row(Pawn, D4), -Pawn, D5), b3);
    EXPECT_EQ(ContEntry(history.EmptyRow(), -Pawn, D5), 0);
    for (int piece = -6; piece <= 6; piece++)
        for (Square s = 0; s < 64; s++) ASSERT_EQ(history.counterMoves[piece + 6][s], 0);
}

TEST(RootOrder, BestMovesToTheFrontAndTheOthersKeepTheirOrder) {
    Position pos;
    ASSERT_EQ(pos.SetFen(StartFen), "");
    struct Case {
        int best;  // index of the best move
        int first, last;
        int expected[6];
    };
    const Case cases[] = {
        {0, 0, 5, {0, 1, 2, 3, 4, 5}},  // already first: unchanged
        {3, 0, 5, {3, 0, 1, 2, 4, 5}},
        {5, 0, 5, {5, 0, 1, 2, 3, 4}},
        {4, 2, 5, {0, 1, 4, 2, 3, 5}},  // only the range moves
    };
    for (const Case& c : cases) {
        RootMoves moves;
        moves.Generate(pos);
        const RootMoves before = moves;
        moves.Order(before[c.best].move, c.first, c.last);
        for (int i = 0; i < before.Count(); i++)
            EXPECT_EQ(moves[i].move, before[i < 6 ? c.expected[i] : i].move)
                << "best " << c.best << ", move " << i;
    }
}

// The pruning margins and the late-move limits grow with depth; an improving position is pruned
// no more readily than one that is not, and the first two moves are never cut by the move count.
TEST(SearchTables, PruningGrowsWithDepth) {
    EXPECT_GT(FutilityMargin[0], 0);
    for (int d = 1; d <= 16; d++) {
        EXPECT_GT(FutilityMargin[d], FutilityMargin[d - 1]) << d;
        for (int improving = 0; improving <= 1; improving++)
            EXPECT_GT(ReverseFutilityMargin[improving][d], ReverseFutilityMargin[improving][d - 1])
                << d;
    }
    for (int d = 0; d <= 17; d++) {
        EXPECT_GE(MoveCountLimit[0][d], 2) << d;
        EXPECT_GE(MoveCountLimit[1][d], MoveCountLimit[0][d]) << d;
        if (d > 1) {  // depths 0 and 1 may share a limit
            EXPECT_GT(MoveCountLimit[0][d], MoveCountLimit[0][d - 1]) << d;
            EXPECT_GT(MoveCountLimit[1][d], MoveCountLimit[1][d - 1]) << d;
        }
    }
}

// Late-move reductions: none at depth 0 or for move 0, never smaller for a deeper search or a
// later move, never larger when the position is improving, and 16 plies at most.
TEST(SearchTables, ReductionsGrowWithDepthAndMoveNumber) {
    for (int improving = 0; improving <= 1; improving++) {
        for (int d = 0; d < 128; d++) EXPECT_EQ(Reductions[improving][d][0], 0) << d;
        for (int m = 0; m < 256; m++) EXPECT_EQ(Reductions[improving][0][m], 0) << m;
    }
    int failures = 0;
    for (int improving = 0; improving <= 1; improving++)
        for (int d = 1; d < 128; d++)
            for (int m = 1; m < 256; m++) {
                const int r = Reductions[improving][d][m];
                const bool ok = r >= 0 && r <= 16 && r >= Reductions[improving][d - 1][m] &&
                                r >= Reductions[improving][d][m - 1] &&
                                Reductions[1][d][m] <= Reductions[0][d][m];
                if (!ok && ++failures <= 5)
                    ADD_FAILURE() << "improving " << improving << " depth " << d << " move " << m;
            }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(Reductions[0][20][40], Reductions[0][3][3]);
}

// The quiescence margins: a captured piece is worth the same for both colours, the more the
// bigger the piece; an empty square or a king adds nothing.
TEST(SearchTables, DeltaValuesFollowThePieces) {
    EXPECT_EQ(DeltaValue[6], 0);
    EXPECT_EQ(DeltaValue[King + 6], 0);
    for (int type = Pawn; type <= King; type++)
        EXPECT_EQ(DeltaValue[6 - type], DeltaValue[6 + type]) << type;
    for (int type = Pawn; type < Queen; type++)
        EXPECT_LT(DeltaValue[6 + type], DeltaValue[6 + type + 1]) << type;
}

TEST(SearchPV, AppendPrefixesMoveAndTreatsBadLengthAsEmpty) {
    PVLine src{}, dst{};
    src.length = 2;
    src.moves[1] = 11;
    src.moves[2] = 22;
    AppendPV(5, dst, src);
    EXPECT_EQ(dst.length, 3);
    EXPECT_EQ(dst.moves[1], 5);
    EXPECT_EQ(dst.moves[2], 11);
    EXPECT_EQ(dst.moves[3], 22);
    for (int bad : {-1, 127, 1000}) {
        src.length = bad;
        AppendPV(6, dst, src);
        EXPECT_EQ(dst.length, 1);
        EXPECT_EQ(dst.moves[1], 6);
    }
    src.length = 126;
    for (int i = 1; i <= 126; i++) src.moves[i] = 1000 + i;
    AppendPV(7, dst, src);
    EXPECT_EQ(dst.length, 127);
    EXPECT_EQ(dst.moves[127], 1126);
}

}  // namespace
