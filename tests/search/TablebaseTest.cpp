// The local Syzygy tables through Fathom: loading a path, the win/draw/loss probe against the
// verdicts of Debian's fathom prober, and the positions the probe leaves alone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include "eval/Network.h"
#include "moves/MoveGen.h"
#include "moves/Notation.h"
#include "search/SearchFixture.h"
#include "search/Tablebases.h"

namespace {

const std::string TableDir = std::string(NORVEX_TEST_DATA) + "/syzygy";

class Tablebases : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!SyzygyBuiltIn()) GTEST_SKIP() << "built without Fathom";
        ASSERT_NE(LoadSyzygy(TableDir).find(" 35 tables found "), std::string::npos);
    }
    void TearDown() override { LoadSyzygy(""); }

    // The probe of fen, or 99 when the tables do not answer.
    static int Wdl(const std::string& fen) {
        Position pos;
        EXPECT_EQ(pos.SetFen(fen), "") << fen;
        int wdl = 99;
        return ProbeWdl(pos, wdl) ? wdl : 99;
    }
};

TEST_F(Tablebases, WdlMatchesTheVerdictsOfFathom) {
    // Random 3-4-piece positions and a few with en passant, with fathom's verdicts
    // (scripts/gen/gen-tb-wdl wrote them).
    const std::map<std::string, int> values = {{"Loss", TbLoss},
                                               {"BlessedLoss", TbBlessedLoss},
                                               {"Draw", TbDraw},
                                               {"CursedWin", TbCursedWin},
                                               {"Win", TbWin}};
    std::ifstream file(std::string(NORVEX_TEST_DATA) + "/syzygy_wdl.txt");
    ASSERT_TRUE(file);
    std::string line;
    int count = 0, results[5] = {};
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t at = line.find(';');
        ASSERT_NE(at, std::string::npos) << line;
        const std::string fen = line.substr(0, at);
        ASSERT_EQ(values.count(line.substr(at + 1)), 1u) << line;
        const int expected = values.at(line.substr(at + 1));
        EXPECT_EQ(Wdl(fen), expected) << fen;
        results[expected + 2]++;
        count++;
    }
    EXPECT_GE(count, 50);
    EXPECT_GT(results[TbWin + 2], 0);
    EXPECT_GT(results[TbDraw + 2], 0);
    EXPECT_GT(results[TbLoss + 2], 0);
}

TEST_F(Tablebases, ProbesOnlyPositionsTheTablesCanHold) {
    struct Case {
        const char* fen;
        int wdl;  // 99: not probed
    };
    const Case cases[] = {
        {"r3k3/8/8/8/8/8/8/4K3 b - - 0 1", TbWin},
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", 99},  // castling rights
        {"r3k3/8/8/8/8/8/8/4K3 b - - 1 1", 99},  // the fifty-move counter runs
        {"r3k3/8/8/8/8/8/8/4K3 w - - 0 1", TbLoss},
        {"r3k3/8/8/8/8/8/6P1/4K1N1 w - - 0 1", 99},  // five pieces
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", TbDraw},   // two kings: no table, but a draw
    };
    for (const Case& c : cases) EXPECT_EQ(Wdl(c.fen), c.wdl) << c.fen;

    // Castling rights also keep the root out of the tables.
    Position pos;
    ASSERT_EQ(pos.SetFen("r3k3/8/8/8/8/8/8/4K3 b q - 0 1"), "");
    std::vector<TableRootMove> ranked;
    EXPECT_FALSE(RankRootMoves(pos, false, true, ranked));
    EXPECT_TRUE(ranked.empty());

    // Switched off, nothing is probed.
    LoadSyzygy("");
    EXPECT_EQ(SyzygyLargest(), 0);
    EXPECT_EQ(Wdl("r3k3/8/8/8/8/8/8/4K3 b - - 0 1"), 99);
}

