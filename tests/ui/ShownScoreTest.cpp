// The one conversion of the search's scores into what is shown: centipawns scaled by the root's
// material and normalised, mates, table results, and the tablebases' verdicts on the root.

#include <gtest/gtest.h>

#include "search/Worker.h"
#include "ui/ShownScore.h"

namespace {

using Tables = RootTableVerdict::Kind;

// An info line of this score at depth 5.
SearchInfo Line(int score, int depth = 5) {
    SearchInfo info;
    info.depth = depth;
    info.score = score;
    return info;
}

// The context of a root, with its material unknown: centipawns are shown before the win/draw/loss
// model normalises them.
ScoreContext Unnormalised(const char* fen) {
    Position pos;
    EXPECT_EQ(pos.SetFen(fen), "") << fen;
    ScoreContext context = ScoreContextOf(pos, ScoreScale::Network);
    context.material = -1;
    return context;
}

TEST(ShownScore, CentipawnsFollowTheRootsMaterial) {
    const ScoreContext start = Unnormalised(StartFen);
    EXPECT_EQ(ShowScore(Line(100), start).value, 45);
    EXPECT_EQ(ShowScore(Line(-100), start).value, -31);
    EXPECT_EQ(ShowScore(Line(0), start).value, 0);
    const ScoreContext pawns = Unnormalised("4k3/pppp4/8/8/8/8/4PPPP/4K3 w - - 0 1");
    EXPECT_EQ(ShowScore(Line(100), pawns).value, 230);
    EXPECT_EQ(ShowScore(Line(-100), pawns).value, -160);
    // Table wins and losses: 20000 less the plies to the table position, their chances certain.
    EXPECT_EQ(ShowScore(Line(TbWinScore - 1), pawns).value, 19999);
    EXPECT_EQ(ShowScore(Line(TbWinThreshold), pawns).value, 19872);
    EXPECT_EQ(ShowScore(Line(-TbWinThreshold), pawns).value, -19872);
    EXPECT_EQ(ShowScore(Line(-TbWinThreshold), pawns).wdl.loss, 1000);

    // Every evaluation, known wins of the bare king included, rises with the score and stays far
    // below the table wins, with little material or much.
    for (const char* fen : {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",
                            "4k3/8/8/8/8/8/8/QQQQKQQQ w - - 0 1", StartFen}) {
        const ScoreContext context = Unnormalised(fen);
        int previous = ShowScore(Line(1 - TbWinThreshold), context).value;
        EXPECT_GT(previous, -13000) << fen;
        for (int score = 2 - TbWinThreshold; score < TbWinThreshold; score++) {
            const int cp = ShowScore(Line(score), context).value;
            ASSERT_GE(cp, previous) << fen << " " << score;
            previous = cp;
        }
        EXPECT_LT(previous, 13000) << fen;
        EXPECT_LT(previous, ShowScore(Line(TbWinThreshold), context).value) << fen;
    }
}

// Mates count moves; a root without moves shows the game's result; the tablebases' verdict on the
// root stands for the search's scores, as they are and with certain chances.
TEST(ShownScore, MatesResultsAndTableVerdicts) {
    Position pos;
    ASSERT_EQ(pos.SetFen("8/8/8/4k3/8/8/8/R3K3 w - - 0 1"), "");
    const ScoreContext plain = ScoreContextOf(pos, ScoreScale::Network);
    ScoreContext ranked = plain, drawn = plain, answered = plain;
    ranked.tables = Tables::Ranked;
    ranked.tableScore = 1;  // a cursed win
    drawn.tables = Tables::Drawn;
    answered.tables = Tables::Answered;
    answered.mateMoves = 99;
    const WinDrawLoss win{1000, 0, 0}, draw{0, 1000, 0}, loss{0, 0, 1000};
    const int cursed = ShowScore(Line(1), Unnormalised("8/8/8/4k3/8/8/8/R3K3 w - - 0 1")).value;
    const struct {
        SearchInfo line;
        ScoreContext context;
        bool mate;
        int value;
        WinDrawLoss wdl;
    } cases[] = {
        {Line(MateScore - 3), plain, true, 1, win},         // mates in one
        {Line(MateScore - 4), plain, true, 2, win},         // and in two
        {Line(4 - MateScore), plain, true, -2, loss},       // mated in two
        {Line(-MateScore, 0), plain, true, 0, loss},        // checkmated: no move at the root
        {Line(0, 0), plain, false, 0, draw},                // stalemated
        {Line(250), ranked, false, cursed, draw},           // the tables' score, not the search's
        {Line(TbWinScore - 3), ranked, false, 19997, win},  // a table win the search found
        {Line(MateScore - 3), ranked, true, 1, win},        // a mate stands
        {Line(250), drawn, false, 0, draw},                 // the online tablebase's draw
        {Line(MateScore - 3), drawn, true, 1, win},
        {Line(250), answered, true, 99, win},  // the online tablebase's move and distance
    };
    for (const auto& c : cases) {
        const ShownScore shown = ShowScore(c.line, c.context);
        EXPECT_EQ(shown.mate, c.mate) << c.line.score;
        EXPECT_EQ(shown.value, c.value) << c.line.score;
        EXPECT_EQ(shown.wdl.win, c.wdl.win) << c.line.score;
        EXPECT_EQ(shown.wdl.draw, c.wdl.draw) << c.line.score;
        EXPECT_EQ(shown.wdl.loss, c.wdl.loss) << c.line.score;
    }
    // With the material known, the search's centipawns are normalised, and its chances are the
    // model's.
    const ShownScore normalised = ShowScore(Line(100), plain);
    EXPECT_EQ(
        normalised.value,
        NormalisedCp(ShowScore(Line(100), Unnormalised("8/8/8/4k3/8/8/8/R3K3 w - - 0 1")).value,
                     plain.material));
    EXPECT_GT(normalised.wdl.win, 0);
    EXPECT_LT(normalised.wdl.win, 1000);
}

}  // namespace
