// The EPD test suite and evaluation suite: solution parsing, the solved check, the time
// histogram, the prompts, and whole runs over small files with answers fed through a pipe.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/CommandLoop.h"
#include "board/Position.h"
#include "moves/MoveGen.h"
#include "support/ConsoleSupport.h"
#include "support/TestEngine.h"
#include "tools/EpdSuites.h"
#include "ui/Console.h"

namespace {

const std::string TestSuiteFile = std::string(NORVEX_TEST_DATA) + "/testsuite-small.epd";
const std::string EvalSuiteFile = std::string(NORVEX_TEST_DATA) + "/evalsuite-small.epd";
const std::string SecondsPrompt = "\r\nSeconds per position (1-3600), <ENTER> to abort: ";

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t i = 0; (i = text.find(part, i)) != std::string::npos; i += part.size()) n++;
    return n;
}

// Coordinate texts of the solution moves.
std::vector<std::string> Solutions(const SolutionCheck& check) {
    std::vector<std::string> moves;
    for (Move m : check.Moves()) moves.push_back(MoveToText(m));
    return moves;
}

// The move with this coordinate text in the position.
Move LegalMove(const Position& pos, const std::string& text) {
    MoveList list;
    const int n = GenerateLegal(pos, 0, list);
    for (int i = 0; i < n; i++)
        if (MoveToText(list[i].move) == text) return list[i].move;
    ADD_FAILURE() << text << " is not legal";
    return 0;
}

// ------------------------------------------------------------------ parsing the EPD lines

TEST(TestSuiteLines, SplitAtTheFirstBm) {
    struct Case {
        const char* line;
        const char* fenText;
        const char* ops;
        const char* moveText;
    };
    const Case cases[] = {
        {"2rr3k/pp3pp1/8/8/8/8/8/R4RK1 w - - bm Qg6; id \"WAC.001\";",
         "2rr3k/pp3pp1/8/8/8/8/8/R4RK1 w - -", "bm Qg6; id \"WAC.001\";", " Qg6"},
        {"8/8/8/8/8/8/8/K6k b - -  bm Nf3 Ng5", "8/8/8/8/8/8/8/K6k b - -", "bm Nf3 Ng5",
         " Nf3 Ng5"},
        {"8/8/8/8/8/8/8/K6k b - - bm;", "8/8/8/8/8/8/8/K6k b - -", "bm;", ""},
        {"8/8/8/8/8/8/8/K6k b - - bm", "8/8/8/8/8/8/8/K6k b - -", "bm", ""},
        // No "bm" (it is case-sensitive): no FEN, and the words from the third character up to ";".
        {"8/8/8/8/8/8/8/K6k b - - BM Kb2; id \"x\";", "",
         "8/8/8/8/8/8/8/K6k b - - BM Kb2; id \"x\";", "8/8/8/8/8/8/K6k b - - BM Kb2"},
    };
    for (const Case& c : cases) {
        const TestSuiteLine parts = SplitSuiteLine(c.line);
        EXPECT_EQ(parts.fenText, c.fenText) << c.line;
        EXPECT_EQ(parts.ops, c.ops) << c.line;
        EXPECT_EQ(parts.moveText, c.moveText) << c.line;
    }
}

TEST(TestSuiteLines, SolutionsMatchSanOrCoordinatesExactly) {
    struct Case {
        const char* fen;
        const char* words;
        std::vector<std::string> solutions;
        std::vector<std::string> rejected;
    };
    const Case cases[] = {
        {"4k3/8/8/8/4N3/8/8/4K1N1 w - - 0 1", " Nf3 Ng5", {"g1f3", "e4g5"}, {}},
        {StartFen, " e2e4 ", {"e2e4"}, {}},
        // The check sign must be the one the SAN text carries.
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
         " Bb5+ Bb5 Bb5#",
         {"f1b5"},
         {"Bb5", "Bb5#"}},
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2",
         " Qh4+ Qh4# d8h4 Qh4",
         {"d8h4", "d8h4"},
         {"Qh4+", "Qh4"}},
        // Comparisons are exact: no lower-case SAN, no upper-case coordinates; unknown words warn.
        {StartFen, " nf3 E2E4 Zz9 Nf3", {"g1f3"}, {"nf3", "E2E4", "Zz9"}},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", " b8=Q+ b7b8n b8=R", {"b7b8q", "b7b8n"}, {"b8=R"}},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
         " O-O-O O-O",
         {"e1c1", "e1g1"},
         {}},
        // Ten moves are kept; further words are still checked.
        {StartFen,
         " a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 Xx1",
         {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4"},
         {"Xx1"}},
        {StartFen, "", {}, {}},
    };
    // One check for all positions: each reading replaces the solutions of the one before.
    SolutionCheck check;
    for (const Case& c : cases) {
        Position pos;
        ASSERT_EQ(pos.SetFen(c.fen), "") << c.fen;
        std::string expected;
        for (const std::string& word : c.rejected)
            expected += Boxed("Warning: " + word + " is not a valid solution");
        EXPECT_EQ(Captured([&] { check.Read(pos, c.words); }), expected) << c.words;
        EXPECT_EQ(Solutions(check), c.solutions) << c.words;
    }
}

