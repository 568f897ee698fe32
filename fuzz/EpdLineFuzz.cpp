// Fuzz target: one line of an EPD file, as the suite readers take it.
// Test suite: the line splits at its first "bm" into the FEN text, the operations and the moves;
// the position is set up (the start position when refused) and the solutions read are at most ten
// legal moves of it. Evaluation suite: the whole line set up and shown. Perft suite: the FEN
// before the first ";" set up, the expected counts read (each above zero, none after the first
// bad field), and the position counted against them to depth 2 at most.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "moves/MoveGen.h"
#include "tools/EpdSuites.h"
#include "tools/Perft.h"
#include "ui/BoardView.h"
#include "ui/Console.h"
#include "ui/SearchSession.h"
#include "util/Text.h"

namespace {

constexpr int MaxCountedDepth = 2;

Engine& FuzzEngine() {
    static Engine* engine = [] {
        auto* e = new Engine;
        e->settings.hashSizeMb = 1;
        e->settings.onlineSyzygy = false;
        e->NewGame();
        return e;
    }();
    return *engine;
}

bool IsLegal(const Position& pos, Move m) {
    MoveList list;
    const int n = GenerateLegal(pos, 0, list);
    for (int i = 0; i < n; i++)
        if (list[i].move == m) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitializeForFuzzing();
    FuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line = InputLines(InputText(data, size), 1)[0];
    Engine& engine = FuzzEngine();
    StartOutputCapture();

    // Test suite.
    const TestSuiteLine parts = SplitSuiteLine(line);
    const size_t bm = line.find("bm");
    if (bm == std::string::npos) {
        FUZZ_CHECK(parts.fenText.empty() && parts.ops == line);
    } else {
        FUZZ_CHECK(parts.fenText == Trim(std::string_view(line).substr(0, bm)));
        FUZZ_CHECK(parts.ops == line.substr(bm));
    }
    FUZZ_CHECK(parts.ops.find(parts.moveText) != std::string::npos);
    NewGameReported(engine);
    SetPositionReported(engine, parts.fenText);
    FUZZ_CHECK(engine.GetPosition().IsConsistent());
    SolutionCheck check;
    check.Read(engine.GetPosition(), parts.moveText);
    FUZZ_CHECK(check.Moves().size() <= size_t(MaxSolutionMoves));
    for (Move m : check.Moves()) FUZZ_CHECK(IsLegal(engine.GetPosition(), m));

    // Evaluation suite.
    SetPositionReported(engine, line);
    FUZZ_CHECK(engine.GetPosition().IsConsistent());
    ShowBoard(engine);

    // Perft suite.
    int64_t expected[MaxPerftDepth] = {};
    const int depths = ReadExpectedCounts(line, MaxPerftDepth, expected);
    FUZZ_CHECK(depths >= 0 && depths <= MaxPerftDepth);
    for (int d = 0; d < MaxPerftDepth; d++)
        FUZZ_CHECK(d < depths ? expected[d] > 0 : expected[d] == 0);
    const std::string fen = PerftSuiteFen(line);
    SetPositionReported(engine, fen);
    Position pos = engine.GetPosition();
    FUZZ_CHECK(pos.IsConsistent());
    const int counted = std::min(std::max(depths, 1), MaxCountedDepth);
    PerftSuitePosition(pos, fen, expected, counted, nullptr);
    FUZZ_CHECK(SamePosition(pos, engine.GetPosition()));

    StopOutputCapture();
    return 0;
}
