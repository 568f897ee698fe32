// Material table: imbalance, phase, scale factors and special-endgame codes per material.

#include <gtest/gtest.h>

#include "eval/EvalTestSupport.h"
#include "eval/Material.h"

namespace {

struct MaterialCase {
    const char* fen;
    int evalCode, scaleCode;
    int scaleWhite, scaleBlack;
    int phase;
    int mg, eg;
};

// clang-format off
const MaterialCase MaterialCases[] = {
    // fen                                                       eval scale  sW  sB phase   mg   eg
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1",                              0,  5,     0,  0,  0,    0,   0},  // kings only
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1",                             1,  0,    64,  0,  3,    0,   0},  // KRK
    {"r3k3/8/8/8/8/8/8/4K3 w - - 0 1",                             1,  0,     0, 64,  3,    0,   0},
    {"4k3/8/8/8/8/8/8/1NB1K3 w - - 0 1",                           3,  0,    64,  0,  2,    0,   0},  // KBNK, not code 1
    {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1",                          2,  0,    64,  0,  2,    0,   0},  // KNNK
    {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1",                           1,  0,    64,  0,  2,   58,  93},  // KBBK: pair + 10
    {"2b1kb2/8/8/8/8/8/8/4K3 w - - 0 1",                           1,  0,     0, 64,  2,  -58, -93},
    {"4kb2/8/8/8/8/8/8/R3K3 w - - 0 1",                            0,  0,     4,  0,  4,    0,   0},  // rook v bishop
    {"4kn2/8/8/8/8/8/8/R3K3 w - - 0 1",                            0,  0,     4,  0,  4,    0,   0},  // rook v knight
    {"4kr2/8/8/8/8/8/8/R3K3 w - - 0 1",                            0,  0,    12, 12,  6,    0,   0},  // equal rooks
    {"3rk3/8/8/8/8/8/8/3QK3 w - - 0 1",                            4,  0,    64, 12,  9,    0,   0},  // KQKR
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",                            9,  0,    64,  0,  0,    0,   0},  // KPK
    {"4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1",                          0,  5,    64, 64,  0,    0,   0},  // pawns only
    {"4k3/p7/8/8/8/8/8/R3K3 w - - 0 1",                           10,  0,    64, 64,  3,    0,   0},  // KRKP
    {"r3k3/8/8/8/8/8/P7/4K3 w - - 0 1",                           10,  0,    64, 64,  3,    0,   0},
    {"4k3/p7/8/8/8/8/8/3QK3 w - - 0 1",                           11,  0,    64, 64,  6,    0,   0},  // KQKP
    {"3qk3/8/8/8/8/8/P7/4K3 w - - 0 1",                           11,  0,    64, 64,  6,    0,   0},
    {"3rk3/p7/8/8/8/8/8/3QK3 w - - 0 1",                           0, 12,    64, 64,  9,    0,   0},  // KQ v KRP
    {"3qk3/8/8/8/8/8/P7/3RK3 w - - 0 1",                           0, 12,    64, 64,  9,    0,   0},
    {"4k3/p7/8/8/8/8/P7/2B1K3 w - - 0 1",                          0,  7,    64, 64,  1,    0,   0},  // KBP v KP
    {"2b1k3/p7/8/8/8/8/P7/4K3 w - - 0 1",                          0,  8,    64, 64,  1,    0,   0},
    {"2b1k3/p7/8/8/8/8/P7/2B1K3 w - - 0 1",                        0,  8,    64, 64,  2,    0,   0},  // rule 13 wins
    {"4kb2/8/8/8/8/8/P7/R3K3 w - - 0 1",                           0, 13,    64,  0,  4,    0,   0},  // KRP v KB
    {"r3k3/p7/8/8/8/8/8/4KB2 w - - 0 1",                           0, 14,     0, 64,  4,    0,   0},
    {"r3k3/p7/8/8/8/8/PP6/R3K3 w - - 0 1",                         0, 15,    64, 64,  6,    0,   0},  // KRPP v KRP
    {"r3k3/pp6/8/8/8/8/P7/R3K3 w - - 0 1",                         0, 16,    64, 64,  6,    0,   0},
    // Knights gain and rooks lose with many own pawns; a second rook, or rook and queen,
    // cost their owner. White: 2 x 27 knights; Black: 2 x -25 rooks, pair -16/-87 and
    // heavy pair -13/-26, both counted for White.
    {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/1N2K1N1 w - - 0 1",          0,  0,    64, 64,  8,  133, 217},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",   0,  0,    64, 64, 32,    0,   0},
    {"qqqqk3/8/8/8/8/8/8/QQQQK3 w - - 0 1",                        0,  0,    12, 12, 32,    0,   0},  // phase capped
};
// clang-format on

TEST(Material, CodesScalesPhaseAndImbalance) {
    Position pos;
    EvalCaches caches;
    for (const MaterialCase& c : MaterialCases) {
        evaltest::Set(pos, c.fen);
        const MaterialHashEntry& e = caches.material.Probe(pos);
        EXPECT_EQ(e.key, pos.materialKey) << c.fen;
        EXPECT_EQ(e.evalCode, c.evalCode) << c.fen;
        EXPECT_EQ(e.scaleCode, c.scaleCode) << c.fen;
        EXPECT_EQ(e.scale[White], c.scaleWhite) << c.fen;
        EXPECT_EQ(e.scale[Black], c.scaleBlack) << c.fen;
        EXPECT_EQ(e.phase, c.phase) << c.fen;
        EXPECT_EQ(e.mg, c.mg) << c.fen;
        EXPECT_EQ(e.eg, c.eg) << c.fen;
    }
}

TEST(Material, EntryIsCachedUnderTheMaterialKey) {
    Position pos;
    EvalCaches caches;
    evaltest::Set(pos, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    MaterialHashEntry& e = caches.material.Probe(pos);
    e.mg = 77;  // a hit must return the stored entry untouched
    evaltest::Set(pos, "8/8/3k4/8/8/8/1R6/6K1 b - - 0 1");
    EXPECT_EQ(&caches.material.Probe(pos), &e);
    EXPECT_EQ(caches.material.Probe(pos).mg, 77);
    e.key ^= 1;  // a miss recomputes
    EXPECT_EQ(caches.material.Probe(pos).mg, 0);
    EXPECT_EQ(e.key, pos.materialKey);
}

}  // namespace
