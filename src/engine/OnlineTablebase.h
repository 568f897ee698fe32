#pragma once
// The online tablebase step at the root of a search.

#include <string>

#include "engine/Settings.h"
#include "search/Worker.h"

// Answer of the online tablebase about one position.
struct TablebaseAnswer {
    std::string scoreText;  // "" (no answer), "cp 0" (draw), "mate N" (win) or "mate -N" (loss)
    std::string moveText;   // win or loss: the move to play; draw: "@" + each drawing move + "@"
    bool loss = false;      // the service called the position lost
};

// Reads the service's reply body (JSON, read as plain text field by field): the category of the
// position, then the move and distance of a win or loss, or the drawing moves of a draw. A body
// that says none of these gives no answer.
TablebaseAnswer ParseTablebaseReply(const std::string& body);

// Asks the service at serviceUrl about fen; a failed request gives no answer. The request takes
// at most a quarter of minTimeLeftSeconds, and at most 4 s.
TablebaseAnswer ProbeOnlineTablebase(const std::string& serviceUrl, const std::string& fen, int minTimeLeftSeconds);

// Asks the online tablebase about the worker's root when the settings allow it and the budget is
// long enough. Answers a won or lost root itself (the info line reported, bestMove set: returns
// true); a drawn root keeps only the drawing root moves and sets short budgets (returns false,
// the search goes on).
bool ProbeTablebaseAtRoot(Worker& worker, const Settings& settings, SearchListener& listener);

// The root step's use of an answer (no answer: nothing; a win or loss whose move is a legal root
// move: answered, true; a draw naming root moves: those kept, false).
bool ApplyTablebaseAnswer(Worker& worker, const TablebaseAnswer& answer, SearchListener& listener);
