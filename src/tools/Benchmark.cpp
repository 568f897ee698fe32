// The benchmark: four positions searched to fixed depths from new games.

#include "tools/Benchmark.h"

#include <vector>

#include "ui/Console.h"
#include "ui/ConsoleSearchOutput.h"
#include "ui/Format.h"
#include "ui/SearchSession.h"
#include "ui/Table.h"
#include "ui/UciOutput.h"

// clang-format off
const BenchPosition BenchPositions[4] = {
    {"1qr3k1/p2nbppp/bp2p3/3p4/3P4/1P2PNP1/P2Q1PBP/1N2R1K1 b - -",               23, "b8c7"},
    {"1q2r1k1/1b2bpp1/p2ppn1p/2p5/P3PP1B/2PB1RP1/2P1Q2P/2KR4 b - -",             24, "c5c4"},
    {"2r5/1r6/4pNpk/3pP1qp/8/2P1QP2/5PK1/R7 w - -",                              27, "f6g4"},
    {"6r1/1p2Q1pk/2p2p1p/n2p1P1P/p2P4/P1P1P3/1P1KR3/q2N4 b - -",                 28, "a1b1"},
};
// clang-format on

void RunBenchmark(Engine& engine, bool forPerson, std::span<const BenchPosition> positions) {
    const size_t count = positions.size();
    std::vector<uint64_t> times(count);
    std::vector<Move> moves(count);
    uint64_t total = 0;
    int64_t nodes = 0;
    WriteTextLine("");
    for (size_t i = 0; i < count; i++) {
        NewGameReported(engine);
        SetPositionReported(engine, positions[i].fen);
        SearchLimits limits;  // the searches run to their depth, without a time limit
        limits.depthLimit = positions[i].depth;
        if (forPerson) {
            // The FEN on a line of its own: beside the words it would not fit in 80 columns.
            WriteTextLine("Position " + std::to_string(i + 1) + " of " + std::to_string(count) +
                          ", to depth " + std::to_string(positions[i].depth) + ":");
            WriteTextLine(positions[i].fen);
            ConsoleSearchOutput output(engine.GetPosition(), false);
            SearchWithInput(engine, limits, output);
            WriteTextLine("");
        } else {
            UciOutput output(engine.settings, false);  // the depths after the minimum time only
            SearchWithInput(engine, limits, output);
        }
        const Worker& worker = engine.MainWorker();
        times[i] = worker.ElapsedMs();
        total += times[i];
        nodes += engine.SearchNodes();
        moves[i] = worker.BestMove();
    }
    if (!forPerson) WriteTextLine("");
    Table results("BENCHMARK RESULTS", {true, true, false, false, true});
    results.AddHeaderRow({"#", "time", "move", "expected", "result"});
    int correct = 0;
    for (size_t i = 0; i < count; i++) {
        bool ok = MoveToText(moves[i]) == positions[i].expected;
        correct += ok;
        results.AddRow({std::to_string(i + 1), FormatElapsed(times[i]), MoveToText(moves[i]),
                        positions[i].expected, ok ? "CORRECT" : "*WRONG*"});
    }
    results.AddRow(
        {"", FormatElapsed(total), "", "", std::to_string(correct) + "/" + std::to_string(count)});
    results.Print();
    // The total, always the last line: plain numbers for the testing frameworks that read it.
    const int64_t nps = total == 0 ? 0 : nodes * 1000 / int64_t(total);
    if (forPerson)
        WriteTextLine(FormatThousands(nodes, 0) + " nodes " + FormatThousands(nps, 0) + " nps");
    else
        WriteRawLine(std::to_string(nodes) + " nodes " + std::to_string(nps) + " nps");
}
