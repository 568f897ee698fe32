#pragma once
// The benchmark.

#include <span>

#include "engine/Engine.h"

// One benchmark search: the position, the depth it is searched to and the move expected.
struct BenchPosition {
    const char* fen;
    int depth;
    const char* expected;
};

// The four positions of the benchmark, whose node total is the bench number.
extern const BenchPosition BenchPositions[4];

// Searches the positions to their depths, each from a new game, and prints the times, the moves
// against the expected ones, and a last line "<nodes> nodes <nps> nps". Through a pipe the
// searches are UCI lines, as scripts read them; for a person at a terminal (forPerson) each is
// shown as the console shows a search, under the position's number, depth and FEN, and the
// total's numbers are grouped by thousands.
void RunBenchmark(Engine& engine, bool forPerson = false,
                  std::span<const BenchPosition> positions = BenchPositions);
