#pragma once
// A search's score as a GUI or a person sees it: the one conversion from the search's internal
// units to mates, centipawns and win/draw/loss chances.

#include "search/Worker.h"

// A score as it is shown.
struct ShownScore {
    bool mate = false;  // value counts moves to mate (negative: being mated; 0: mated now)
    int value = 0;      // moves to mate, or centipawns
    WinDrawLoss wdl;    // the chances of the side to move, per mille
};

// The score of an info line, in the context of its search: a mate in moves; else centipawns,
// scaled by the root's non-pawn material, ever more compressed beyond 4000 (table wins and losses
// are 20000 less one per ply to the table position) and normalised by the win/draw/loss model
// (100: a 50% chance of winning); the chances by the same model. A root without legal moves, and
// the tablebases' verdict where it stands for the score, show as they are, their chances certain.
ShownScore ShowScore(const SearchInfo& info, const ScoreContext& context);
