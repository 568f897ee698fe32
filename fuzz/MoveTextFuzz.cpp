// Fuzz target: move text (SAN or coordinates) against a position.
// The input is "<FEN>\n<move text>" (a FEN that is refused, or no line feed at all, gives the
// start position and the whole input as the move text). A move found must be a legal move whose
// SAN or coordinates equal the text (in exact case when some move matches exactly), and it must
// make and unmake cleanly. The SAN and coordinate texts of the legal moves must each name one
// move only, and each must find its own move.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "moves/MoveGen.h"
#include "moves/Notation.h"
#include "util/Text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitializeForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = InputText(data, size);
    Position pos;
    pos.SetFen(StartFen);
    std::string text = input;
    const size_t split = input.find('\n');
    if (split != std::string::npos) {
        Position set;
        if (set.SetFen(input.substr(0, split)).empty()) {
            pos = set;
            text = input.substr(split + 1);
        }
    }

    MoveList list;
    const int n = GenerateLegal(pos, 0, list);
    const std::vector<std::string> san = SanForMoves(pos, list, n);
    std::vector<std::string> coordinates;
    for (int i = 0; i < n; i++) coordinates.push_back(MoveToText(list[i].move));
    bool exact = false;
    for (int i = 0; i < n; i++)
        exact = exact || san[size_t(i)] == text || coordinates[size_t(i)] == text;

    const Move found = FindMoveText(pos, text);
    if (found != 0) {
        int k = 0;
        while (k < n && list[k].move != found) k++;
        FUZZ_CHECK(k < n);
        const std::string& s = san[size_t(k)];
        const std::string& c = coordinates[size_t(k)];
        if (exact)
            FUZZ_CHECK(s == text || c == text);
        else
            FUZZ_CHECK(ToLower(s) == ToLower(text) || ToLower(c) == ToLower(text));
        const Position before = pos;
        UndoInfo undo;
        pos.MakeMove(found, undo);
        FUZZ_CHECK(pos.IsConsistent());
        pos.UnmakeMove(found, undo);
        FUZZ_CHECK(SamePosition(pos, before));
    } else {
        FUZZ_CHECK(!exact);
    }

    // Each text names one move, and finds it.
    for (int i = 0; i < n; i++) {
        for (int j = i + 1; j < n; j++) {
            FUZZ_CHECK(san[size_t(i)] != san[size_t(j)]);
            FUZZ_CHECK(coordinates[size_t(i)] != coordinates[size_t(j)]);
        }
        for (int j = 0; j < n; j++) FUZZ_CHECK(san[size_t(i)] != coordinates[size_t(j)]);
    }
    if (n > 0) {
        const int i =
            int(size % size_t(n));  // one move per input: the whole list would repeat the work
        FUZZ_CHECK(FindMoveText(pos, san[size_t(i)]) == list[i].move);
        FUZZ_CHECK(FindMoveText(pos, coordinates[size_t(i)]) == list[i].move);
    }
    return 0;
}
