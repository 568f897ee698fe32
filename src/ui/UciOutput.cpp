// UCI info and bestmove lines.

#include "ui/UciOutput.h"

#include <algorithm>

#include "search/WinRateModel.h"
#include "ui/Console.h"
#include "util/Text.h"

namespace {

// " wdl W D L" for the score of an info line.
std::string WdlText(const SearchInfo& info) {
    const WinDrawLoss wdl = InfoWinDrawLoss(info);
    return " wdl " + std::to_string(wdl.win) + " " + std::to_string(wdl.draw) + " " +
           std::to_string(wdl.loss);
}

}  // namespace

WinDrawLoss InfoWinDrawLoss(const SearchInfo& info) {
    if (info.mate) return MateWinDrawLoss(info.value);
    if (info.scoreOnly || info.tableScore)
        return info.value >= TableScoreCp    ? WinDrawLoss{1000, 0, 0}
               : info.value <= -TableScoreCp ? WinDrawLoss{0, 0, 1000}
                                             : WinDrawLoss{};
    return ScoreWinDrawLoss(info.value, info.material, info.scale);
}

int ShownCentipawns(const SearchInfo& info) {
    return info.material < 0 || info.tableScore
               ? info.value
               : NormalisedCp(info.value, info.material, info.scale);
}

std::string FormatInfo(const SearchInfo& info, bool showWdl) {
    std::string score = info.mate ? "mate " + std::to_string(info.value)
                                  : "cp " + std::to_string(ShownCentipawns(info));
    const std::string wdl = showWdl ? WdlText(info) : "";
    if (info.scoreOnly) return "info depth " + std::to_string(info.depth) + " score " + score + wdl;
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
    if (info.hashfull >= 0) text += " hashfull " + std::to_string(info.hashfull);
    text += " tbhits " + std::to_string(info.tbHits);
    text += " pv";
    for (Move m : info.pv) text += " " + MoveToText(m);
    return text;
}

void UciOutput::OnInfo(const SearchInfo& info) { WriteRawLine(FormatInfo(info, showsWdl)); }

void UciOutput::OnCurrentMove(int depth, Move move, int number) {
    WriteRawLine("info depth " + std::to_string(depth) + " currmove " + MoveToText(move) +
                 " currmovenumber " + std::to_string(number));
}

void UciOutput::OnBestMove(Move move, Move ponder) {
    if (move == 0) return WriteRawLine("bestmove (none)");
    WriteRawLine("bestmove " + MoveToText(move) + (ponder ? " ponder " + MoveToText(ponder) : ""));
}

void UciOutput::OnMessage(const std::string& text) { WriteInfoString(text); }
