#pragma once
// The words of a "go" command turned into search limits.

#include <string>

#include "board/Position.h"
#include "engine/Settings.h"
#include "search/TimeManager.h"

// Reads the words after "go" for a search of pos; false when no search is to run. unlimited is
// set for "go infinite" and a bare "go".
bool ParseGoCommand(std::string rest, const Position& pos, const Settings& settings, SearchLimits& limits,
                    bool& unlimited);
