#pragma once
// The search's tunable constants: fixed in a release build, UCI spin options in a tuning build
// (NORVEX_TUNE), where the tuner moves them.

#include <span>

// name, value, min, max. The values are the release build's; the ranges bound the tuner.
// clang-format off
#define NORVEX_SEARCH_PARAMS(X)                                                                   \
    X(RazorMargin,          267,   100,   500)  /* razoring below alpha, depth < 3 */             \
    X(RfpDepth,               8,     5,    13)  /* reverse futility below this depth */            \
    X(RfpMargin,             96,    40,   160)  /* reverse futility per ply */                     \
    X(FutilityBase,         112,    40,   300)  /* futility pruning of quiet moves */              \
    X(FutilityPerDepth,      75,    30,   150)                                                     \
    X(LmpBase,                6,     1,    12)  /* move-count pruning: (d * d + base) / 2, x 2 */  \
    X(LmrBase,              916,     0,  2000)  /* late-move reductions, in 1/1024 plies */        \
    X(LmrDivisor,          1077,   600,  1600)                                                     \
    X(LmrHistoryOffset,    4353,     0,  8000)  /* reduction by history: (score - offset) / div */ \
    X(LmrHistoryDiv,      16928,  6000, 30000)                                                     \
    X(DeeperMargin,          43,    10,   100)  /* re-search a ply deeper above best + margin */   \
    X(ShallowerMargin,       13,     0,    40)  /* a ply shallower below best + margin */          \
    X(NmpMarginBase,        107,   -50,   250)  /* null move when eval >= beta - d * m + base */   \
    X(NmpMarginPerDepth,     25,     0,    60)                                                     \
    X(NmpDepthMul,           84,    40,   120)  /* null-move reduction (mul * d + base) / 246 */   \
    X(NmpBase,              776,   300,  1200)                                                     \
    X(NmpEvalDiv,           198,    80,   400)  /* plus min((eval - beta) / div, 3) */             \
    X(NmpEvalDiv2,           87,    40,   200)  /* plus min((eval - beta) / div2, 2) */            \
    X(ProbCutMargin,        258,   100,   400)  /* ProbCut's beta above beta */                    \
    X(ProbCutImproving,      28,     0,   100)                                                     \
    X(SingularBase,         111,   -50,   200)  /* singular beta: tt score - d * m / 8 + base */   \
    X(SingularPerDepth,      19,     0,    48)                                                     \
    X(HistPruneDepth,         4,     2,     7)  /* history pruning below this reduced depth */     \
    X(HistPrunePerDepth,   3672,  1000,  6000)                                                     \
    X(SeeNoisyPerDepth,      94,    40,   200)  /* noisy moves losing more than d x this */        \
    X(QsFutilityMargin,     251,    80,   400)  /* quiescence futility above the stand pat */      \
    X(AspirationDelta,       22,    10,    64)  /* aspiration window's half width */               \
    X(HistoryBonusMul,      195,    50,   400)  /* history bonus mul x d - sub within 0..cap */    \
    X(HistoryBonusSub,       56,     0,   300)                                                     \
    X(HistoryBonusCap,     1805,   500,  3000)                                                     \
    X(CaptureHistoryDiv,      8,     2,    32)  /* captures by MVV-LVA + their history / div */    \
    X(CorrPawnWeight,        61,     0,   128)  /* correction tables' weights, in 1/64 */          \
    X(CorrMaterialWeight,    65,     0,   128)                                                     \
    X(CorrPiecesWeight,      30,     0,   128)                                                     \
    X(NetEvalScale,         100,    60,   200)  /* the search's view of the net's score, in % */   \
    /* Rules on trial (0 = off) */                                                                \
    X(CutNodeIir,             0,     0,     1)  /* cut node without hash move, depth >= 7: -1 */
// clang-format on

#ifdef NORVEX_TUNE
#define NORVEX_DECLARE_PARAM(name, value, min, max) inline int name = value;
#else
#define NORVEX_DECLARE_PARAM(name, value, min, max) constexpr int name = value;
#endif

namespace Param {
NORVEX_SEARCH_PARAMS(NORVEX_DECLARE_PARAM)
}

#undef NORVEX_DECLARE_PARAM

// One tunable constant of a tuning build: its name, where it lives and its range.
struct TunableParam {
    const char* name;
    int* value;
    int min, max;
};

// The tunable constants of this build (none in a release build).
std::span<const TunableParam> TunableParams();
