// The search for a person at the console: iteration lines with the line in SAN, wrapped at words
// to the terminal's width, and the move in words at the end.

#include "ui/ConsoleSearchOutput.h"

#include <algorithm>
#include <cstdlib>

#include "moves/MoveGen.h"
#include "moves/Notation.h"
#include "ui/Console.h"
#include "ui/Format.h"
#include "ui/ShownScore.h"
#include "util/Platform.h"

namespace {

// Width of the lines: the terminal's, else 80.
size_t LineWidth() {
    // A terminal under 40 columns counts as 80, since lines indented by MovesColumn would have
    // next to no room left for moves.
    int rows = 0, columns = 0;
    if (!Platform::TerminalSize(rows, columns) || columns < 40) return 80;
    return size_t(columns) - 1;  // a full last column makes some terminals break the line twice
}

// The columns of an iteration line before the line of moves.
constexpr size_t MovesColumn = 37;

}  // namespace

// SAN depends on which other legal moves reach the same square, so the whole legal list is named
// and the wanted entry picked out. A move not in that list comes back as coordinates.
std::string MoveSan(const Position& pos, Move move) {
    Position p = pos;
    MoveList list;
    const int n = GenerateLegal(p, 0, list);
    const std::vector<std::string> san = SanForMoves(p, list, n);
    for (int i = 0; i < n; i++)
        if (list[i].move == move) return san[size_t(i)];
    return MoveToText(move);
}

// Plays the line on a copy, because each SAN has to be made in the position just before its move.
std::string LineSan(const Position& pos, const std::vector<Move>& moves) {
    Position p = pos;
    std::string text;
    // With Black to move, gamePly 7 gives 7 / 2 = 3, so the line starts "3..." and goes on with
    // "4."; plies 0 and 1 are raised to move 1.
    int moveNumber = std::max(1, p.gamePly / 2);
    for (size_t i = 0; i < moves.size(); i++) {
        const std::string san = MoveSan(p, moves[i]);
        if (p.sideToMove == White)
            text += (i ? " " : "") + std::to_string(moveNumber) + "." + san;
        else
            text += i ? " " + san : std::to_string(moveNumber) + "..." + san;
        // Has to come before MakeMove, which passes the turn to the other side.
        if (p.sideToMove == Black) moveNumber++;
        UndoInfo undo;
        p.MakeMove(moves[i], undo);
    }
    return text;
}

std::string WhiteScoreText(int value, bool mate, int sideToMove) {
    const int white = sideToMove == White ? value : -value;
    if (mate) return "#" + std::to_string(white);
    // The sign is written apart from the digits, since -35 / 100 is 0 and would lose it. A value
    // of 120 with Black to move becomes -120 and reads "-1.20"; 5 with White to move needs the
    // extra zero, "+0.05".
    const int magnitude = std::abs(white);
    const std::string cents = std::to_string(magnitude % 100);
    return std::string(white > 0   ? "+"
                       : white < 0 ? "-"
                                   : "") +
           std::to_string(magnitude / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
}

// Splits at single spaces, so a run of spaces yields empty words that each put one space back;
// this keeps the padded columns intact. A word longer than width is not broken but overruns its
// line.
std::vector<std::string> WrapWords(const std::string& text, size_t width, size_t indent) {
    std::vector<std::string> lines(1);
    bool lineStart = true;  // the next word starts the first line (its leading spaces are kept)
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        std::string& line = lines.back();
        if (lineStart)
            line += word;
        else if (!word.empty() && line.size() + 1 + word.size() > width)
            lines.push_back(std::string(indent, ' ') + word);
        else
            line += " " + word;
        lineStart = false;
        start = end + 1;
    }
    return lines;
}

void ConsoleSearchOutput::OnInfo(const SearchInfo& info) {
    if (info.depth == 0)
        return WriteTextLine(ShowScore(info, context).mate ? "Checkmate." : "Stalemate.");
    const bool best = info.multiPV <= 1;
    if (info.bound != InfoExact) {
        // Kept: a search stopped before the new best move's line was whole ends on this one.
        if (best && info.bound == InfoLower && !info.pv.empty()) lowerBound = info;
        return;
    }
    ShowLine(info, false);
    if (best) {
        shownMove = info.pv.empty() ? 0 : info.pv[0];
        lowerBound.reset();
    }
}

void ConsoleSearchOutput::ShowLine(const SearchInfo& info, bool marked) {
    if (!headerShown) {
        WriteTextLine(PadText("depth", -5) + "  " + PadText("score", -8) + "  " +
                      PadText("time", -9) + "  " + PadText("nodes", -6) +
                      "   line (scores from White's view)");
        headerShown = true;
    }
    const int side = rootPosition.sideToMove;
    // A lower bound for the side to move is one from below for White, from above for Black.
    const std::string bound = !marked ? "" : side == White ? ">=" : "<=";
    const std::string depth =
        std::to_string(info.depth) +
        (info.selDepth > info.depth ? "/" + std::to_string(info.selDepth) : "");
    const ShownScore shown = ShowScore(info, context);
    std::string text = PadText(depth, -5) + "  " +
                       PadText(bound + WhiteScoreText(shown.value, shown.mate, side), -8) + "  " +
                       PadText(FormatElapsed(info.timeMs), -9) + "  " +
                       PadText(FormatCount(uint64_t(info.nodes)), -6) + "   ";
    if (info.multiPV > 0) text += std::to_string(info.multiPV) + ") ";
    text += LineSan(rootPosition, info.pv);
    for (const std::string& line : WrapWords(text, LineWidth(), MovesColumn)) WriteTextLine(line);
}

void ConsoleSearchOutput::OnScoring(const ScoreContext& scoring) { context = scoring; }

void ConsoleSearchOutput::OnCurrentMove(int, Move, int) {}

void ConsoleSearchOutput::OnBestMove(Move move, Move) {
    if (move == 0) return WriteTextLine("No legal move.");
    if (move != shownMove && lowerBound && lowerBound->pv[0] == move) ShowLine(*lowerBound, true);
    const std::string san = MoveSan(rootPosition, move);
    WriteTextLine(plays ? "Norvex plays " + san : "Best move: " + san);
}

void ConsoleSearchOutput::OnMessage(const std::string& text) {
    // A sentence: a capital first letter and a full stop.
    std::string sentence = text;
    if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] -= 'a' - 'A';
    WriteTextLine(sentence + ".");
}
