// The conversion of a search's scores into what is shown: mates, centipawns and chances.

#include "ui/ShownScore.h"

#include <cmath>
#include <cstdlib>

namespace {

// Centipawns shown for a position the tablebases call won.
constexpr int TbWinCp = 20000;

// Shown centipawns follow the scaled score one for one up to the knee, then one for every
// KneeSlope: the largest evaluations (known wins with little material left, up to 74327 when
// scaled) show below 13000, far below the table wins from 19872 up.
constexpr int KneeCp = 4000;
constexpr int KneeSlope = 8;

// An internal score as centipawns, scaled by the root's non-pawn material.
int ScaledCentipawns(int score, int nonPawnMaterial) {
    // Table wins and losses: 20000 centipawns less one per ply to the table position.
    if (score >= TbWinThreshold) return TbWinCp - (TbWinScore - score);
    if (score <= -TbWinThreshold) return -TbWinCp + (TbWinScore + score);
    const double f = nonPawnMaterial / 3820.0 + 0.5;
    double x = score / f;
    x = score > 0 ? x * 1.15 : x / 1.25;
    if (std::abs(x) > KneeCp) x = std::copysign(KneeCp + (std::abs(x) - KneeCp) / KneeSlope, x);
    return int(std::nearbyint(x));
}

// The certain chances of a table verdict or a finished game of this many centipawns.
WinDrawLoss CertainChances(int cp) {
    return cp >= TableScoreCp    ? WinDrawLoss{1000, 0, 0}
           : cp <= -TableScoreCp ? WinDrawLoss{0, 0, 1000}
                                 : WinDrawLoss{};
}

ShownScore Mate(int moves) { return ShownScore{true, moves, MateWinDrawLoss(moves)}; }

}  // namespace

ShownScore ShowScore(const SearchInfo& info, const ScoreContext& context) {
    const int score = info.score;
    using Tables = RootTableVerdict::Kind;
    if (info.depth == 0) {
        // No legal move: mated now, or a draw.
        if (score < -MateThreshold) return Mate(0);
        return ShownScore{false, 0, CertainChances(0)};
    }
    // The online tablebase's answer: its distance to mate.
    if (context.tables == Tables::Answered) return Mate(context.mateMoves);
    if (score > MateThreshold) return Mate((MateScore - score) / 2);
    if (score < -MateThreshold) return Mate(-((score + MateScore) / 2));
    // The local tables' verdict stands for scores that are neither mates nor table results, the
    // online tablebase's draw for every score that is no mate.
    const bool localVerdict = context.tables == Tables::Ranked && std::abs(score) < TbWinThreshold;
    const bool onlineDraw = context.tables == Tables::Drawn;
    const int cp = onlineDraw ? 0
                              : ScaledCentipawns(localVerdict ? context.tableScore : score,
                                                 context.nonPawnMaterial);
    if (onlineDraw || localVerdict || std::abs(score) >= TbWinThreshold)
        return ShownScore{false, cp, CertainChances(cp)};
    // A root of unknown material: the centipawns as they are.
    if (context.material < 0)
        return ShownScore{false, cp, ScoreWinDrawLoss(cp, context.material, context.scale)};
    return ShownScore{false, NormalisedCp(cp, context.material, context.scale),
                      ScoreWinDrawLoss(cp, context.material, context.scale)};
}
