#pragma once
// A searcher of its own for the search tests: a 16 MB table, a worker, and searches from new games
// through the real root search.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "search/Worker.h"

// The node searches of a worker, which keeps them to itself, for the tests that call them alone.
struct WorkerNodeAccess {
    template <NodeType Type>
    static int AlphaBeta(Worker& worker, int alpha, int beta, int depth, int ply, PVLine& pv,
                         NodeFlags flags = {}) {
        return worker.AlphaBeta<Type>(alpha, beta, depth, ply, pv, flags);
    }
    template <NodeType Type>
    static int Quiescence(Worker& worker, int alpha, int beta, int qdepth, int ply, PVLine& pv) {
        return worker.Quiescence<Type>(alpha, beta, qdepth, ply, pv);
    }
};

namespace norvex_test {

// A listener that shows nothing and never stops the search.
class SilentListener : public SearchListener {
  public:
    void OnInfo(const SearchInfo&) override {}
    void OnCurrentMove(int, Move, int) override {}
    void OnBestMove(Move, Move) override {}
    void OnMessage(const std::string&) override {}
};

class SearchFixture : public ::testing::Test {
  protected:
    SearchFixture() : worker(tt, signals) { tt.Resize(16); }

    // A new game (empty table, cleared statistics), the position and the per-search reset, with
    // no limit but the node limit.
    void PrepareRoot(const char* fen, std::optional<int64_t> nodeLimit = std::nullopt,
                     const SearchOptions& options = {}, const std::vector<uint64_t>& history = {},
                     int depthLimit = MaxSearchDepth) {
        tt.Resize(16);
        tt.ResetAge();
        tt.NewSearch();
        worker.Clear();
        signals.stop = false;
        ASSERT_EQ(root.SetFen(fen), "") << fen;
        SearchLimits limits;
        limits.nodeLimit = nodeLimit;
        limits.depthLimit = depthLimit;
        worker.Prepare(root, history, limits, options);
    }

    // Iterative deepening of fen to depth from a new game; returns the score of the last finished
    // iteration, its principal variation in pv (a position without legal moves is scored by
    // AlphaBeta itself). The nodes of the whole search are left in worker.Nodes().
    int SearchRoot(const char* fen, int depth, PVLine& pv,
                   std::optional<int64_t> nodeLimit = std::nullopt,
                   const SearchOptions& options = {}) {
        PrepareRoot(fen, nodeLimit, options, {}, depth);
        if (worker.RootMoveList().Count() == 0)
            return WorkerNodeAccess::AlphaBeta<PV>(worker, -InfiniteScore, InfiniteScore, depth, 1,
                                                   pv);
        SilentListener listener;
        worker.Search(listener);
        worker.ReportFinal();
        pv = worker.RootPV();
        return worker.Score();
    }

    TranspositionTable tt;
    SearchSignals signals;
    Worker worker;
    Position root;
};

}  // namespace norvex_test
