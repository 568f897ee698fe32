// Alpha-beta and quiescence search on small positions with known results.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eval/Endgames.h"
#include "eval/Network.h"
#include "search/SearchFixture.h"
#include "support/NetTestSupport.h"

namespace {

using Search = norvex_test::SearchFixture;

// The PV, played out from start, ends in checkmate.
bool PvEndsInMate(Position pos, const PVLine& pv) {
    for (int played = 0; played < pv.length; played++) {
        const Move m = pv.moves[played + 1];
        MoveList list;
        int n = GenerateLegal(pos, 0, list);
        bool found = false;
        for (int i = 0; i < n; i++) found |= list[i].move == m;
        if (!found) return false;
        UndoInfo undo;
        pos.MakeMove(m, undo);
    }
    MoveList list;
    return pos.checkers != 0 && GenerateLegal(pos, 0, list) == 0;
}

TEST_F(Search, MatesAreFoundAtTheirDistance) {
    struct Case {
        const char* fen;
        int depth;
        int score;
        int pvLength;
        bool pvMates;  // the line shown plays out to the mate
    };
    const Case cases[] = {
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 3, MateScore - 2, 1, true},  // Rh8 mate
        // The search ends with the iteration that finds a mate in two; its line reaches the
        // mating move, which quiescence found (a stored mate is no standing pat on the line).
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 5, MateScore - 4, 3, true},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 5, MateScore - 4, 3, true},
        // Mate in 3: depth 7 still sees only a mate in 4 (the last plies prune late quiet moves).
        {"3k4/8/8/8/8/8/8/RR4K1 w - - 0 1", 8, MateScore - 6, 5, true},
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", 4, 3 - MateScore, 2, true},  // mated after the only move
        {"R6k/6pp/8/8/8/8/8/6K1 b - - 0 1", 3, 1 - MateScore, 0, false},  // mated at the root
        {"R6k/6pp/8/8/8/8/8/6K1 b - - 100 80", 3, 1 - MateScore, 0,
         false},  // the mate beats the 50-move rule
    };
    for (const Case& c : cases) {
        PVLine pv;
        int score = SearchRoot(c.fen, c.depth, pv);
        EXPECT_EQ(score, c.score) << c.fen;
        EXPECT_EQ(pv.length, c.pvLength) << c.fen;
        if (c.pvMates) {
            EXPECT_TRUE(PvEndsInMate(root, pv)) << c.fen;
        }
    }
}

TEST_F(Search, DrawsScoreZero) {
    struct Case {
        const char* fen;
        int depth;
    };
    const Case cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3},    // stalemate
        {"7k/8/8/8/8/8/Q7/6K1 w - - 100 80", 3},  // 50-move rule with legal moves
        {"7k/8/8/8/8/8/Q7/6K1 w - - 99 80", 3},   // every move reaches the 50-move rule, none mates
        {"7k/5Q1p/6p1/8/8/8/qr6/7K w - - 0 1",
         10},  // perpetual check by the side a queen and rook down
    };
    for (const Case& c : cases) {
        PVLine pv;
        EXPECT_EQ(SearchRoot(c.fen, c.depth, pv), 0) << c.fen;
    }
    PVLine pv;
    EXPECT_GT(SearchRoot("7k/8/8/8/8/8/Q7/6K1 w - - 0 80", 3, pv), 0);  // the same without the rule
}

