// Staged move pickers: stage order, special-move filtering, losing captures, evasions, quiescence
// limits.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "moves/MoveGen.h"
#include "search/MovePicker.h"

namespace {

constexpr int Ply = 6;

std::vector<std::string> Texts(const std::vector<Move>& moves) {
    std::vector<std::string> texts;
    for (Move m : moves) texts.push_back(MoveToText(m));
    return texts;
}

// A position, statistics and a stack of their own; each drain runs a new picker over them.
class PickerTest : public ::testing::Test {
  protected:
    PickerTest() {
        history.Clear();
        stack.Clear(history.EmptyRow());
    }

    void SetFen(const char* fen) { ASSERT_EQ(pos.SetFen(fen), "") << fen; }

    // The move with this coordinate text, flagged as a capture when its target is occupied.
    Move Code(const std::string& text) const {
        Move m = MakeMoveCode(SquareFromName(text.substr(0, 2)), SquareFromName(text.substr(2, 2)));
        if (pos.board[ToSquare(m)] != 0) m |= CaptureFlag;
        return m;
    }

    // All pseudo-legal moves of the side to move (captures and quiets, or evasions).
    std::vector<Move> Generated() const {
        MoveList list;
        int n = pos.checkers ? GenerateEvasions(pos, 0, list)
                             : GenerateCaptures(pos, 0, pos.byColour[pos.sideToMove ^ 1], list);
        if (!pos.checkers) n += GenerateQuiets(pos, n, ~pos.occupied, list);
        std::vector<Move> moves;
        for (int i = 0; i < n; i++) moves.push_back(list[i].move);
        return moves;
    }

    std::vector<Move> DrainMain(Move tt, Move k1, Move k2, Move counter, int depth,
                                bool skipQuiets) {
        MovePicker picker(pos, history, stack, Ply);
        ttMove = tt, killer1 = k1, killer2 = k2, counterMove = counter;
        std::vector<Move> moves;
        for (Move m;
             (m = picker.Next(ttMove, killer1, killer2, counterMove, depth, skipQuiets)) != 0;) {
            moves.push_back(m);
            if (moves.size() > 300) break;
        }
        return moves;
    }

    std::vector<Move> DrainQuiescence(Move tt, int depth, Move prev) {
        MovePicker picker(pos, history, stack, Ply);
        const CheckInfo ci = pos.CheckFacts();
        ttMove = tt;
        std::vector<Move> moves;
        for (Move m; (m = picker.NextQuiescence(ci, ttMove, depth, prev)) != 0;) moves.push_back(m);
        return moves;
    }

    std::vector<Move> DrainProbCut(Move tt, int threshold) {
        MovePicker picker(pos, history, stack, Ply);
        ttMove = tt;
        std::vector<Move> moves;
        for (Move m; (m = picker.NextProbCut(ttMove, threshold)) != 0;) moves.push_back(m);
        return moves;
    }

