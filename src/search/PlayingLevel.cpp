// Playing levels: node budgets, noise and the choice of the move played.

#include "search/PlayingLevel.h"

#include <algorithm>
#include <cmath>

#include "search/TranspositionTable.h"

namespace {

// Nodes per move at the lowest level, and the Elo that doubles them.
constexpr double LowestLevelNodes = 800;
constexpr double EloPerDoubling = 110;

// Noise (internal units) at the lowest level; it falls in a straight line to 0 at NoNoiseElo,
// from where a level plays its best line and differs from the full strength by its nodes alone.
constexpr double LowestLevelNoise = 250;
constexpr int NoNoiseElo = 2200;

}  // namespace

int64_t LevelNodes(int elo) {
    elo = std::clamp(elo, MinLevelElo, MaxLevelElo);
    return int64_t(LowestLevelNodes * std::exp2((elo - MinLevelElo) / EloPerDoubling));
}

int LevelNoise(int elo) {
    elo = std::clamp(elo, MinLevelElo, NoNoiseElo);
    return int(std::lround(LowestLevelNoise * (NoNoiseElo - elo) / (NoNoiseElo - MinLevelElo)));
}

int ChooseLevelLine(const std::vector<int>& scores, int elo, Random& random) {
    const int noise = LevelNoise(elo);
    if (scores.size() < 2 || noise == 0 || std::abs(scores[0]) >= TbWinThreshold) return 0;
    int chosen = 0;
    double bestSum = -1e9;
    for (size_t i = 0; i < scores.size(); i++) {
        // Lines ranked by score: once one is out of reach, so are the rest.
        if (scores[0] - scores[i] > noise || std::abs(scores[i]) >= TbWinThreshold) break;
        const double share = random.Fraction();
        const double sum = scores[i] + noise * share;
        if (sum > bestSum) {
            bestSum = sum;
            chosen = int(i);
        }
    }
    return chosen;
}
