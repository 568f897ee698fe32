#pragma once
// The benchmark.

#include "engine/Engine.h"

// Searches four positions to fixed depths, each from a new game, and prints the times, the moves
// against the expected ones, and a last line "<nodes> nodes <nps> nps".
void RunBenchmark(Engine& engine);