    Move ttMove = 0, killer1 = 0, killer2 = 0, counterMove = 0;
    Position pos;
    History history;
    SearchStack stack;
};

// White: good captures Nxc3 and Qxc3, losing captures Rxh5 and Qxd5 (both pawns defended by the f6
// knight).
constexpr const char* CapturesFen = "4k3/8/2p1pn2/3p3p/7R/2nQ4/8/1N2K3 w - - 0 1";

TEST_F(PickerTest, MainPickerStagesInOrderWithLosingCapturesLastInReverse) {
    SetFen(CapturesFen);
    const Move tt = Code("e1d2"), k1 = Code("h4h3"), occupiedKiller = MakeMoveCode(D3, D5),
               counter = Code("b1a3");
    std::vector<Move> moves = DrainMain(tt, k1, occupiedKiller, counter, 5, false);
    std::vector<std::string> t = Texts(moves);
    ASSERT_GE(t.size(), 8u);
    EXPECT_EQ(t[0], "e1d2");             // hash move
    EXPECT_EQ(t[1], "b1c3");             // winning captures by victim, then attacker
    EXPECT_EQ(t[2], "d3c3");             //
    EXPECT_EQ(t[3], "h4h3");             // killer 1
    EXPECT_EQ(t[4], "b1a3");             // counter move (killer 2 rejected)
    EXPECT_EQ(t[t.size() - 2], "d3d5");  // losing captures: the one set aside last comes first
    EXPECT_EQ(t[t.size() - 1], "h4h5");  //
    EXPECT_EQ(killer2, 0);               // the occupied-target killer is cleared for later stages
    EXPECT_EQ(killer1, k1);

    // Every generated move exactly once.
    std::vector<Move> expected = Generated(), got = moves;
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

TEST_F(PickerTest, QuietsFollowHistoryWhileAboveCutoff) {
    SetFen(CapturesFen);
    history.butterfly[Rook + 6][G4] = 9000;
    history.butterfly[Knight + 6][A3] = 5000;
    history.butterfly[King + 6][F2] = -10000;
    history.butterfly[King + 6][F1] = -20000;
    history.butterfly[Knight + 6][D2] = -30000;
    // Depth 8: the cutoff is -32000, so every quiet is handed out in score order.
    std::vector<std::string> t = Texts(DrainMain(0, 0, 0, 0, 8, false));
    ASSERT_GE(t.size(), 8u);
    EXPECT_EQ(t[2], "h4g4");
    EXPECT_EQ(t[3], "b1a3");
    const std::vector<std::string> sortedTail = {"e1f2", "e1f1", "b1d2", "d3d5", "h4h5"};
    EXPECT_EQ(std::vector<std::string>(t.end() - 5, t.end()), sortedTail);

    // Depth 2: the cutoff is -8000; the first quiet at or below it still comes in order, the rest
    // follow unsorted, but nothing is lost.
    std::vector<std::string> shallow = Texts(DrainMain(0, 0, 0, 0, 2, false));
    ASSERT_EQ(shallow.size(), t.size());
    EXPECT_EQ(shallow[2], "h4g4");
    EXPECT_EQ(shallow[shallow.size() - 5], "e1f2");
}

TEST_F(PickerTest, SkipQuietsGoesFromCounterMoveToLosingCaptures) {
    SetFen(CapturesFen);
    std::vector<std::string> t =
        Texts(DrainMain(0, Code("h4h3"), Code("e1f1"), Code("b1a3"), 5, /*skipQuiets=*/true));
    const std::vector<std::string> expected = {"b1c3", "d3c3", "h4h3", "e1f1",
                                               "b1a3", "d3d5", "h4h5"};
    EXPECT_EQ(t, expected);
}

TEST_F(PickerTest, SpecialMovesAreNotRepeatedAndInvalidOnesAreDropped) {
    SetFen(CapturesFen);
    // Killer equal to the hash move, killer 2 equal to killer 1, a counter move that is not
    // playable.
    const Move tt = Code("h4h3");
    std::vector<Move> moves = DrainMain(tt, tt, Code("e1f1"), MakeMoveCode(A7, A5), 5, false);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), tt), 1);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), Code("e1f1")), 1);
    EXPECT_EQ(killer1, 0);
    EXPECT_EQ(counterMove, 0);
    EXPECT_EQ(moves.size(), Generated().size());

    // A hash move that is not pseudo-legal here is cleared and never returned.
    moves = DrainMain(MakeMoveCode(E1, E3), 0, 0, 0, 5, false);
    EXPECT_EQ(ttMove, 0);
    EXPECT_EQ(moves.size(), Generated().size());
}

// White in check from the rook on e4 (defended by d5): Nxe4 wins, Qxe4 loses, the rest are quiet.
constexpr const char* EvasionFen = "4k3/3p4/8/3p4/Q3r3/2N5/8/4KB2 w - - 0 1";

