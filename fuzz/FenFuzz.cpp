// Fuzz target: FEN text into a position, and the position set up in the engine.
// A FEN that is refused leaves the position as it was; one that is taken gives a consistent
// position whose FEN reads back to the same position, whose legal moves make and unmake cleanly,
// and which the engine evaluates and searches (a few hundred nodes) without fault.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "moves/MoveGen.h"
#include "moves/Notation.h"

namespace {

constexpr const char* KiwipeteFen =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

Engine& FuzzEngine() {
    static Engine* engine = [] {
        auto* e = new Engine;
        e->settings.hashSizeMb = 1;
        e->settings.onlineSyzygy = false;
        e->settings.syzygyUrl.clear();
        e->NewGame();
        return e;
    }();
    return *engine;
}

void CheckMoves(Position& pos) {
    MoveList list;
    const int n = GenerateLegal(pos, 0, list);
    const CheckInfo ci = pos.CheckFacts();
    const Position before = pos;
    for (int i = 0; i < n; i++) {
        const Move m = list[i].move;
        UndoInfo undo;
        const bool givesCheck = pos.GivesCheck(m, ci);
        const uint64_t keyAfter = pos.KeyAfter(m);
        pos.MakeMove(m, undo, givesCheck);
        FUZZ_CHECK(pos.IsConsistent());
        FUZZ_CHECK((pos.checkers != 0) == givesCheck);
        FUZZ_CHECK(pos.key == keyAfter);
        pos.UnmakeMove(m, undo);
        FUZZ_CHECK(SamePosition(pos, before));
    }
    FUZZ_CHECK(SanForMoves(pos, list, n).size() == size_t(n));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitializeForFuzzing();
    FuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = InputText(data, size);

    // Into a position that holds another one: a refused FEN must leave it as it was.
    static const Position kiwipete = [] {
        Position p;
        p.SetFen(KiwipeteFen);
        return p;
    }();
    Position pos = kiwipete;
    const std::string error = pos.SetFen(text);
    if (!error.empty()) {
        FUZZ_CHECK(SamePosition(pos, kiwipete));
    } else {
        FUZZ_CHECK(pos.IsConsistent());
        const std::string fen = pos.Fen();
        Position again;
        FUZZ_CHECK(again.SetFen(fen).empty());
        FUZZ_CHECK(again.Fen() == fen);
        FUZZ_CHECK(SamePosition(again, pos));
        CheckMoves(pos);
    }

    // The engine's set-up: a refused FEN gives the start position and the reason.
    Engine& engine = FuzzEngine();
    std::string reason;
    const bool taken = engine.SetPosition(text, &reason);
    FUZZ_CHECK(engine.GetPosition().IsConsistent());
    FUZZ_CHECK(engine.Record().empty());
    if (taken) {
        FUZZ_CHECK(error.empty() && reason.empty());
        FUZZ_CHECK(SamePosition(engine.GetPosition(), pos));
    } else if (!reason.empty()) {
        FUZZ_CHECK(reason == error);
        FUZZ_CHECK(engine.GetPosition().Fen() == StartFen);
    }
    if (!taken) return 0;
    engine.StaticEval();
    SearchLimits limits = FixedTimeLimits(1000000);
    limits.nodeLimit = 300;
    QuietListener listener;
    engine.Search(limits, listener);
    MoveList list;
    const int n = GenerateLegal(engine.GetPosition(), 0, list);
    bool legal = listener.bestMove == 0 && n == 0;
    for (int i = 0; i < n && !legal; i++) legal = list[i].move == listener.bestMove;
    FUZZ_CHECK(legal);
    FUZZ_CHECK(engine.GetPosition().IsConsistent());
    return 0;
}
