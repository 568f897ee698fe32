#pragma once
// The online tablebase step at the root of a search.

#include <string>

// Answer of the online tablebase about one position.
struct TablebaseAnswer {
    std::string scoreText;  // "" (no answer), "cp 0" (draw), "mate N" (win) or "mate -N" (loss)
    std::string moveText;   // win or loss: the move to play; draw: "@" + each drawing move + "@"
};

// Asks the online tablebase at SyzygyUrl about fen; a failed request gives no answer.
TablebaseAnswer ProbeOnlineTablebase(const std::string& fen);

// Asks the online tablebase about the root when its conditions hold. Answers a won or lost
// root itself (info and bestmove written: returns true); a drawn root keeps only the drawing
// root moves and sets short budgets (returns false, the search goes on).
bool ProbeTablebaseAtRoot();
