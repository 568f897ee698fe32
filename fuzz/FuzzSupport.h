#pragma once
// What the fuzz targets share: start-up, the input as text and its lines, a silent search
// listener, position comparison and the check that turns a broken rule into a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/Position.h"
#include "search/Worker.h"

// Builds the engine's tables once, and gives the input reader an idle pipe: a search polls the
// input, which must neither end nor hold a line while a target runs.
void InitializeForFuzzing();

// The fuzz input as text.
std::string InputText(const uint8_t* data, size_t size);

// The input's lines (split at line feeds), at most maxLines of them.
std::vector<std::string> InputLines(const std::string& text, size_t maxLines);

// Whether two positions agree in every field.
bool SamePosition(const Position& a, const Position& b);

// A search listener that only keeps the best move.
class QuietListener : public SearchListener {
  public:
    void OnInfo(const SearchInfo&) override {}
    void OnCurrentMove(int, Move, int) override {}
    void OnBestMove(Move move, Move) override { bestMove = move; }
    void OnMessage(const std::string&) override {}
    Move bestMove = 0;
};

// Reports a broken rule and aborts, so that libFuzzer keeps the input.
[[noreturn]] void FuzzFailure(const char* rule, const char* file, int line);

#define FUZZ_CHECK(rule)                                     \
    do {                                                     \
        if (!(rule)) FuzzFailure(#rule, __FILE__, __LINE__); \
    } while (false)
