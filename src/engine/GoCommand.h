#pragma once
// The words of a "go" command turned into search limits.

#include <string>

#include "board/Position.h"
#include "engine/Settings.h"
#include "search/TimeManager.h"

// Reads the words after "go" (wtime btime winc binc movestogo movetime depth nodes mate infinite
// ponder searchmoves, in any order) for a search of pos. Every limit given applies and the first
// one reached ends the search; without any ("go" alone) the search is infinite, and "nodes 0"
// sets no node limit. Numbers out of range are brought into it; words that are no number or move
// are passed over, and added to passedOver (space-separated) when it is given.
SearchLimits ParseGoCommand(const std::string& words, const Position& pos, const Settings& settings,
                            std::string* passedOver = nullptr);
