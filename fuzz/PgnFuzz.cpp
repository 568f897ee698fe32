// Fuzz target: the text of a PGN file, read into games.
// The games and the errors together number the games of the file once each, in order. Every move
// read is legal where it is played (a variation from the position before the move it replaces)
// and its SAN names it. Written in the export format and read again, the games come back with
// the same moves, variations and items and without errors, no line starting like an escape line,
// and writing them again gives the same text.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "moves/MoveGen.h"
#include "moves/Notation.h"
#include "moves/Pgn.h"

namespace {

// Checks a line's moves from pos (and its variations').
void CheckLine(const PgnLine& line, Position pos, int depth) {
    FUZZ_CHECK(depth < MaxPgnNesting);
    FUZZ_CHECK(line.firstPly == pos.gamePly);
    for (const PgnItem& item : line.before) FUZZ_CHECK(item.kind != PgnItemKind::Variation);
    for (const PgnMove& move : line.moves) {
        FUZZ_CHECK(FindMoveText(pos, move.san) == move.move);
        for (const PgnItem& item : move.after) {
            FUZZ_CHECK(item.kind != PgnItemKind::Nag || (item.nag >= 0 && item.nag <= 255));
            if (item.kind == PgnItemKind::Variation) {
                FUZZ_CHECK(item.variation.size() == 1);
                CheckLine(item.variation[0], pos, depth + 1);
            }
        }
        const Position before = pos;
        UndoInfo undo;
        pos.MakeMove(move.move, undo);
        FUZZ_CHECK(pos.IsConsistent());
        pos.UnmakeMove(move.move, undo);
        FUZZ_CHECK(SamePosition(pos, before));
        pos.MakeMove(move.move, undo);
    }
}

bool SameItems(const std::vector<PgnItem>& a, const std::vector<PgnItem>& b);

// The same moves, variations and items (comment texts may differ in white space).
bool SameLine(const PgnLine& a, const PgnLine& b) {
    if (a.firstPly != b.firstPly || a.moves.size() != b.moves.size() ||
        !SameItems(a.before, b.before))
        return false;
    for (size_t i = 0; i < a.moves.size(); i++)
        if (a.moves[i].move != b.moves[i].move || a.moves[i].san != b.moves[i].san ||
            !SameItems(a.moves[i].after, b.moves[i].after))
            return false;
    return true;
}

bool SameItems(const std::vector<PgnItem>& a, const std::vector<PgnItem>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i].kind != b[i].kind || a[i].nag != b[i].nag) return false;
        if (a[i].kind == PgnItemKind::Variation &&
            (a[i].variation.size() != 1 || b[i].variation.size() != 1 ||
             !SameLine(a[i].variation[0], b[i].variation[0])))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitializeForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PgnFile file = ReadPgn(InputText(data, size));
    if (!file.fileError.empty()) {
        FUZZ_CHECK(file.games.empty() && file.errors.empty());
        return 0;
    }

    // Each game number once, in order, read or skipped.
    size_t g = 0, e = 0;
    for (int number = 1; g < file.games.size() || e < file.errors.size(); number++) {
        const bool read = g < file.games.size() && file.games[g].number == number;
        const bool skipped = e < file.errors.size() && file.errors[e].game == number;
        FUZZ_CHECK(read != skipped);
        if (read) g++;
        if (skipped) {
            FUZZ_CHECK(!file.errors[e].reason.empty());
            e++;
        }
    }

    for (const PgnGame& game : file.games) {
        CheckLine(game.moves, game.start, 0);
        const std::string written = WritePgn(game);
        size_t lineStart = 0;
        for (size_t end; (end = written.find('\n', lineStart)) != std::string::npos;
             lineStart = end + 1) {
            // No line reads as an escape line.
            FUZZ_CHECK(end == lineStart || written[lineStart] != '%');
        }
        const PgnFile again = ReadPgn(written);
        FUZZ_CHECK(again.fileError.empty() && again.errors.empty() && again.games.size() == 1);
        const PgnGame& copy = again.games[0];
        FUZZ_CHECK(copy.result == game.result);
        FUZZ_CHECK(SamePosition(copy.start, game.start));
        FUZZ_CHECK(SameLine(copy.moves, game.moves));
        FUZZ_CHECK(WritePgn(copy) == written);
    }
    return 0;
}
