#pragma once
// Playing levels: the node budget and the choice among the best root moves that make the engine
// play at a given Elo when its strength is limited.

#include <cstdint>
#include <vector>

#include "util/Random.h"

// The range of the playing levels (UCI_Elo).
constexpr int MinLevelElo = 1320;
constexpr int MaxLevelElo = 3000;

// Root moves a limited search ranks with scores of their own (as MultiPV would), to choose from.
constexpr int LevelLines = 4;

// Nodes a search at this level may spend on one move (halved for every 110 Elo below the top).
int64_t LevelNodes(int elo);

// The largest loss (internal units) a move chosen at this level may have against the best one,
// which is also the size of the noise added to the scores; 0 at the upper levels.
int LevelNoise(int elo);

// The line the level plays among lines ranked best first with these scores (internal units):
// each line within LevelNoise of the best gets a random share of it added, and the highest sum
// wins. A mate or table win for either side, a single line and the top level keep the best.
int ChooseLevelLine(const std::vector<int>& scores, int elo, Random& random);
