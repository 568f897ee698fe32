// Evaluation speed: Evaluate over the 879 middlegame positions of tests/data/ecm.epd.
// Run: build/release/norvex_eval_bench (items_per_second = evaluations per second).

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "eval/Evaluate.h"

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

}  // namespace

BENCHMARK_MAIN();
