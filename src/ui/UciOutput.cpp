// UCI info and bestmove lines.

#include "ui/UciOutput.h"

#include <algorithm>

#include "ui/Console.h"
#include "util/Text.h"

// Turns the search's callbacks into text lines, one line per call. OnScoring stores the score
// context and OnInfo passes it to FormatInfo, so a new context has to arrive before the first
// report it applies to. FormatInfo keeps no state of its own: it builds the line from its
// arguments, leaving out fields that have no value.
std::string FormatInfo(const SearchInfo& info, const ScoreContext& context, bool showWdl) {
    const ShownScore shown = ShowScore(info, context);
    const std::string score = (shown.mate ? "mate " : "cp ") + std::to_string(shown.value);
    const std::string wdl = showWdl ? " wdl " + std::to_string(shown.wdl.win) + " " +
                                          std::to_string(shown.wdl.draw) + " " +
                                          std::to_string(shown.wdl.loss)
                                    : "";
    // A depth 0 report ends after the score and chances, with no counters and no pv.
    if (info.depth == 0) return "info depth 0 score " + score + wdl;
    // The chances are joined on here so that they follow the bound: "score cp 35 lowerbound wdl
    // ...".
    const std::string bound = (info.bound == InfoLower   ? " lowerbound"
                               : info.bound == InfoUpper ? " upperbound"
                                                         : "") +
                              wdl;
    // Nodes per second over the time shown (a search shorter than a millisecond counts as one).
    const int64_t nps = info.nodes * 1000 / std::max<int64_t>(int64_t(info.timeMs), 1);
    std::string text =
        "info depth " + std::to_string(info.depth) + " seldepth " + std::to_string(info.selDepth);
    if (info.multiPV > 0) text += " multipv " + std::to_string(info.multiPV);
    text += " score " + score + bound + " time " + std::to_string(info.timeMs) + " nodes " +
            std::to_string(info.nodes) + " nps " + std::to_string(nps);
    // A negative hashfull means no value; 0 is still printed.
    if (info.hashfull >= 0) text += " hashfull " + std::to_string(info.hashfull);
    text += " tbhits " + std::to_string(info.tbHits);
    text += " pv";
    for (Move m : info.pv) text += " " + MoveToText(m);
    return text;
}

void UciOutput::OnScoring(const ScoreContext& scoring) { context = scoring; }

void UciOutput::OnInfo(const SearchInfo& info) {
    WriteRawLine(FormatInfo(info, context, showsWdl));
}

void UciOutput::OnCurrentMove(int depth, Move move, int number) {
    WriteRawLine("info depth " + std::to_string(depth) + " currmove " + MoveToText(move) +
                 " currmovenumber " + std::to_string(number));
}

void UciOutput::OnBestMove(Move move, Move ponder) {
    // Move 0 means there is no move to play; a ponder move of 0 is simply left off.
    if (move == 0) return WriteRawLine("bestmove (none)");
    WriteRawLine("bestmove " + MoveToText(move) + (ponder ? " ponder " + MoveToText(ponder) : ""));
}

void UciOutput::OnMessage(const std::string& text) { WriteInfoString(text); }