TEST_F(Tablebases, BadPathsLeaveNoTablesAndOneLine) {
    // A folder without tables, a missing one, a file, separators alone.
    char dir[] = "/tmp/norvex-tb-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string cases[] = {dir, std::string(dir) + "/missing", TableDir + "/KQvK.rtbw",
                                 ":::"};
    for (const std::string& path : cases) {
        const std::string message = LoadSyzygy(path);
        EXPECT_EQ(message.rfind("no Syzygy tables found in \"" + path + "\"", 0), 0u) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_NE(message.find("going on without local tablebases"), std::string::npos) << message;
        EXPECT_EQ(SyzygyLargest(), 0) << path;
        EXPECT_EQ(SyzygyPathLoaded(), "") << path;
        EXPECT_EQ(Wdl("8/8/8/4k3/8/8/8/4KQ2 w - - 0 1"), 99) << path;
    }

    // A missing folder among good ones is named; the tables of the others are used.
    const std::string mixed = std::string(dir) + "/missing:" + TableDir;
    EXPECT_EQ(LoadSyzygy(mixed),
              "Syzygy tablebases: 35 tables found (35 WDL, 35 DTZ files), up to 4 pieces; cannot "
              "read " +
                  std::string(dir) + "/missing");
    EXPECT_EQ(SyzygyPathLoaded(), mixed);
    EXPECT_EQ(Wdl("8/8/8/4k3/8/8/8/4KQ2 w - - 0 1"), TbWin);
    // Empty folders, as a trailing separator makes, are left out (Fathom would read past the end).
    EXPECT_NE(LoadSyzygy(TableDir + "::").find(" 35 tables found "), std::string::npos);
    EXPECT_EQ(Wdl("8/8/8/4k3/8/8/8/4KQ2 w - - 0 1"), TbWin);

    // A table file with the right length and wrong contents, and a cut one: the probe gets no
    // answer from them (Fathom notes them on its own), and nothing breaks.
    const std::string broken = std::string(dir) + "/KQvK.rtbw",
                      cut = std::string(dir) + "/KRvK.rtbw";
    std::ofstream(broken) << std::string(16 + 64 * 4, 'x');
    std::ofstream(cut) << "cut";
    LoadSyzygy(dir);
    EXPECT_EQ(Wdl("8/8/8/4k3/8/8/8/4KQ2 w - - 0 1"), 99);
    EXPECT_EQ(Wdl("8/8/8/4k3/8/8/8/4KR2 w - - 0 1"), 99);
    std::remove(broken.c_str());
    std::remove(cut.c_str());
    rmdir(dir);
}

TEST(TablebasesLeftOut, PathGetsOneLineAndNoTables) {
    if (SyzygyBuiltIn()) GTEST_SKIP() << "built with Fathom";
    EXPECT_EQ(LoadSyzygy(TableDir),
              "this build has no Syzygy support (Fathom left out); going on without local "
              "tablebases");
    EXPECT_EQ(SyzygyLargest(), 0);
    Position pos;
    ASSERT_EQ(pos.SetFen("8/8/8/4k3/8/8/8/4KQ2 w - - 0 1"), "");
    int wdl = 99;
    EXPECT_FALSE(ProbeWdl(pos, wdl));
    std::vector<TableRootMove> ranked;
    EXPECT_FALSE(RankRootMoves(pos, false, true, ranked));
}

// A worker's search with the tables.
class TablebaseSearch : public norvex_test::SearchFixture {
  protected:
    void SetUp() override {
        if (!SyzygyBuiltIn()) GTEST_SKIP() << "built without Fathom";
        LoadSyzygy(TableDir);
    }
    void TearDown() override { LoadSyzygy(""); }
};

TEST_F(TablebaseSearch, TableResultsAreBoundedScoresKeptInTheTable) {
    // Five pieces: Qxh1 leaves KQvKP, which the tables call lost for Black.
    const char* fen = "8/8/8/p7/3k4/8/3K4/3Q3r w - - 0 1";
    SearchOptions options;
    options.tbPieces = 4;
    PVLine pv;
    const int score = SearchRoot(fen, 8, pv, std::nullopt, options);
    EXPECT_GE(score, TbWinThreshold);
    EXPECT_LE(score, TbWinScore - 2);  // the capture's child at ply 2 is the first table position
    EXPECT_GT(worker.TbHits(), 0);
    ASSERT_GE(pv.length, 1);
    EXPECT_EQ(MoveToText(pv.moves[1]), "d1h1");

    // The child's entry: at most the loss score, relative to the child.
    Position after = root;
    UndoInfo undo;
    after.MakeMove(pv.moves[1], undo);
    HashEntry entry;
    ASSERT_TRUE(tt.Probe(after.key, entry));
    EXPECT_LE(entry.score, -TbWinScore);
    EXPECT_GT(entry.score, -MateThreshold);

    // Without probes the same search sees no table result.
    EXPECT_LT(SearchRoot(fen, 8, pv), TbWinThreshold);
    EXPECT_EQ(worker.TbHits(), 0);
}

