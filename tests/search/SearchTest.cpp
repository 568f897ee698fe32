// Alpha-beta and quiescence search on small positions with known results.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Position.h"
#include "eval/Evaluate.h"
#include "app/Startup.h"
#include "app/CommandLoop.h"
#include "search/TranspositionTable.h"
#include "search/History.h"
#include "search/Search.h"
#include "search/SearchDriver.h"

namespace {

using norvex_test::PrepareRoot;
using norvex_test::SearchRoot;

// The PV, played out, ends in checkmate.
bool PvEndsInMate(const PVLine& pv) {
    std::vector<UndoInfo> undos(pv.length + 1);
    CheckInfo ci;
    int played = 0;
    bool legal = true;
    for (; played < pv.length; played++) {
        const Move m = pv.moves[played + 1];
        MoveList list;
        int n = GenerateLegal(0, list);
        bool found = false;
        for (int i = 0; i < n; i++) found |= list[i].move == m;
        if (!found) {
            legal = false;
            break;
        }
        FillCheckInfo(ci);
        SaveState(undos[played]);
        MakeMove(m, undos[played], GivesCheck(m, ci));
    }
    MoveList list;
    bool mate = legal && Position.checkers != 0 && GenerateLegal(0, list) == 0;
    for (; played > 0; played--) UnmakeMove(pv.moves[played], undos[played - 1]);
    return mate;
}

TEST(Search, MatesAreFoundAtTheirDistance) {
    struct Case {
        const char* fen;
        int depth;
        int score;
        int pvLength;
    };
    const Case cases[] = {
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 3, MateScore - 2, 1},       // Rh8 mate
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 5, MateScore - 4, 3},     // mate in 2
        {"3k4/8/8/8/8/8/8/RR4K1 w - - 0 1", 7, MateScore - 6, 5},     // mate in 3
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", 4, 3 - MateScore, 2},       // mated after the only move
        {"R6k/6pp/8/8/8/8/8/6K1 b - - 0 1", 3, 1 - MateScore, 0},     // mated at the root
        {"R6k/6pp/8/8/8/8/8/6K1 b - - 100 80", 3, 1 - MateScore, 0},  // the mate beats the 50-move rule
    };
    for (const Case& c : cases) {
        PVLine pv;
        int score = SearchRoot(c.fen, c.depth, pv);
        EXPECT_EQ(score, c.score) << c.fen;
        EXPECT_EQ(pv.length, c.pvLength) << c.fen;
        if (c.pvLength > 0) {
            EXPECT_TRUE(PvEndsInMate(pv)) << c.fen;
        }
    }
}

TEST(Search, DrawsScoreZero) {
    struct Case {
        const char* fen;
        int depth;
    };
    const Case cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3},         // stalemate
        {"7k/8/8/8/8/8/Q7/6K1 w - - 100 80", 3},       // 50-move rule with legal moves
        {"7k/8/8/8/8/8/Q7/6K1 w - - 99 80", 3},        // every move reaches the 50-move rule, none mates
        {"6k1/5p1p/8/8/8/4Q3/qr6/7K w - - 0 1", 8},    // perpetual check by the side a queen and rook down
    };
    for (const Case& c : cases) {
        PVLine pv;
        EXPECT_EQ(SearchRoot(c.fen, c.depth, pv), 0) << c.fen;
    }
    PVLine pv;
    EXPECT_GT(SearchRoot("7k/8/8/8/8/8/Q7/6K1 w - - 0 80", 3, pv), 0);  // the same without the rule
}

TEST(Search, RepetitionCountsOnlyWithinReversibleWindow) {
    const char* fen = "7k/8/8/8/8/8/Q7/6K1 w - - 2 80";
    PVLine pv;
    PrepareRoot(fen);
    SearchStack[-1].positionKey = Position.key;  // the same position two plies before the root
    EXPECT_EQ(AlphaBeta(true, -InfiniteScore, InfiniteScore, 3, 1, pv, false, 0, false), 0);

    PrepareRoot("7k/8/8/8/8/8/Q7/6K1 w - - 1 80");  // a capture or pawn move in between: no repetition
    SearchStack[-1].positionKey = Position.key;
    EXPECT_GT(AlphaBeta(true, -InfiniteScore, InfiniteScore, 3, 1, pv, false, 0, false), 0);
}

TEST(Search, SingularSearchWithOnlyTheExcludedMoveReturnsAlphaAndStoresNothing) {
    const char* fen = "k7/8/1K6/8/8/8/8/7R b - - 0 1";  // a8b8 is the only move
    const Move only = MakeMoveCode(A8, B8);
    PVLine pv;
    PrepareRoot(fen);
    EXPECT_EQ(AlphaBeta(false, -51, -50, 4, 1, pv, true, only, false), -51);
    const uint64_t excludedKey = Position.key ^ uint64_t(int64_t(int32_t(uint32_t(only) << 16)));
    EXPECT_EQ(ProbeTT(excludedKey), -1);
    EXPECT_EQ(ProbeTT(Position.key), -1);

    // Excluding a move that does not exist changes nothing but the key.
    PrepareRoot(fen);
    EXPECT_EQ(AlphaBeta(true, -InfiniteScore, InfiniteScore, 4, 1, pv, true, MakeMoveCode(A8, A7), false),
              3 - MateScore);
}