TEST_F(PickerTest, EvasionsHashMoveFirstGoodCapturesThenQuietsThenLosing) {
    SetFen(EvasionFen);
    std::vector<Move> moves = DrainMain(Code("e1d2"), Code("a4a5"), 0, 0, 5, false);
    std::vector<std::string> t = Texts(moves);
    ASSERT_EQ(t.size(), Generated().size() + 0u);
    EXPECT_EQ(t.front(), "e1d2");
    EXPECT_EQ(t[1], "c3e4");
    EXPECT_EQ(t.back(), "a4e4");
    EXPECT_EQ(std::count(t.begin(), t.end(), "e1d2"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "a4a5"), 0);  // no killers out of check

    // Quiet evasions are ordered by history.
    history.butterfly[Bishop + 6][E2] = 500;
    t = Texts(DrainMain(0, 0, 0, 0, 5, false));
    EXPECT_EQ(t[0], "c3e4");
    EXPECT_EQ(t[1], "f1e2");
    EXPECT_EQ(t.back(), "a4e4");
}

// Black just moved a knight to d4; White can take it twice, take e5, and check with Ra8.
constexpr const char* QuiescenceFen = "4k3/8/8/4p3/3n4/2P2N2/8/R5K1 w - - 0 1";

TEST_F(PickerTest, QuiescenceDepthLimitsCapturesAndChecks) {
    const Move prev = MakeMoveCode(C6, D4);
    struct Case {
        int depth;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {"c3d4", "f3d4", "f3e5", "a1a8"}},  // quiet checks only at depth 0
        {-1, {"c3d4", "f3d4", "f3e5"}},
        {-4, {"c3d4", "f3d4", "f3e5"}},
        {-5, {"c3d4", "f3d4"}},  // below -4 only recaptures on the last target
        {-9, {"c3d4", "f3d4"}},
    };
    for (const Case& c : cases) {
        SetFen(QuiescenceFen);
        EXPECT_EQ(Texts(DrainQuiescence(0, c.depth, prev)), c.expected) << "depth " << c.depth;
    }

    // The hash move comes first, also a quiet one, unless it misses the recapture square deep down.
    SetFen(QuiescenceFen);
    std::vector<std::string> expected = {"g1h2", "c3d4", "f3d4", "f3e5", "a1a8"};
    EXPECT_EQ(Texts(DrainQuiescence(Code("g1h2"), 0, prev)), expected);
    SetFen(QuiescenceFen);
    expected = {"c3d4", "f3d4"};
    EXPECT_EQ(Texts(DrainQuiescence(Code("f3e5"), -5, prev)), expected);
    EXPECT_EQ(ttMove, 0);
    SetFen(QuiescenceFen);
    expected = {"f3d4", "c3d4"};
    EXPECT_EQ(Texts(DrainQuiescence(Code("f3d4"), -5, prev)), expected);
}

TEST_F(PickerTest, QuiescenceInCheckGivesAllEvasions) {
    SetFen(EvasionFen);
    std::vector<std::string> t = Texts(DrainQuiescence(0, -7, MakeMoveCode(E7, E4)));
    EXPECT_EQ(t.size(), Generated().size());
    EXPECT_EQ(t.front(), "c3e4");
    EXPECT_EQ(t.back(), "a4e4");
}

TEST_F(PickerTest, ProbCutTakesCapturesReachingThreshold) {
    // Exchange values: cxd4 372, Nxd4 86, Nxe5 86.
    struct Case {
        Move tt;
        int threshold;
        std::vector<std::string> expected;
    };
    SetFen(QuiescenceFen);
    const Case cases[] = {
        {0, 100, {"c3d4"}},
        {0, 86, {"c3d4", "f3d4", "f3e5"}},
        {0, 373, {}},
        {Code("f3e5"), 86, {"f3e5", "c3d4", "f3d4"}},
        {Code("f3e5"), 100, {"c3d4"}},                // hash capture below the threshold
        {Code("g1h2"), 0, {"c3d4", "f3d4", "f3e5"}},  // quiet hash move: never
    };
    for (const Case& c : cases) {
        SetFen(QuiescenceFen);
        EXPECT_EQ(Texts(DrainProbCut(c.tt, c.threshold)), c.expected) << c.threshold;
    }
}

}  // namespace
