// The benchmark: four positions searched to fixed depths from new games.

#include "tools/Benchmark.h"

#include "ui/Console.h"
#include "ui/Format.h"
#include "ui/Table.h"
#include "ui/UciOutput.h"

namespace {

// The searches run to their depth; the time limit is never reached.
constexpr int BenchTimeLimit = 500000000;

}  // namespace

void RunBenchmark(Engine& engine) {
    struct BenchPosition {
        const char* fen;
        int depth;
        const char* expected;
    };
    // clang-format off
    static const BenchPosition Positions[4] = {
        {"1qr3k1/p2nbppp/bp2p3/3p4/3P4/1P2PNP1/P2Q1PBP/1N2R1K1 b - -",               23, "b8c7"},
        {"1q2r1k1/1b2bpp1/p2ppn1p/2p5/P3PP1B/2PB1RP1/2P1Q2P/2KR4 b - -",             24, "c5c4"},
        {"2r5/1r6/4pNpk/3pP1qp/8/2P1QP2/5PK1/R7 w - -",                              27, "f6g4"},
        {"6r1/1p2Q1pk/2p2p1p/n2p1P1P/p2P4/P1P1P3/1P1KR3/q2N4 b - -",                 28, "a1b1"},
    };
    // clang-format on
    uint64_t times[4], total = 0;
    int64_t nodes = 0;
    Move moves[4];
    WriteTextLine("");
    for (int i = 0; i < 4; i++) {
        NewGameReported(engine);
        SetPositionReported(engine, Positions[i].fen);
        SearchLimits limits = FixedTimeLimits(BenchTimeLimit);
        limits.depthLimit = Positions[i].depth;
        UciOutput output(engine, false);  // the depths after the minimum time only
        SearchWithInput(engine, limits, output);
        const Worker& worker = engine.MainWorker();
        times[i] = worker.ElapsedMs();
        total += times[i];
        nodes += engine.SearchNodes();
        moves[i] = worker.BestMove();
    }
    WriteTextLine("");
    Table results("BENCHMARK RESULTS", {true, true, false, false, true});
    results.AddHeaderRow({"#", "time", "move", "expected", "result"});
    int correct = 0;
    for (int i = 0; i < 4; i++) {
        bool ok = MoveToText(moves[i]) == Positions[i].expected;
        correct += ok;
        results.AddRow({std::to_string(i + 1), FormatElapsed(times[i]), MoveToText(moves[i]),
                        Positions[i].expected, ok ? "CORRECT" : "*WRONG*"});
    }
    results.AddRow({"", FormatElapsed(total), "", "", std::to_string(correct) + "/4"});
    results.Print();
    // The plain total that testing frameworks read, always the last line.
    const int64_t nps = total == 0 ? 0 : nodes * 1000 / int64_t(total);
    WriteRawLine(std::to_string(nodes) + " nodes " + std::to_string(nps) + " nps");
}
