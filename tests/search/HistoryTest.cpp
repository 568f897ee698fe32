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

TEST(HistoryTables, CaptureOrderingAndBonusByDepth) {
    EXPECT_EQ(MvvLva[-Queen + 6][Pawn + 6], 16 * 1227 - 86);
    EXPECT_EQ(MvvLva[Pawn + 6][-Queen + 6], 16 * 86 - 1227);
    EXPECT_EQ(MvvLva[Rook + 6][-King + 6], 16 * 604);
    EXPECT_EQ(MvvLva[0 + 6][-Pawn + 6], -86);  // en passant: empty target square
    const int bonus[][2] = {{0, 0}, {1, 32}, {2, 128}, {3, 288}, {19, 11552}, {20, 12800}, {21, 12800}, {128, 12800}};
    for (const auto& b : bonus) EXPECT_EQ(HistoryBonus[b[0]], b[1]) << "depth " << b[0];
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
    history.UpdateButterfly(-Bishop, D6, 288);  // -1000 + 17 + 288: the division truncates toward zero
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

    history.UpdateQuietStats(pos, stack, best, prev, 5, ply, 3, quiets, 80);  // delta 80: bonus of depth 5
    EXPECT_EQ(history.killers[ply][0], best);
    EXPECT_EQ(history.killers[ply][1], MakeMoveCode(H7, H6));
    EXPECT_EQ(history.butterfly[-Knight + 6][F6], 800);
    EXPECT_EQ(ContEntry(Row(Pawn, E4), -Knight, F6), 800);
    EXPECT_EQ(history.butterfly[-Pawn + 6][A6], -800);
    EXPECT_EQ(history.butterfly[-Knight + 6][C6], -800);
    EXPECT_EQ(ContEntry(Row(Pawn, E4), -Knight, C6), -800);
    EXPECT_EQ(history.counterMoves[Pawn + 6][E4], best);

    history.UpdateQuietStats(pos, stack, best, prev, 5, ply, 0, nullptr, 81);  // delta above 80: bonus of depth 6
    EXPECT_EQ(history.butterfly[-Knight + 6][F6], 800 - 800 * 1152 / 16384 + 1152);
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
    EXPECT_EQ(history.butterfly[-Pawn + 6][D5], 288);
    EXPECT_EQ(ContEntry(Row(Knight, F3), -Pawn, D5), 288);
    EXPECT_EQ(ContEntry(Row(Pawn, D4), -Pawn, D5), 288);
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

TEST(SearchTables, CheckValues) {
    const int moveCountLimit0[17] = {2, 3, 4, 7, 10, 15, 20, 27, 34, 43, 52, 63, 74, 87, 100, 115, 130};
    for (int d = 0; d <= 16; d++) {
        EXPECT_EQ(MoveCountLimit[0][d], moveCountLimit0[d]) << d;
        EXPECT_EQ(MoveCountLimit[1][d], d * d + 5) << d;
        EXPECT_EQ(ReverseFutilityMargin[0][d], 95 * d);
        EXPECT_EQ(ReverseFutilityMargin[1][d], 100 * d);
        EXPECT_EQ(FutilityMargin[d], 75 * d + 140);
    }
    EXPECT_EQ(MoveCountLimit[0][17], 147);
    EXPECT_EQ(MoveCountLimit[1][17], 294);

    const int reductionLogStart[5] = {0, 23, 34, 42, 48};
    for (int n = 1; n <= 5; n++) EXPECT_EQ(ReductionLog[n], reductionLogStart[n - 1]) << n;
    EXPECT_EQ(ReductionLog[63], 116);

    struct Case {
        int improving, d, m, value;
    };
    const Case cases[] = {
        {1, 26, 43, 10}, {0, 26, 43, 12},  // c = 9752: half-to-even rounding on the sum with b
        {0, 3, 10, 4},   {0, 6, 10, 5},   {0, 10, 10, 6}, {0, 63, 10, 9},
        {0, 63, 63, 15}, {1, 63, 63, 14}, {0, 127, 255, 15},
        {0, 1, 200, 1},  {1, 1, 200, 1},  {0, 90, 1, 1}, {1, 90, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reductions[c.improving][c.d][c.m], c.value) << c.improving << " " << c.d << " " << c.m;

    const int delta[13] = {0, 1287, 715, 419, 413, 100, 0, 100, 413, 419, 715, 1287, 0};
    for (int i = 0; i < 13; i++) EXPECT_EQ(DeltaValue[i], delta[i]);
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