// ------------------------------------------------------------------ the solved check

// The check of the start position with the solutions e2e4 and d2d4.
class SolvedCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pos.SetFen(StartFen), "");
        check.Read(pos, "e2e4 d2d4");
    }
    Position pos;
    SolutionCheck check;
};

TEST_F(SolvedCheck, CountsConsecutiveDepthsAndStopsTheSearch) {
    struct Step {
        int depth;
        const char* move;
        int solvedIterations;
        bool stop;
    };
    const Step steps[] = {
        {3, "e2e4", 1, false}, {3, "g1f3", 1, false},  // the same depth again: no second verdict
        {4, "d2d4", 2, false}, {5, "g1f3", 0, false},  // a miss starts the count again
        {6, "e2e4", 1, false},                         // a search ending here counts as solved
        {7, "e2e4", 2, false}, {9, "d2d4", 3, true},
    };
    const int iterations = 3;
    for (const Step& s : steps) {
        const bool stop = check.Shown(s.depth, LegalMove(pos, s.move), iterations);
        EXPECT_EQ(check.SolvedIterations(), s.solvedIterations) << s.depth << " " << s.move;
        EXPECT_EQ(stop, s.stop) << s.depth << " " << s.move;
    }
}

TEST_F(SolvedCheck, OneIterationIsEnoughWhenSoSet) {
    const int iterations = 1;
    EXPECT_FALSE(check.Shown(1, LegalMove(pos, "g1f3"), iterations));
    EXPECT_TRUE(check.Shown(2, LegalMove(pos, "d2d4"), iterations));
    EXPECT_EQ(check.SolvedIterations(), 1);
}

TEST(TestSuiteTimes, SolvingTimesRoundHalvesToEvenSeconds) {
    struct Case {
        uint64_t ms;
        int bin;
    };
    const Case cases[] = {
        {0, 0},    {499, 0},   {500, 0},    {501, 1},    {1500, 2},    {2500, 2},
        {3500, 4}, {9500, 10}, {10499, 10}, {10500, 11}, {600000, 11},
    };
    for (const Case& c : cases) EXPECT_EQ(SolveTimeBin(c.ms), c.bin) << c.ms;
}

// ------------------------------------------------------------------ whole runs

// Standard input replaced by a pipe holding the answers, and an engine with its command loop.
class SuiteRun : public PipedInput {
  protected:
    TestEngine engine;
    CommandLoop loop{engine};
};

TEST_F(SuiteRun, SecondsAreAskedAgainUntilValidAndAnEmptyAnswerAborts) {
    struct Case {
        std::string answers;
        int prompts;
        const char* unread;
    };
    const Case cases[] = {
        {"0\n-5\n4000\nabc\n\nleft\n", 5, "left|"}, {"0\n", 2, ""},  // the end of input aborts too
    };
    for (const Case& c : cases) {
        Feed(TestSuiteFile + "\n" + c.answers);
        const std::string out = Dispatch(loop, "t");
        EXPECT_EQ(Occurrences(out, SecondsPrompt), c.prompts) << c.answers;
        EXPECT_EQ(out.find("TestSuite position"), std::string::npos);
        EXPECT_EQ(out.find("Tests solved by time"), std::string::npos);
        EXPECT_EQ(Unread(), c.unread);
    }
    Feed("\n");  // no file name
    EXPECT_EQ(Dispatch(loop, "testsuite").find("Seconds"), std::string::npos);
}

