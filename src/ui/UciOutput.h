#pragma once
// The search's reports as UCI lines on standard output, and the input poll during a search.

#include <string>

#include "engine/Engine.h"

// Sets the engine's position from FEN; a FEN that is no position is reported in one line (an info
// string unless a person types at the console) and the position kept. Returns whether the FEN was
// set.
bool SetPositionReported(Engine& engine, std::string_view fen);

// Starts a new game, writing the engine's message if it has one.
void NewGameReported(Engine& engine);

// The centipawns an info line shows for a score that is no mate: the search's, normalised by the
// win/draw/loss model at the root's material (tablebase verdicts and wins as they are).
int ShownCentipawns(const SearchInfo& info);

// The chances of the side to move by the score of an info line: certain for a mate, a position
// without moves and a tablebase verdict, else by the win/draw/loss model of the evaluation behind
// it at the root's material.
WinDrawLoss InfoWinDrawLoss(const SearchInfo& info);

// The UCI text of an info line, with the win/draw/loss chances after the score when showWdl.
std::string FormatInfo(const SearchInfo& info, bool showWdl = false);

// Writes the search's reports as UCI lines: every completed depth, or (everyDepth false, as the
// benchmark prints) only those finished after the minimum time to show them.
class UciOutput : public SearchListener {
  public:
    explicit UciOutput(Engine& searchingEngine, bool everyDepth = true)
        : engine(searchingEngine), showsEveryDepth(everyDepth) {}

    void OnInfo(const SearchInfo& info) override;
    void OnCurrentMove(int depth, Move move, int number) override;
    void OnBestMove(Move move, Move ponder) override;
    void OnMessage(const std::string& text) override;
    bool ReportsEveryDepth() const override { return showsEveryDepth; }

  protected:
    Engine& engine;

  private:
    bool showsEveryDepth;
};

// Runs a search of the engine while the input keeps coming: stop, isready and ponderhit act at
// once, quit stops the search (and stays queued to end the program), and the end of the input
// stops a search that would otherwise wait for a stop (infinite or pondering). Every other line
// waits in the queue until the search has given its best move.
void SearchWithInput(Engine& engine, const SearchLimits& limits, SearchListener& listener);