// Games of the search without tables against a lone king that the tables defend.
class TablebaseConversionSlow : public TablebaseSearch {
  protected:
    // Plays from fen, the side with the pieces searching nodesPerMove nodes a move with the net
    // (the table kept from move to move, as in a game), the lone king playing the move the tables
    // rank slowest to lose. Returns the plies to the mate, or -1 when the fifty-move rule or a
    // capture of the lone king's ends the game first; moves gets the game.
    int PlayToMate(const char* fen, int64_t nodesPerMove, std::string& moves) {
        Position pos;
        EXPECT_EQ(pos.SetFen(fen), "") << fen;
        const int strong = pos.nonPawnMaterial[White] != 0 ? White : Black;
        tt.Resize(16);
        tt.ResetAge();
        worker.Clear();
        worker.UseNetwork(EmbeddedNetwork());
        norvex_test::SilentListener listener;
        std::vector<uint64_t> keys;
        for (;;) {
            MoveList list;
            const int n = GenerateLegal(pos, 0, list);
            if (n == 0) return pos.checkers != 0 ? int(keys.size()) : -1;
            if (pos.rule50 >= 100 || pos.nonPawnMaterial[strong] < 2 * NonPawnValue[Knight])
                return -1;
            Move move = 0;
            if (pos.sideToMove == strong) {
                tt.NewSearch();
                signals.stop = false;
                SearchLimits limits = FixedTimeLimits(500000000);
                limits.nodeLimit = nodesPerMove;
                worker.Prepare(pos, keys, limits, {});
                worker.Search(listener);
                move = worker.BestMove();
            } else {
                // The tables rank all losses alike while the counter leaves room for them; with
                // the counter at 99 they rank them by their distance, the slowest first.
                Position late = pos;
                late.rule50 = 99;
                std::vector<TableRootMove> ranked;
                EXPECT_TRUE(RankRootMoves(late, false, true, ranked)) << pos.Fen();
                if (ranked.empty()) return -1;
                const Move slowest =
                    std::max_element(ranked.begin(), ranked.end(),
                                     [](const TableRootMove& a, const TableRootMove& b) {
                                         return a.rank < b.rank;
                                     })
                        ->move;
                for (int i = 0; i < n; i++)
                    if ((list[i].move & 0x7FFF) == slowest) move = list[i].move;
            }
            if (move == 0) return -1;
            keys.push_back(pos.key);
            moves += " " + MoveToText(move);
            UndoInfo undo;
            pos.MakeMove(move, undo);
        }
    }
};

// Bishop and knight, from starts 26 and 30 moves from the mate (a bishop of either colour, either
// side with the pieces), at two node counts: mate before the fifty-move rule.
TEST_F(TablebaseConversionSlow, BishopAndKnightMateBeforeTheFiftyMoveRule) {
    const char* const starts[] = {
        "8/2B5/8/8/K1k5/8/8/1N6 w - - 0 1",  // mate in 30
        "8/5B2/8/8/5k1K/8/8/6N1 w - - 0 1",  // the same mirrored: a light-squared bishop
        "1n6/8/8/k1K5/8/8/2b5/8 b - - 0 1",  // the same with the colours exchanged
        "7K/2k5/8/8/2B4N/8/8/8 w - - 0 1",   // mate in 30
        "8/K7/8/8/8/1B6/3N4/k7 w - - 0 1",   // mate in 26
    };
    for (const int64_t nodesPerMove : {20000, 200000}) {
        for (const char* start : starts) {
            std::string moves;
            const int plies = PlayToMate(start, nodesPerMove, moves);
            EXPECT_GT(plies, 0) << start << " at " << nodesPerMove << " nodes:" << moves;
            std::printf(
                "%s at %lld nodes a move: %s\n", start, (long long)nodesPerMove,
                plies > 0 ? ("mate in " + std::to_string(plies) + " plies").c_str() : "no mate");
        }
    }
}

}  // namespace
