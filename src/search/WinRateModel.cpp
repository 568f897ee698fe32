// The win/draw/loss model: logistic chances of a win and a loss whose midpoint and spread follow
// the material on the board.

#include "search/WinRateModel.h"

#include <algorithm>
#include <cmath>

namespace {

// The material range the model was fitted on, and its unit (material t = m / 58 in the cubics).
constexpr int MinModelMaterial = 10;
constexpr int MaxModelMaterial = 78;
constexpr double MaterialUnit = 58.0;

// The fitted coefficients (scripts/fit-wdl rewrites these blocks): the score of a 50% chance of
// winning, a(t) = c0 + c1 t + c2 t^2 + c3 t^3, and the logistic spread b(t) alike; one model for
// the net's scores and one for the hand-written evaluation's.
// clang-format off
// fit-wdl begin network
constexpr double NetMidpoint[4] = {1090.8720, -2975.7766, 2910.5943, -959.2692};
constexpr double NetSpread[4] = {405.8946, -921.1460, 951.6805, -347.7015};
// fit-wdl end
// fit-wdl begin hand-written
constexpr double HandMidpoint[4] = {656.4775, -1451.1626, 1237.6317, -369.4784};
constexpr double HandSpread[4] = {87.0767, 395.3756, -616.5524, 251.5485};
// fit-wdl end
// clang-format on

double Cubic(const double (&c)[4], double t) { return ((c[3] * t + c[2]) * t + c[1]) * t + c[0]; }

// The midpoint and spread at this material.
void ModelAt(int material, ScoreScale scale, double& midpoint, double& spread) {
    const double t = std::clamp(material, MinModelMaterial, MaxModelMaterial) / MaterialUnit;
    const bool net = scale == ScoreScale::Network;
    midpoint = Cubic(net ? NetMidpoint : HandMidpoint, t);
    spread = std::max(Cubic(net ? NetSpread : HandSpread, t), 1.0);
}

}  // namespace

int MaterialCount(const Position& pos) {
    int total = 0;
    for (Square s = 0; s < 64; s++) {
        static constexpr int Value[7] = {0, 1, 3, 3, 5, 9, 0};
        const int piece = pos.board[s];
        total += Value[piece < 0 ? -piece : piece];
    }
    return total;
}

WinDrawLoss ScoreWinDrawLoss(int cp, int material, ScoreScale scale) {
    if (cp >= TableScoreCp) return {1000, 0, 0};
    if (cp <= -TableScoreCp) return {0, 0, 1000};
    double midpoint, spread;
    ModelAt(material, scale, midpoint, spread);
    const int win = int(std::lround(1000 / (1 + std::exp((midpoint - cp) / spread))));
    const int loss = int(std::lround(1000 / (1 + std::exp((midpoint + cp) / spread))));
    // Rounded apart the two can pass 1000 together only where the draw is nil.
    const int draw = std::max(1000 - win - loss, 0);
    return {win, draw, 1000 - win - draw};
}

WinDrawLoss MateWinDrawLoss(int moves) {
    if (moves > 0) return {1000, 0, 0};
    return {0, 0, 1000};
}

int NormalisedCp(int cp, int material, ScoreScale scale) {
    if (cp >= TableScoreCp || cp <= -TableScoreCp) return cp;
    double midpoint, spread;
    ModelAt(material, scale, midpoint, spread);
    // Held well below the table scores, whatever the material.
    const double shown = std::clamp(100.0 * cp / std::max(midpoint, 1.0), -15000.0, 15000.0);
    return int(std::lround(shown));
}

double HandWrittenPerNetCp(int material) {
    // How fast the expected score (win + draw / 2) grows with the score at an even score.
    const auto evenSlope = [material](ScoreScale scale) {
        double midpoint, spread;
        ModelAt(material, scale, midpoint, spread);
        const double e = std::exp(-midpoint / spread);
        return e / ((1 + e) * (1 + e)) / spread;
    };
    return std::clamp(evenSlope(ScoreScale::Network) / evenSlope(ScoreScale::HandWritten), 0.5,
                      2.5);
}
