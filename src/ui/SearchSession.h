#pragma once
// A session with the engine as the command loop and the tools run it: setting up games and
// positions with their faults reported, and searches that keep reading the input while they run.

#include <string_view>

#include "engine/Engine.h"

// Sets the engine's position from FEN; a FEN that is no position is reported in one line (an info
// string unless a person types at the console) and the position kept. Returns whether the FEN was
// set.
bool SetPositionReported(Engine& engine, std::string_view fen);

// Starts a new game, writing the engine's note if it has one.
void NewGameReported(Engine& engine);

// Runs a search of the engine while the input keeps coming: stop, isready and ponderhit act at
// once, quit stops the search (and stays queued to end the program), and the end of the input
// stops a search that would otherwise wait for a stop (infinite or pondering). Every other line
// waits in the queue until the search has given its best move.
void SearchWithInput(Engine& engine, const SearchLimits& limits, SearchListener& listener);
