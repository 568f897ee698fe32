// Evaluation speed: Evaluate over the 879 middlegame positions of tests/data/ecm.epd.
// Run: build/release/norvex_eval_bench (items_per_second = evaluations per second).

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/Position.h"
#include "eval/Evaluate.h"
#include "eval/Material.h"
#include "eval/Pawns.h"
#include "app/Startup.h"

namespace {

// The positions of the suite, set up once and copied into the global position per call.
const std::vector<PositionRecord>& Positions() {
    static const std::vector<PositionRecord> positions = [] {
        InitializeEngine();
        InitPawnHash();
        InitMaterialHash();
        std::vector<PositionRecord> list;
        std::ifstream in(NORVEX_BENCH_EPD);
        std::string line;
        while (std::getline(in, line)) {
            std::string fen;
            size_t pos = 0;
            for (int field = 0; field < 4 && pos < line.size(); field++) {
                size_t end = line.find(' ', pos);
                if (end == std::string::npos) end = line.size();
                fen += (field ? " " : "") + line.substr(pos, end - pos);
                pos = end + 1;
            }
            if (ParseFen(fen + " 0 1").empty()) list.push_back(Position);
        }
        return list;
    }();
    return positions;
}

// Pawn and material entries stay in their tables, as they mostly do in a search.
void EvaluateWarm(benchmark::State& state) {
    const std::vector<PositionRecord>& positions = Positions();
    size_t i = 0;
    for (auto _ : state) {
        Position = positions[i];
        benchmark::DoNotOptimize(Evaluate());
        if (++i == positions.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["positions"] = double(positions.size());
}
BENCHMARK(EvaluateWarm);

// Every call misses both hash tables (the stored keys are spoiled first).
void EvaluateCold(benchmark::State& state) {
    const std::vector<PositionRecord>& positions = Positions();
    size_t i = 0;
    for (auto _ : state) {
        Position = positions[i];
        PawnHash[Position.pawnKey & uint64_t(PawnHashEntries - 1)].key ^= 1;
        MaterialHash[Position.materialKey & uint64_t(MaterialHashEntries - 1)].key ^= 1;
        benchmark::DoNotOptimize(Evaluate());
        if (++i == positions.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EvaluateCold);

}  // namespace

BENCHMARK_MAIN();
