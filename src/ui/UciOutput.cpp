// UCI info and bestmove lines, and the input poll during a search.

#include "ui/UciOutput.h"

#include <cstdlib>

#include "ui/Console.h"
#include "util/Text.h"

bool SetPositionReported(Engine& engine, std::string_view fen) {
    std::string error;
    if (engine.SetPosition(fen, &error)) return true;
    if (!error.empty()) WriteRawLine("info setboard error " + error + " in FEN " + std::string(fen));
    return false;
}

void NewGameReported(Engine& engine) {
    const std::string message = engine.NewGame();
    if (!message.empty()) WriteRawLine(message);
}

std::string FormatInfo(const SearchInfo& info) {
    std::string score = (info.mate ? "mate " : "cp ") + std::to_string(info.value);
    if (info.scoreOnly) return "info depth " + std::to_string(info.depth) + " score " + score;
    const std::string bound = info.bound == InfoLower ? " lowerbound" : info.bound == InfoUpper ? " upperbound" : "";
    const int64_t nps = info.timeMs == 0 ? 9999999 : info.nodes * 1000 / int64_t(info.timeMs);
    std::string text = "info depth " + std::to_string(info.depth) + " seldepth " + std::to_string(info.selDepth) +
                       " score " + score + bound + " time " + std::to_string(info.timeMs) + " nodes " +
                       std::to_string(info.nodes) + " nps " + std::to_string(nps);
    if (info.hashfull >= 0) text += " hashfull " + std::to_string(info.hashfull);
    text += " pv";
    for (Move m : info.pv) text += " " + MoveToText(m);
    return text;
}

void UciOutput::OnInfo(const SearchInfo& info) { WriteRawLine(FormatInfo(info)); }

void UciOutput::OnCurrentMove(int depth, Move move, int number) {
    WriteRawLine("info depth " + std::to_string(depth) + " currmovenumber " + std::to_string(number) +
                 " info currmove " + MoveToText(move));
}

void UciOutput::OnBestMove(Move move) { WriteRawLine(move ? "bestmove " + MoveToText(move) : "bestmove (none)"); }

void UciOutput::OnMessage(const std::string& text) { WriteTextLine(text); }

void UciOutput::OnPoll() {
    int n = InputAvailable();
    if (n == 0) {
        // Input closed while an unlimited search runs: nobody can send stop any more.
        if (unlimitedSearch && InputEnded()) engine.Stop();
        return;
    }
    std::string line = ToLower(ReadInput(n));
    if (line == "stop") {
        engine.Stop();
    } else if (line == "quit" || line == "q") {
        std::exit(0);
    } else if (line == "isready") {
        WriteRawLine("readyok");
    }
}
