// Evaluation speed: Evaluate over the 879 middlegame positions of tests/data/ecm.epd, and the
// network's evaluation from scratch and after an incremental update.
// Run: build/release/norvex_eval_bench (items_per_second = evaluations per second). The network is
// the embedded one, or the net file NORVEX_BENCH_NET names (NORVEX_BENCH_NET=net.nnue
// build/release/norvex_eval_bench).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "eval/Evaluate.h"
#include "eval/Network.h"
#include "moves/MoveGen.h"

namespace {

// The positions of the suite, set up once.
const std::vector<Position>& Positions() {
    static const std::vector<Position> positions = [] {
        InitializeEngine();
        std::vector<Position> list;
        std::ifstream in(NORVEX_BENCH_EPD);
        std::string line;
        while (std::getline(in, line)) {
            std::string fen;
            size_t at = 0;
            for (int field = 0; field < 4 && at < line.size(); field++) {
                size_t end = line.find(' ', at);
                if (end == std::string::npos) end = line.size();
                fen += (field ? " " : "") + line.substr(at, end - at);
                at = end + 1;
            }
            Position pos;
            if (pos.SetFen(fen + " 0 1").empty()) list.push_back(pos);
        }
        return list;
    }();
    return positions;
}

// The net of the network benchmarks: NORVEX_BENCH_NET's file, or the embedded net (also when the
// file is refused, with a line saying why).
std::shared_ptr<const NetWeights> BenchNetwork() {
    static const std::shared_ptr<const NetWeights> net = [] {
        const char* path = std::getenv("NORVEX_BENCH_NET");
        if (!path || !*path) return EmbeddedNetwork();
        auto loaded = std::make_shared<NetWeights>();
        const std::string message = LoadNetworkFile(*loaded, path);
        if (!message.empty()) {
            std::fprintf(stderr, "NORVEX_BENCH_NET refused: %s; the embedded net is used\n",
                         message.c_str());
            return EmbeddedNetwork();
        }
        std::fprintf(stderr, "net %s: %d hidden units, %s\n", path, loaded->hidden,
                     NetArchitectureText(loaded->architecture).c_str());
        return std::shared_ptr<const NetWeights>(loaded);
    }();
    return net;
}

// Evaluates the positions in turn with caches of these sizes.
void EvaluateAll(benchmark::State& state, int pawnEntries, int materialEntries) {
    const std::vector<Position>& positions = Positions();
    EvalCaches caches;
    caches.Resize(pawnEntries, materialEntries);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Evaluate(positions[i], caches));
        if (++i == positions.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["positions"] = double(positions.size());
}

// Pawn and material entries stay in their tables, as they mostly do in a search.
void EvaluateWarm(benchmark::State& state) { EvaluateAll(state, 32768, 16384); }
BENCHMARK(EvaluateWarm);

// Every call misses both hash tables: each holds a single entry, which the next position replaces.
void EvaluateCold(benchmark::State& state) { EvaluateAll(state, 1, 1); }
BENCHMARK(EvaluateCold);

// The network from scratch: both accumulators refreshed, then the output.
void NetworkRefresh(benchmark::State& state) {
    const std::vector<Position>& positions = Positions();
    const std::shared_ptr<const NetWeights> net = BenchNetwork();
    Accumulator acc;
    size_t i = 0;
    for (auto _ : state) {
        RefreshAccumulator(*net, positions[i], acc);
        benchmark::DoNotOptimize(NetworkEvaluation(*net, acc, positions[i]));
        if (++i == positions.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NetworkRefresh);

// The network as a search uses it: each legal move of a position pushed and made, the
// accumulator updated from the position before and the output computed, then taken back; the
// positions in turn (each one's first refresh, 1 in about 40 evaluations, is counted too).
void NetworkIncremental(benchmark::State& state) {
    std::vector<Position> positions = Positions();
    std::vector<std::vector<Move>> moves;
    for (const Position& pos : positions) {
        MoveList list;
        const int count = GenerateLegal(pos, 0, list);
        moves.emplace_back();
        for (int k = 0; k < count; k++) moves.back().push_back(list[k].move);
    }
    NetworkStack stack;
    stack.SetNetwork(BenchNetwork());
    size_t i = 0, k = 0;
    for (auto _ : state) {
        while (k == moves[i].size()) {
            k = 0;
            if (++i == positions.size()) i = 0;
        }
        Position& pos = positions[i];
        const Move move = moves[i][k++];
        UndoInfo undo;
        stack.Push(pos, move);
        pos.MakeMove(move, undo);
        benchmark::DoNotOptimize(stack.Evaluate(pos));
        pos.UnmakeMove(move, undo);
        stack.Pop();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NetworkIncremental);

}  // namespace

BENCHMARK_MAIN();
