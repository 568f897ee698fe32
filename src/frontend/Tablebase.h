#pragma once
// The online tablebase step at the root of a search.

// Asks the online tablebase about the root when its conditions hold. Answers a won or lost
// root itself (info and bestmove written: returns true); a drawn root keeps only the drawing
// root moves and sets short budgets (returns false, the search goes on).
bool ProbeTablebaseAtRoot();
