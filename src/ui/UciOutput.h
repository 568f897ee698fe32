#pragma once
// The search's reports as UCI lines on standard output.

#include <string>

#include "engine/Settings.h"
#include "search/Worker.h"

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
// benchmark prints) only those finished after the minimum time to show them; the win/draw/loss
// chances after the scores when the settings ask for them (UCI_ShowWDL), as they are when it is
// built.
class UciOutput : public SearchListener {
  public:
    explicit UciOutput(const Settings& settings, bool everyDepth = true)
        : showsWdl(settings.showWdl), showsEveryDepth(everyDepth) {}

    void OnInfo(const SearchInfo& info) override;
    void OnCurrentMove(int depth, Move move, int number) override;
    void OnBestMove(Move move, Move ponder) override;
    void OnMessage(const std::string& text) override;
    bool ReportsEveryDepth() const override { return showsEveryDepth; }

  private:
    bool showsWdl;
    bool showsEveryDepth;
};
