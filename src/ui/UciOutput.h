#pragma once
// The search's reports as UCI lines on standard output.

#include <string>

#include "engine/Settings.h"
#include "search/Worker.h"
#include "ui/ShownScore.h"

// The UCI text of an info line whose scores have this context, with the win/draw/loss chances
// after the score when showWdl.
std::string FormatInfo(const SearchInfo& info, const ScoreContext& context, bool showWdl = false);

// Writes the search's reports as UCI lines: every completed depth, or (everyDepth false, as the
// benchmark prints) only those finished after the minimum time to show them; the win/draw/loss
// chances after the scores when the settings ask for them (UCI_ShowWDL), as they are when it is
// built.
class UciOutput : public SearchListener {
  public:
    explicit UciOutput(const Settings& settings, bool everyDepth = true)
        : showsWdl(settings.showWdl), showsEveryDepth(everyDepth) {}

    void OnScoring(const ScoreContext& scoring) override;
    void OnInfo(const SearchInfo& info) override;
    void OnCurrentMove(int depth, Move move, int number) override;
    void OnBestMove(Move move, Move ponder) override;
    void OnMessage(const std::string& text) override;
    bool ReportsEveryDepth() const override { return showsEveryDepth; }

  private:
    bool showsWdl;
    bool showsEveryDepth;
    ScoreContext context;  // of the search under way
};