TEST(Search, PlyLimitReturnsStaticEvaluation) {
    PVLine pv;
    PrepareRoot("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    const int eval = Evaluate();
    EXPECT_EQ(AlphaBeta(true, -InfiniteScore, InfiniteScore, 6, 126, pv, false, 0, false), eval);
    EXPECT_EQ(Quiescence(true, -InfiniteScore, InfiniteScore, -3, 126, pv), eval);
    EXPECT_EQ(SearchLimits.nodes, 2);
    PrepareRoot("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");  // in check (mated)
    EXPECT_EQ(AlphaBeta(true, -InfiniteScore, InfiniteScore, 6, 126, pv, false, 0, false), 0);
}

TEST(Search, HashCutoffNeedsDepthAndNonPvAndUpdatesStatistics) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    const Move quiet = MakeMoveCode(F1, B5);
    PVLine pv;

    // Fail high by a quiet hash move: killer and history as if it had been searched.
    PrepareRoot(fen);
    StoreTT(Position.key, 500, 8, BoundLower, quiet, 10);
    EXPECT_EQ(AlphaBeta(false, 99, 100, 8, 1, pv, false, 0, true), 500);
    EXPECT_EQ(Killers[1][0], quiet);
    EXPECT_EQ(History[Bishop + 6][B5], HistoryBonus[8]);
    EXPECT_EQ(SearchLimits.nodes, 1);

    // Too shallow, or a PV node: searched normally.
    PrepareRoot(fen);
    StoreTT(Position.key, 500, 8, BoundLower, quiet, 10);
    AlphaBeta(false, 99, 100, 9, 1, pv, false, 0, true);
    EXPECT_GT(SearchLimits.nodes, 1);
    PrepareRoot(fen);
    StoreTT(Position.key, 500, 8, BoundLower, quiet, 10);
    AlphaBeta(true, 99, 101, 4, 1, pv, false, 0, false);
    EXPECT_GT(SearchLimits.nodes, 1);

    // Fail low with a quiet hash move: the move is penalised, in the node's own (empty) row too.
    PrepareRoot(fen);
    StoreTT(Position.key, -300, 6, BoundUpper, quiet, 10);
    EXPECT_EQ(AlphaBeta(false, -1, 0, 6, 1, pv, false, 0, false), -300);
    EXPECT_EQ(History[Bishop + 6][B5], -HistoryBonus[6]);
    EXPECT_EQ(ContEntry(EmptyContRow, Bishop, B5), -HistoryBonus[6]);
    EXPECT_EQ(Killers[1][0], 0);
}

TEST(Search, StoppedSearchReturnsZeroAndStoresNoRootResult) {
    const char* fen = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";
    for (int64_t limit : {1, 37, 600, 4000, 30000}) {
        PVLine pv;
        PrepareRoot(fen, limit);
        int depth = 0, score = 1;
        while (!stopSearch && depth < 60) score = AlphaBeta(true, -InfiniteScore, InfiniteScore, ++depth, 1, pv, false, 0, false);
        EXPECT_TRUE(stopSearch) << limit;
        EXPECT_EQ(score, 0) << limit;
        EXPECT_GE(SearchLimits.nodes, limit);  // the poll comes at the first full-width node from there
        EXPECT_LT(SearchLimits.nodes, limit + 1000);
        // The root entry, if any, comes from the last finished iteration.
        int64_t entry = ProbeTT(Position.key);
        if (depth == 1) {
            EXPECT_EQ(entry, -1);
        } else {
            ASSERT_GE(entry, 0) << limit;
            EXPECT_EQ(TT[entry].depth, depth - 1) << limit;
        }
    }
}

TEST(Search, SameSearchTwiceGivesSameNodesScoreAndPv) {
    const char* fen = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";
    PVLine first, second;
    int a = SearchRoot(fen, 7, first);
    int64_t nodes = SearchLimits.nodes;
    int b = SearchRoot(fen, 7, second);
    EXPECT_EQ(a, b);
    EXPECT_EQ(SearchLimits.nodes, nodes);
    ASSERT_EQ(first.length, second.length);
    ASSERT_GT(first.length, 0);
    for (int i = 1; i <= first.length; i++) EXPECT_EQ(first.moves[i], second.moves[i]);

    // Deep enough for verified null moves: the verification state is restored afterwards.
    SearchRoot(fen, 14, first);
    EXPECT_EQ(nmpMinPly, 0);
    EXPECT_EQ(nmpColor, -1);
}

}  // namespace
