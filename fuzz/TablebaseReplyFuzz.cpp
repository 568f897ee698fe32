// Fuzz target: the online tablebase's reply body, read and then used at the root of a search.
// The answer read must have one of its forms (none; a draw with its moves; a win or a loss with
// its move and a distance to mate). Used at the root of a small endgame: a win or loss
// answered without a search plays a legal root move, a draw keeps only root moves (at least one)
// in their order and the search over them plays one of them, and no answer leaves the root moves
// alone.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "engine/RootTablebase.h"

namespace {

// A king, rook and pawn against a king: the moves in the seed replies are legal here.
constexpr const char* RootFen = "8/8/4k3/8/8/8/3PK3/R7 w - - 0 1";

class CountingListener : public QuietListener {
  public:
    void OnInfo(const SearchInfo& info) override { infos.push_back(info); }
    std::vector<SearchInfo> infos;
};

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitializeForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TranspositionTable* table = [] {
        auto* t = new TranspositionTable;
        t->Resize(1);
        return t;
    }();
    static SearchSignals signals;
    static Worker* worker = new Worker(*table, signals);
    static const Position root = [] {
        Position p;
        p.SetFen(RootFen);
        return p;
    }();

    using Kind = TablebaseAnswer::Kind;
    const TablebaseAnswer answer = ParseTablebaseReply(InputText(data, size));
    const bool draw = answer.kind == Kind::Draw;
    if (answer.kind != Kind::Win && answer.kind != Kind::Loss) FUZZ_CHECK(answer.move.empty());
    if (!draw) FUZZ_CHECK(answer.drawingMoves.empty());
    if (draw) FUZZ_CHECK(!answer.lost);
    if (answer.kind == Kind::Loss) FUZZ_CHECK(answer.lost);
    if (answer.kind == Kind::Win) FUZZ_CHECK(!answer.lost);

    signals.stop = false;
    SearchLimits limits = FixedTimeLimits(60000);
    limits.nodeLimit = 200;
    worker->Prepare(root, {}, limits, SearchOptions{});
    const RootMoves before = worker->RootMoveList();
    auto isRootMove = [&](Move m) {
        return std::any_of(before.begin(), before.end(),
                           [m](const RootMove& r) { return r.move == m; });
    };

    CountingListener listener;
    const bool answered = worker->FollowTables(VerdictOfAnswer(answer, before), listener);
    if (answered) {
        FUZZ_CHECK(answer.kind == Kind::Win || answer.kind == Kind::Loss);
        FUZZ_CHECK(isRootMove(worker->BestMove()));
        FUZZ_CHECK(listener.infos.size() == 1 && listener.infos[0].pv.size() == 1 &&
                   listener.infos[0].pv[0] == worker->BestMove());
        return 0;
    }
    FUZZ_CHECK(listener.infos.empty());
    const RootMoves& kept = worker->RootMoveList();
    FUZZ_CHECK(kept.Count() >= 1);
    if (kept.Count() < before.Count()) {
        FUZZ_CHECK(draw);
        // The kept moves, in their order.
        int at = 0;
        for (const RootMove& r : kept) {
            while (at < before.Count() && before[at].move != r.move) at++;
            FUZZ_CHECK(at < before.Count());
            at++;
        }
    }
    std::vector<Move> allowed;
    for (const RootMove& r : kept) allowed.push_back(r.move);
    worker->Search(listener);
    FUZZ_CHECK(std::find(allowed.begin(), allowed.end(), worker->BestMove()) != allowed.end());
    FUZZ_CHECK(worker->RootPosition().IsConsistent());
    return 0;
}
