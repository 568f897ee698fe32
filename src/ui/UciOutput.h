#pragma once
// The search's reports as UCI lines on standard output, and the input poll during a search.

#include <string>

#include "engine/Engine.h"

// Sets the engine's position from FEN; a bad FEN is reported in one line (and the start position
// set). Returns whether the FEN was set.
bool SetPositionReported(Engine& engine, std::string_view fen);

// Starts a new game, writing the engine's message if it has one.
void NewGameReported(Engine& engine);

// The UCI text of an info line.
std::string FormatInfo(const SearchInfo& info);

// Writes the search's reports as UCI lines. While the search runs it answers isready, stops on
// stop (or, for a search without a limit of its own, at the end of the input) and leaves on quit.
class UciOutput : public SearchListener {
  public:
    // unlimited: the search has no limit of its own (go infinite or a bare go).
    explicit UciOutput(Engine& searchingEngine, bool unlimited = false)
        : engine(searchingEngine), unlimitedSearch(unlimited) {}

    void OnInfo(const SearchInfo& info) override;
    void OnCurrentMove(int depth, Move move, int number) override;
    void OnBestMove(Move move) override;
    void OnMessage(const std::string& text) override;
    void OnPoll() override;

  protected:
    Engine& engine;

  private:
    bool unlimitedSearch;
};