TEST_F(SuiteRun, TestSuiteSolvesSkipsFailsAndSummarises) {
    engine.settings.minTimeToShowStats =
        0;  // every iteration shows its line, so every depth gets a verdict
    engine.settings.testsuiteIterations = 3;
    engine.settings.hashSizeMb = 16;  // every position starts a new game, which clears the table
    Feed(TestSuiteFile + "\n0\n-5\n4000\n1\n");
    const std::string out = Dispatch(loop, "t");
    EXPECT_EQ(Occurrences(out, SecondsPrompt), 4);

    // The position tables: the operations cut to 74 characters in the title, the FEN below.
    // The file has CR LF line ends, which are no part of the texts.
    EXPECT_NE(out.find("│ TestSuite position #1: bm Ra8#; id \"mate in one\"; │\n"),
              std::string::npos);
    const std::string missed =
        "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Kf1; id \"missed\"; c0 \"the mate in one is played "
        "instead\";";
    const std::string title =
        ("TestSuite position #3: " + SplitSuiteLine(missed).ops).substr(0, 74);
    EXPECT_NE(out.find("│ " + title + " │\n"), std::string::npos) << title;
    EXPECT_EQ(Occurrences(out, "│ 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - │\r\n"), 3);

    // The boxes in order; the position without a valid solution is not searched.
    size_t at = 0;
    for (const char* needle :
         {"│ Solved: 1/1 Nodes: ", "│ Warning: Zz9 is not a valid solution │\n",
          "│ Warning: a1a9 is not a valid solution │\n",
          "│ No valid solutions, position skipped │\n", "│ NOT SOLVED! │\n",
          "│ Solved: 1/3 Nodes: ", "│ Solved: 2/4 Nodes: "}) {
        const size_t found = out.find(needle, at);
        ASSERT_NE(found, std::string::npos) << needle;
        at = found + 1;
    }
    EXPECT_EQ(Occurrences(out, "│ Solved: "), 3);
    EXPECT_EQ(Occurrences(out, "bestmove "), 3);
    EXPECT_EQ(Occurrences(out, "bestmove a1a8\n"), 2);

    // The free queen is taken at once; three depths showing it end the search.
    const std::string lastPosition = out.substr(out.find("TestSuite position #4"));
    int deepest = 0;
    for (const std::string& line : Lines(lastPosition))
        if (line.rfind("info depth ", 0) == 0) {
            deepest = std::max(deepest, std::stoi(line.substr(11)));
            const size_t pv = line.find(" pv ");
            ASSERT_NE(pv, std::string::npos) << line;
            EXPECT_EQ(line.substr(pv + 4, line.find(' ', pv + 4) - pv - 4), "d2d5") << line;
        }
    EXPECT_EQ(deepest, 3);  // depth 3 stopped the search; the final line is still depth 3's

    // Both solved positions ended within milliseconds: the 0-second row.
    const auto lines = Lines(out.substr(out.find("Tests solved by time")));
    ASSERT_GE(lines.size(), 15u);
    EXPECT_EQ(lines[2], "│  0 Secs  │ 2 │\r");
    for (int i = 1; i <= 10; i++)
        EXPECT_EQ(lines[size_t(2 + i)],
                  std::string(i < 10 ? "│  " : "│ ") + std::to_string(i) + " Secs  │ 0 │\r");
    EXPECT_EQ(lines[13], "│ >10 Secs │ 0 │\r");

    // The failed line, cut to 74 characters, in its own table at the end.
    const auto failed = Lines(out.substr(out.find("│ Failed tests")));
    ASSERT_EQ(failed.size(), 4u);
    EXPECT_EQ(failed[2], "│ " + missed.substr(0, 74) + " │\r");
    EXPECT_EQ(failed[3].rfind("└", 0), 0u);
}

TEST_F(SuiteRun, EvalSuiteStepsThroughThePositionsUntilQ) {
    struct Case {
        std::string answers;
        int prompts;
        const char* finalFen;
        const char* unread;
    };
    const Case cases[] = {
        // The blank line is no position; the file's end ends the run.
        {"\n\n\nnext\n", 3, "8/8/8/8/8/8/8/K6k b - -", "next|"},
        {"\nQ\nnext\n", 2, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
         "next|"},
        {"q\n", 1, "4k3/8/8/8/8/8/4P3/4K3 w - -", ""},
    };
    for (const Case& c : cases) {
        engine.SetPosition(StartFen);
        Feed(EvalSuiteFile + "\n" + c.answers);
        const std::string out = Dispatch(loop, "valsuite");
        EXPECT_EQ(Occurrences(out, "│ Press <Enter> (Q to finish) │"), c.prompts) << c.answers;
        EXPECT_EQ(Occurrences(out, "Static Eval"), c.prompts)
            << c.answers;  // a board before each prompt
        EXPECT_EQ(out.find("FEN refused"), std::string::npos) << out;
        const std::string fen =
            engine.GetPosition().Fen();  // board, side, castling and en passant fields
        EXPECT_EQ(fen.substr(0, fen.rfind(' ', fen.rfind(' ') - 1)), c.finalFen) << c.answers;
        EXPECT_EQ(Unread(), c.unread) << c.answers;
    }
    Feed("\n");  // no file name
    EXPECT_EQ(Dispatch(loop, "v").find("Press"), std::string::npos);
}

}  // namespace