// Positions no sequence of moves can win score exactly 0 at every depth; those where a mate can
// still happen are not dead.
TEST_F(Search, DeadPositionsScoreZero) {
    struct Case {
        const char* fen;
        bool dead;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", true},        // bare kings
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", true},       // a knight
        {"4k3/8/8/8/8/8/2b5/4K3 w - - 0 1", true},      // a bishop
        {"4k3/8/8/2b5/8/4B3/8/2B1K3 w - - 0 1", true},  // bishops all on dark squares
        {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", false},    // bishops on both colours
        {"4k3/8/8/8/8/8/8/2B1Kb2 w - - 0 1",
         false},  // opposite-coloured bishops: a helpmate exists
        {"4k3/8/8/8/8/8/8/2N1KN2 w - - 0 1", false},  // two knights
        {"4k3/8/8/8/8/8/7p/4K3 w - - 0 1", false},    // a pawn
    };
    for (const Case& c : cases) {
        Position pos;
        ASSERT_EQ(pos.SetFen(c.fen), "") << c.fen;
        EXPECT_EQ(pos.IsDeadDraw(), c.dead) << c.fen;
        if (!c.dead) continue;
        for (int depth = 1; depth <= 5; depth++) {
            PVLine pv;
            EXPECT_EQ(SearchRoot(c.fen, depth, pv), 0) << c.fen << " depth " << depth;
        }
    }
}

TEST_F(Search, TakesTheLastPawnIntoAWonEnding) {
    // The pawn on b2 is the defender's last unit: taking it leaves a bare king. No other move
    // reaches a known win at once, so the capture is the choice at depth 10.
    for (const char* fen : {"7k/8/8/8/8/8/1p6/1R5K w - - 0 1", "7k/8/8/8/8/8/1p6/1Q5K w - - 0 1"}) {
        PVLine pv;
        const int score = SearchRoot(fen, 10, pv);
        ASSERT_GT(pv.length, 0) << fen;
        EXPECT_EQ(MoveToText(pv.moves[1]), "b1b2") << fen;
        EXPECT_GT(score, KnownWin) << fen;
    }
}

TEST_F(Search, RepetitionsReachIntoTheGameWithinTheReversibleWindow) {
    // The root repeats a position of the game (an earlier visit of the same placement) that lies
    // `back` plies before it; with `rule50` reversible plies played, the repetition counts when
    // it lies within them.
    struct Case {
        int rule50, back;
        bool draw;
    };
    const Case cases[] = {
        {2, 2, true}, {1, 2, false}, {6, 6, true}, {5, 6, false}, {40, 10, true},
    };
    Position game;
    ASSERT_EQ(game.SetFen("7k/8/8/8/8/8/Q7/6K1 w - - 0 80"), "");
    for (const Case& c : cases) {
        const std::string fen = "7k/8/8/8/8/8/Q7/6K1 w - - " + std::to_string(c.rule50) + " 80";
        std::vector<uint64_t> history(size_t(c.back), 12345);  // other positions of the game
        history[0] = game.key;  // `back` plies before the root, the last entry being just before it
        PVLine pv;
        PrepareRoot(fen.c_str(), std::nullopt, SearchOptions{}, history);
        const int score =
            WorkerNodeAccess::AlphaBeta<PV>(worker, -InfiniteScore, InfiniteScore, 3, 1, pv);
        if (c.draw) {
            EXPECT_EQ(score, 0) << c.rule50 << " " << c.back;
        } else {
            EXPECT_GT(score, 0) << c.rule50 << " " << c.back;
        }
    }
}

// A mate stored where the fifty-move counter was low is no score where the counter leaves too few
// plies for it: the rook ending's entry "mate in 7" (13 plies) cuts off a non-PV node at the
// counter's start, or with exactly 13 plies left, and with 12 left it is searched instead (the
// search sees the draw first and finds no mate).
TEST_F(Search, StoredMatesBeyondTheFiftyMoveRuleAreNotTaken) {
    struct Case {
        int rule50;
        bool cutOff;
    };
    const Case cases[] = {{0, true}, {87, true}, {88, false}, {99, false}};
    for (const Case& c : cases) {
        const std::string fen = "8/1k6/8/3K4/8/8/R7/8 w - - " + std::to_string(c.rule50) + " 60";
        PrepareRoot(fen.c_str());
        tt.Store(root.key, MateScore - 13, 20, BoundLower, MakeMoveCode(A2, A6), NoScore);
        PVLine pv;
        const int beta = MateScore - 20;  // no static value reaches it
        const int score =
            WorkerNodeAccess::AlphaBeta<NonPV>(worker, beta - 1, beta, 8, 1, pv, {.cutNode = true});
        if (c.cutOff) {
            EXPECT_EQ(score, MateScore - 14) << fen;
            EXPECT_EQ(worker.Nodes(), 1) << fen;
        } else {
            EXPECT_LT(score, MateThreshold) << fen;
            EXPECT_GT(worker.Nodes(), 1) << fen;
        }
    }
}

TEST_F(Search, SingularSearchWithOnlyTheExcludedMoveReturnsAlphaAndStoresNothing) {
    const char* fen = "k7/8/1K6/8/8/8/8/7R b - - 0 1";  // a8b8 is the only move
    const Move only = MakeMoveCode(A8, B8);
    PVLine pv;
    PrepareRoot(fen);
    EXPECT_EQ(WorkerNodeAccess::AlphaBeta<NonPV>(worker, -51, -50, 4, 1, pv,
                                                 {.noNull = true, .excluded = only}),
              -51);
    const uint64_t excludedKey = root.key ^ uint64_t(int64_t(int32_t(uint32_t(only) << 16)));
    HashEntry entry;
    EXPECT_FALSE(tt.Probe(excludedKey, entry));
    EXPECT_FALSE(tt.Probe(root.key, entry));

    // Excluding a move that does not exist changes nothing but the key.
    PrepareRoot(fen);
    EXPECT_EQ(WorkerNodeAccess::AlphaBeta<PV>(worker, -InfiniteScore, InfiniteScore, 4, 1, pv,
                                              {.noNull = true, .excluded = MakeMoveCode(A8, A7)}),
              3 - MateScore);
}

TEST_F(Search, PlyLimitReturnsStaticEvaluation) {
    PVLine pv;
    PrepareRoot("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    const int eval = worker.Evaluate();
    EXPECT_EQ(WorkerNodeAccess::AlphaBeta<PV>(worker, -InfiniteScore, InfiniteScore, 6, 126, pv),
              eval);
    EXPECT_EQ(WorkerNodeAccess::Quiescence<PV>(worker, -InfiniteScore, InfiniteScore, -3, 126, pv),
              eval);
    EXPECT_EQ(worker.Nodes(), 2);
    PrepareRoot(
        "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");  // in check (mated)
    EXPECT_EQ(WorkerNodeAccess::AlphaBeta<PV>(worker, -InfiniteScore, InfiniteScore, 6, 126, pv),
              0);
}

TEST_F(Search, HashCutoffNeedsDepthAndNonPvAndUpdatesStatistics) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    const Move quiet = MakeMoveCode(F1, B5);
    PVLine pv;

    // Fail high by a quiet hash move: killer and history as if it had been searched.
    PrepareRoot(fen);
    tt.Store(root.key, 500, 8, BoundLower, quiet, 10);
    EXPECT_EQ(WorkerNodeAccess::AlphaBeta<NonPV>(worker, 99, 100, 8, 1, pv, {.cutNode = true}),
              500);
    EXPECT_EQ(worker.Statistics().killers[1][0], quiet);
    EXPECT_EQ(worker.Statistics().butterfly[Bishop + 6][B5], HistoryBonus[8]);
    EXPECT_EQ(worker.Nodes(), 1);

    // Too shallow, or a PV node: searched normally.
    PrepareRoot(fen);
    tt.Store(root.key, 500, 8, BoundLower, quiet, 10);
    WorkerNodeAccess::AlphaBeta<NonPV>(worker, 99, 100, 9, 1, pv, {.cutNode = true});
    EXPECT_GT(worker.Nodes(), 1);
    PrepareRoot(fen);
    tt.Store(root.key, 500, 8, BoundLower, quiet, 10);
    WorkerNodeAccess::AlphaBeta<PV>(worker, 99, 101, 4, 1, pv);
    EXPECT_GT(worker.Nodes(), 1);

    // Fail low with a quiet hash move: the move is penalised; at the root no move came before
    // it, so no continuation row is touched (the shared empty row stays empty).
    PrepareRoot(fen);
    tt.Store(root.key, -300, 6, BoundUpper, quiet, 10);
    EXPECT_EQ(WorkerNodeAccess::AlphaBeta<NonPV>(worker, -1, 0, 6, 1, pv), -300);
    EXPECT_EQ(worker.Statistics().butterfly[Bishop + 6][B5], -HistoryBonus[6]);
    EXPECT_EQ(ContEntry(worker.Statistics().EmptyRow(), Bishop, B5), 0);
    EXPECT_EQ(worker.Statistics().killers[1][0], 0);

    // The empty row stands for "no move before": a whole search, with its null moves and hash
    // cut-offs, leaves it empty.
    SearchRoot("r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8", 10, pv);
    const ContRow& empty = *worker.Statistics().EmptyRow();
    EXPECT_TRUE(
        std::all_of(&empty[0][0], &empty[0][0] + 13 * 64, [](int32_t v) { return v == 0; }));
}

// The position after a null move is evaluated as it is with the net; the hand-written
// evaluation takes the parent's evaluation turned round plus its tempo.
TEST_F(Search, NullMoveChildKeepsItsOwnEvaluationWithTheNet) {
    const char* fen = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";
    for (const bool net : {true, false}) {
        worker.UseNetwork(net ? EmbeddedNetwork() : nullptr);
        PrepareRoot(fen);
        EvalCaches caches;
        caches.network.SetNetwork(net ? EmbeddedNetwork() : nullptr);
        const int parent = Evaluate(root, caches);
        Position child = root;
        UndoInfo undo;
        child.MakeNullMove(undo);
        // Just above the evaluation: the null move is tried, its child searched three plies deep
        // (its result, with the evaluation it stored, lands in the table).
        PVLine pv;
        const int beta = parent - 10;
        WorkerNodeAccess::AlphaBeta<NonPV>(worker, beta - 1, beta, 8, 1, pv, {.cutNode = true});
        HashEntry entry;
        ASSERT_TRUE(tt.Probe(child.key, entry)) << net;
        EXPECT_EQ(entry.eval, net ? Evaluate(child, caches) : -parent + 24) << net;
    }
    worker.UseNetwork(nullptr);
}

TEST_F(Search, StoppedSearchReturnsZeroAndStoresNoRootResult) {
    const char* fen = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";
    for (int64_t limit : {1, 37, 600, 4000, 30000}) {
        PVLine pv;
        PrepareRoot(fen, limit);
        int depth = 0, score = 1;
        while (!worker.Stopped() && depth < 60)
            score = WorkerNodeAccess::AlphaBeta<PV>(worker, -InfiniteScore, InfiniteScore, ++depth,
                                                    1, pv);
        EXPECT_TRUE(worker.Stopped()) << limit;
        EXPECT_EQ(score, 0) << limit;
        EXPECT_GE(worker.Nodes(), limit);  // the poll comes at the first full-width node from there
        EXPECT_LT(worker.Nodes(), limit + 1000);
        // The root entry, if any, comes from the last finished iteration.
        HashEntry entry;
        const bool found = tt.Probe(root.key, entry);
        if (depth == 1) {
            EXPECT_FALSE(found);
        } else {
            ASSERT_TRUE(found) << limit;
            EXPECT_EQ(entry.depth, depth - 1) << limit;
        }
    }
}

TEST_F(Search, SameSearchTwiceGivesSameNodesScoreAndPv) {
    const char* fen = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";
    PVLine first, second;
    int a = SearchRoot(fen, 7, first);
    const int64_t nodes = worker.Nodes();
    int b = SearchRoot(fen, 7, second);
    EXPECT_EQ(a, b);
    EXPECT_EQ(worker.Nodes(), nodes);
    ASSERT_EQ(first.length, second.length);
    ASSERT_GT(first.length, 0);
    for (int i = 1; i <= first.length; i++) EXPECT_EQ(first.moves[i], second.moves[i]);

    // Deep enough for verified null moves: the verification state is restored afterwards.
    SearchRoot(fen, 14, first);
    EXPECT_FALSE(worker.VerifyingNullMove());
}

// With the net, the accumulators follow the searched moves (null moves, quiescence, ProbCut and
// singular searches included) and the search is the one that refreshes at every evaluation: same
// nodes, score and line, with the root's refresh the only one. So with a net of output buckets
// and the king mirror, whose king moves across the middle sum their view afresh.
TEST_F(Search, NetworkUpdatesAlongTheSearchEqualRefreshingEveryEvaluation) {
    struct Case {
        const char* fen;
        int depth;
    };
    const Case cases[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 9},
        {"r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1", 9},
        {"r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8", 11},
        {"8/2P1k3/8/1pP5/8/8/5Kp1/8 w - b6 0 1", 14},
    };
    const auto agree = [&](const std::shared_ptr<const NetWeights>& net, const Case& c) {
        PVLine pv[2];
        int score[2];
        int64_t nodes[2], refreshes[2];
        for (const bool incremental : {true, false}) {
            worker.UseNetwork(net, incremental);
            const int64_t before = worker.NetworkRefreshes();
            score[incremental] = SearchRoot(c.fen, c.depth, pv[incremental]);
            nodes[incremental] = worker.Nodes();
            refreshes[incremental] = worker.NetworkRefreshes() - before;
        }
        worker.UseNetwork(nullptr);
        EXPECT_EQ(score[1], score[0]) << c.fen;
        EXPECT_EQ(nodes[1], nodes[0]) << c.fen;
        ASSERT_EQ(pv[1].length, pv[0].length) << c.fen;
        for (int i = 1; i <= pv[0].length; i++) EXPECT_EQ(pv[1].moves[i], pv[0].moves[i]) << c.fen;
        EXPECT_EQ(refreshes[1], 1) << c.fen;
        // Refreshed at (nearly) every evaluation; fewer in pawn endings, where the special
        // endgames answer for the net.
        EXPECT_GT(refreshes[0], nodes[0] / 20) << c.fen;
    };
    for (const auto& net : {EmbeddedNetwork(), nettest::BucketedMirroredNet()})
        for (const Case& c : cases) {
            SCOPED_TRACE(NetArchitectureText(net->architecture));
            agree(net, c);
        }
}

}  // namespace
