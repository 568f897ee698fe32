// Perft node counts of well-known positions: the end-to-end test of generation and make/unmake.

#include <gtest/gtest.h>

#include "moves/MoveTestSupport.h"
#include "tools/Perft.h"

using namespace movetest;

namespace {

struct PerftCase {
    const char* name;
    const char* fen;
    int depth;
    int64_t nodes;
};

// Test names show the position and depth rather than the record's bytes.
[[maybe_unused]] void PrintTo(const PerftCase& c, std::ostream* os) {
    *os << c.name << " depth " << c.depth;
}

// Perft through the depth-1 cache; the position must come back unchanged.
int64_t CachedPerft(Position& pos, int depth) {
    const Position before = pos;
    PerftCache cache;
    int64_t nodes = Perft(pos, depth, &cache);
    EXPECT_EQ(Difference(pos, before, true), "");
    return nodes;
}

class PerftCount : public ::testing::TestWithParam<PerftCase> {};

// The case's name without its spaces.
std::string CaseName(const ::testing::TestParamInfo<PerftCase>& param) {
    std::string name;
    for (const char* p = param.param.name; *p; p++)
        if (*p != ' ') name.push_back(*p);
    return name;
}

// The Chess960 suite: castling with the king or a rook already on its destination square, the
// king landing on its rook, blocked paths, attacked crossed and destination squares, a rook that
// shields its king from a queen behind it, rights lost by king and rook moves and by captures of
// the rook, both colours; the standard placements in Chess960 writing. Each depth whose count is
// below nodeLimit.
void CheckChess960Suite(int64_t nodeLimit) {
    int lines = 0;
    PerftCache cache;
    for (const SuiteLine& line : ReadPerftSuite("perftsuite-960.epd")) {
        Position pos;
        SetFen(pos, line.fen, true);
        lines++;
        for (size_t depth = 1; depth < line.counts.size() && line.counts[depth] < nodeLimit;
             depth++)
            EXPECT_EQ(Perft(pos, int(depth), &cache), line.counts[depth])
                << line.fen << " depth " << depth;
    }
    EXPECT_EQ(lines, 22);
}

}  // namespace

TEST_P(PerftCount, MatchesKnownCount) {
    const PerftCase& c = GetParam();
    Position pos;
    SetFen(pos, c.fen);
    EXPECT_EQ(CachedPerft(pos, c.depth), c.nodes) << c.fen;
}

INSTANTIATE_TEST_SUITE_P(
    KnownPositions, PerftCount,
    ::testing::Values(
        PerftCase{"Start", StartFen, 5, 4865609},
        PerftCase{"Rook endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 6, 11030083},
        PerftCase{"Promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                  5, 15833292},
        PerftCase{"PromotionsMirrored",
                  "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 5, 15833292}),
    CaseName);

// Counts of 90 to 200 million nodes: seconds each in an optimised build, many minutes in a debug
// or sanitizer build, which leave out the label slow that the prefix Slow/ gives them.
INSTANTIATE_TEST_SUITE_P(
    Slow, PerftCount,
    ::testing::Values(
        PerftCase{"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5,
                  193690690},
        PerftCase{"Middlegame", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 5,
                  89941194},
        PerftCase{"Italian",
                  "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 5,
                  164075551}),
    CaseName);

// Without the cache every leaf is generated: the plain recursion must agree.
TEST(Perft, WithoutCache) {
    Position pos;
    SetFen(pos, StartFen);
    EXPECT_EQ(Perft(pos, 4, nullptr), 197281);
    SetFen(pos, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    EXPECT_EQ(Perft(pos, 3, nullptr), 97862);
    SetFen(pos, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -");
    EXPECT_EQ(Perft(pos, 5, nullptr), 674624);
}

// Every position of the perft suite, at each depth whose count stays below two million.
TEST(Perft, SuiteAtShallowDepths) {
    int lines = 0;
    PerftCache cache;  // shared by all positions, as in a suite run
    for (const SuiteLine& line : ReadPerftSuite()) {
        Position pos;
        SetFen(pos, line.fen);
        lines++;
        for (size_t depth = 1; depth < line.counts.size() && line.counts[depth] < 2000000; depth++)
            EXPECT_EQ(Perft(pos, int(depth), &cache), line.counts[depth])
                << line.fen << " depth " << depth;
    }
    EXPECT_EQ(lines, 132);
}

TEST(Perft, Chess960SuiteAtShallowDepths) { CheckChess960Suite(300000); }

TEST(PerftSlow, Chess960SuiteAtEveryDepth) { CheckChess960Suite(INT64_MAX); }
