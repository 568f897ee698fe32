// What the fuzz targets share.

#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/Startup.h"
#include "ui/Input.h"

// The banner's build time, fixed for the fuzz targets.
extern const long long BuildTimeStamp = 1798759800LL;
// A namespace-scope const is internal to its file by default; extern lets other files link to it.
extern const char* const BuildCommit = "commit test";

// The work sits in a static's initializer, so repeated calls do nothing more.
void InitializeForFuzzing() {
    static const bool done = [] {
        InitializeEngine();
        // The write end stays open: the input never ends and never holds a line.
        int fds[2];
        if (pipe(fds) == 0) SetInputDescriptor(fds[0]);
        return true;
    }();
    (void)done;
}

// Built from the length, so zero bytes stay in the text and do not end it.
std::string InputText(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

std::vector<std::string> InputLines(const std::string& text, size_t maxLines) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The test is <= so that empty text still gives one empty line, which lets a caller take
    // element 0 when maxLines is at least 1. "ab\n" gives "ab", then start is 3, the size, and an
    // empty last line follows.
    while (start <= text.size() && lines.size() < maxLines) {
        const size_t end = text.find('\n', start);
        lines.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Keys, material and piece-square sums are compared as well as the board, so an unmake that
// restores the pieces but not these values is caught.
bool SamePosition(const Position& a, const Position& b) {
    for (int s = 0; s < 64; s++)
        if (a.board[s] != b.board[s]) return false;
    for (int t = 0; t < 6; t++)
        if (a.pieces[t] != b.pieces[t]) return false;
    return a.sideToMove == b.sideToMove && a.byColour[0] == b.byColour[0] &&
           a.byColour[1] == b.byColour[1] && a.kingSquare[0] == b.kingSquare[0] &&
           a.kingSquare[1] == b.kingSquare[1] && a.occupied == b.occupied &&
           a.epSquare == b.epSquare && a.castling == b.castling && a.rule50 == b.rule50 &&
           a.gamePly == b.gamePly && a.checkers == b.checkers &&
           a.capturedPiece == b.capturedPiece && a.key == b.key && a.pawnKey == b.pawnKey &&
           a.materialKey == b.materialKey && a.nonPawnMaterial[0] == b.nonPawnMaterial[0] &&
           a.nonPawnMaterial[1] == b.nonPawnMaterial[1] && a.pstMg == b.pstMg &&
           a.pstEg == b.pstEg && a.pliesFromNull == b.pliesFromNull;
}

void FuzzFailure(const char* rule, const char* file, int line) {
    // stderr is used because some targets check while output capture is on.
    std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", file, line, rule);
    std::abort();
}
