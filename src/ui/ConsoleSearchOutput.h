#pragma once
// The search as a person at the console reads it: depth, score, time and the line in SAN, and the
// move at the end in words.

#include <optional>
#include <string>
#include <vector>

#include "search/Worker.h"

// SAN of a legal move of pos, for example "Nf3" or "exd8=Q+".
std::string MoveSan(const Position& pos, Move move);

// The moves from pos in SAN with move numbers, for example "1.e4 e5 2.Nf3" or "3...Nc6 4.Bb5".
std::string LineSan(const Position& pos, const std::vector<Move>& moves);

// A score in pawns from White's view, for example "+0.35", "-1.20", "0.00", or a mate "#3", "#-2".
std::string WhiteScoreText(int value, bool mate, int sideToMove);

// Text wrapped at spaces into lines of at most width characters, the lines after the first indented
// by indent spaces.
std::vector<std::string> WrapWords(const std::string& text, size_t width, size_t indent);

// Writes a search's reports for a person: one line per finished iteration (lines that only bound
// the score, and the move now searched, are left out) and "Norvex plays Nf3" (when the move is
// played) or "Best move: Nf3" at the end. A best move whose line was not shown (a search stopped
// after its fail high) gets its bound line first, the score marked ">=" or "<=" from White's view.
class ConsoleSearchOutput : public SearchListener {
  public:
    // root: the position searched.
    ConsoleSearchOutput(const Position& root, bool movePlayed)
        : rootPosition(root), plays(movePlayed) {}

    void OnScoring(const ScoreContext& scoring) override;
    void OnInfo(const SearchInfo& info) override;
    void OnCurrentMove(int depth, Move move, int number) override;
    void OnBestMove(Move move, Move ponder) override;
    void OnMessage(const std::string& text) override;

  private:
    // Writes the line of info (after the header, the first time); marked: its score is a bound.
    void ShowLine(const SearchInfo& info, bool marked);

    Position rootPosition;
    ScoreContext context;  // of the search under way
    bool plays;
    bool headerShown = false;
    Move shownMove = 0;                    // the first move of the last best line shown
    std::optional<SearchInfo> lowerBound;  // the best line's fail high since then, if any
};
