// The perft and divide tables, the number formatting and prompts of the test tools, and the
// perft suite over EPD files, fed through a pipe.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CommandLoop.h"
#include "board/Position.h"
#include "moves/MoveGen.h"
#include "support/ConsoleSupport.h"
#include "support/TestEngine.h"
#include "tools/EpdSuites.h"
#include "tools/Perft.h"
#include "ui/Console.h"
#include "ui/Format.h"
#include "ui/Prompts.h"
#include "util/Text.h"

namespace {

// Compares the text that the perft, divide and suite commands print with exact expected strings,
// and checks the number formatters and line prompts beneath them. Command tests send a line
// through Dispatch to a CommandLoop over a TestEngine and read the returned text. They then look
// at the engine's position, which perft and divide must leave as it was and a suite run moves on.
// Prompt tests first Feed their answers into the pipe, then run the code that reads them, and
// finally use Unread to see that no line too many was taken. Node counts are either known values
// or recounted with Perft.
const char* const KiwipeteFen =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// Code page 437 text as the console shows it.
std::string Shown(const std::string& raw) {
    // The raw row goes through WriteRaw while capture is on, so it gets the console's conversion
    // and can be compared with literals written in box characters.
    StartOutputCapture();
    WriteRaw(raw);
    return StopOutputCapture();
}

// ------------------------------------------------------------------ perft and divide tables

TEST(PerftTable, RowsAreFormattedCellByCell) {
    struct Case {
        int depth;
        int64_t nodes;
        uint64_t ms;
        const char* row;
    };
    // The rate follows from the other two values: 8,902 nodes in 3 ms are about 2.967 million per
    // second, shown as 2.97M. Zero milliseconds give a dash, as there is nothing to divide by.
    const Case cases[] = {
        {1, 20, 0, "│     1 │             20 │      0.000 │        - │"},
        {3, 8902, 3, "│     3 │          8,902 │      0.003 │    2.97M │"},
        {6, 119060324, 307, "│     6 │    119,060,324 │      0.307 │     388M │"},
        // Longer texts widen their cells instead of being cut.
        {12, 1234567890123, 3723004, "│    12 │ 1,234,567,890,123 │ 1h02m03.004 │     332M │"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(PerftRow(c.depth, c.nodes, c.ms)), c.row) << c.depth;
}

TEST(PerftTable, PerftCommandPrintsOneTimedRowPerDepth) {
    TestEngine engine;
    CommandLoop loop(engine);
    engine.SetPosition(KiwipeteFen);
    const std::string fen = engine.GetPosition().Fen();
    const auto lines = Lines(Dispatch(loop, "perft 3"));
    // Three lines of title box, three of table head, one row for each of the three depths and the
    // bottom border. The indexes below rely on this layout, hence the ASSERT.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n", Boxed("PERFT " + fen));
    EXPECT_EQ(lines[3], "┌───────┬────────────────┬────────────┬──────────┐");
    EXPECT_EQ(lines[4], "│ Depth │     Nodes      │    Time    │   NPS    │");
    EXPECT_EQ(lines[5], "├───────┼────────────────┼────────────┼──────────┤");
    const int64_t counts[3] = {48, 2039, 97862};
    for (int d = 1; d <= 3; d++) {
        // The time cell tells how long the depth took; the rest of the row must agree with it.
        const std::string& row = lines[size_t(5 + d)];
        // The row starts with a bar at offset 0, so searching from 1 finds the bar before the
        // nodes and the next search the one before the time. The time text fills the 10 characters
        // after that bar and its space.
        size_t cell = row.find("│ ", row.find("│ ", 1) + 1);
        ASSERT_NE(cell, std::string::npos) << row;
        std::string time = Trim(row.substr(cell + std::string("│ ").size(), 10));
        // Holds for depths that take less than ten seconds; the parsing below depends on the
        // single digit before the point. "0.003" gives 0 * 1000 + 3 = 3 ms.
        ASSERT_EQ(time.size(), 5u) << row;  // s.mmm
        uint64_t ms = std::stoull(time.substr(0, 1)) * 1000 + std::stoull(time.substr(2));
        // Building the row again from the time read back checks the rate cell too, without fixing
        // how fast the machine is.
        EXPECT_EQ(row, Shown(PerftRow(d, counts[d - 1], ms)));
    }
    EXPECT_EQ(lines[9], "└───────┴────────────────┴────────────┴──────────┘");
    EXPECT_EQ(engine.GetPosition().Fen(), fen);
}

// At depth 1 the table has no move rows, just the total of 20. The comparison is byte for byte,
// including the one border that ends in CR LF while the other lines end in LF.
TEST(PerftTable, DivideOneShowsOnlyTheTotal) {
    TestEngine engine;
    CommandLoop loop(engine);
    engine.SetPosition(StartFen);
    const std::string fen = engine.GetPosition().Fen();
    EXPECT_EQ(Dispatch(loop, "divide 1"), Boxed("DIVIDE " + fen) +
                                              "┌───────┬────────────────┬─────┐\n"
                                              "│ Move  │     Nodes      │   # │\n"
                                              "├───────┼────────────────┼─────┤\n"
                                              "└───────┼────────────────┼─────┘\r\n"
                                              "        │             20 │\n"
                                              "        └────────────────┘\n");
}

TEST(PerftTable, DivideListsEveryMoveInGenerationOrder) {
    struct Case {
        const char* fen;
        int depth;
        // Zero means the counts differ from move to move, and then just the total is compared with
        // a known value.
        int64_t eachMove;  // the count below every move, when they are all alike
        int64_t total;
    };
    const Case cases[] = {
        {StartFen, 2, 20, 400},
        // Five-character promotions widen the move cell by one.
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 2, 0, 40},
        {KiwipeteFen, 3, 0, 97862},
    };
    TestEngine engine;
    CommandLoop loop(engine);
    for (const Case& c : cases) {
        engine.SetPosition(c.fen);
        const std::string fen = engine.GetPosition().Fen();
        // A copy, so that the moves made below do not touch the engine's own position, whose FEN
        // is compared at the end.
        Position pos = engine.GetPosition();
        MoveList list;
        // The order of this list is the order expected in the table: list[i] belongs to the row
        // numbered i + 1.
        const int count = GenerateLegal(pos, 0, list);
        const auto lines = Lines(Dispatch(loop, "divide " + std::to_string(c.depth)));
        // Three lines of title box and three of table head come before the moves, three closing
        // lines after them. The start position with its 20 moves gives 29 lines.
        ASSERT_EQ(lines.size(), size_t(6 + count + 3)) << c.fen;
        EXPECT_EQ(lines[3], "┌───────┬────────────────┬─────┐");
        EXPECT_EQ(lines[4], "│ Move  │     Nodes      │   # │");
        int64_t total = 0;
        for (int i = 0; i < count; i++) {
            const Move move = list[i].move;
            UndoInfo undo;
            // The count below a move is a perft one ply shallower from the position after it. The
            // move must be taken back before the next turn, because the whole list was generated
            // for the position before it.
            pos.MakeMove(move, undo);
            const int64_t nodes = Perft(pos, c.depth - 1, nullptr);
            pos.UnmakeMove(move, undo);
            if (c.eachMove) {
                EXPECT_EQ(nodes, c.eachMove);
            }
            total += nodes;
            // Right-aligned in three columns, so 7 gets two spaces in front. The unsigned
            // subtraction below needs at most three digits, which holds because no chess position
            // has a thousand legal moves.
            std::string number = std::to_string(i + 1);
            EXPECT_EQ(lines[size_t(6 + i)],
                      "│ " + MoveToText(move) + "  │ " + Shown(FormatThousands(nodes, 14)) + " │ " +
                          std::string(3 - number.size(), ' ') + number + " │ ");
        }
        EXPECT_EQ(total, c.total);
        // The carriage return stays at the end of the text because the line was split at its line
        // feed.
        EXPECT_EQ(lines[size_t(6 + count)], "└───────┼────────────────┼─────┘\r");
        EXPECT_EQ(lines[size_t(7 + count)], "        │ " + FormatThousands(total, 14) + " │");
        EXPECT_EQ(lines[size_t(8 + count)], "        └────────────────┘");
        EXPECT_EQ(engine.GetPosition().Fen(), fen);
    }
}

TEST(PerftTable, DepthOutsideOneTo127PrintsOnlyTheUsage) {
    TestEngine engine;
    CommandLoop loop(engine);
    engine.SetPosition(KiwipeteFen);
    const uint64_t key = engine.GetPosition().key;
    for (const char* line :
         {"perft 0", "perft 128", "perft x", "perft", "p -1", "divide 0", "divide 128", "d x"}) {
        // The first letter tells the two commands apart, in the short forms "d" and "p" as well,
        // and so selects the usage text to expect.
        const bool divide = line[0] == 'd';
        EXPECT_EQ(Dispatch(loop, line),
                  Boxed(divide ? "Usage: divide <1..127>" : "Usage: perft <1..127>"))
            << line;
    }
    // Called directly, without the command line's parsing: PerftCommand itself has to refuse a
    // depth out of range.
    EXPECT_EQ(Captured([&] { PerftCommand(engine.GetPosition(), -5, false); }),
              Boxed("Usage: perft <1..127>"));
    EXPECT_EQ(engine.GetPosition().key, key);
}

// ------------------------------------------------------------------ number formatting

TEST(Formatting, Thousands) {
    struct Case {
        int64_t value;
        int width;
        const char* text;
    };
    // The width is a minimum and counts the sign and the commas: "-1,234,567" has 10 characters,
    // so width 14 puts four spaces in front. INT64_MIN is listed because its positive counterpart
    // does not fit in int64_t, so a formatter cannot simply negate it.
    const Case cases[] = {
        {0, 0, "0"},
        {999, 0, "999"},
        {8902, 0, "8,902"},
        {1000000, 0, "1,000,000"},
        {1002003, 0, "1,002,003"},
        {-5, 0, "-5"},
        {-1234567, 14, "    -1,234,567"},
        {999, 5, "  999"},
        {123456789, 3, "123,456,789"},  // never cut
        {1000, -8, "1,000"},            // a negative width leaves it unchanged
        {INT64_MIN, 0, "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatThousands(c.value, c.width), c.text) << c.value << " " << c.width;
}

TEST(Formatting, Elapsed) {
    struct Case {
        uint64_t ms;
        const char* text;
    };
    // Minutes appear from 60,000 ms and hours from 3,600,000 ms; the parts after the leading one
    // are padded with zeros. 3,723,004 ms is 1 hour, 2 minutes and 3.004 seconds, hence
    // "1h02m03.004".
    const Case cases[] = {
        {0, "0.000"},
        {7, "0.007"},
        {1234, "1.234"},
        {59999, "59.999"},
        {60000, "1m00.000"},
        {61234, "1m01.234"},
        {3599999, "59m59.999"},
        {3600000, "1h00m00.000"},
        {3600500, "1h00m00.500"},
        {3723004, "1h02m03.004"},
        {36061001, "10h01m01.001"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatElapsed(c.ms), c.text) << c.ms;
}

TEST(Formatting, NodesPerSecond) {
    struct Case {
        uint64_t ms;
        int64_t nodes;
        const char* text;
    };
    // Rates below 1000 are whole numbers; above that, k and M carry three significant digits, so
    // 9,994 reads 9.99k, 12,345 reads 12.3k and 123,456 reads 123k. M is the largest unit here, so
    // its digits grow instead: 123457M.
    const Case cases[] = {
        {0, 5, "-"},
        {2000, 1, "0"},  // 0.5 rounds to the even 0
        {2000, 3, "2"},  // 1.5 rounds to the even 2
        {3, 2, "667"},
        {1000, 999, "999"},
        {1000, 1000, "1.00k"},
        {1000, 1005, "1.00k"},  // 100.5 hundredths round to the even 100
        {1000, 1015, "1.02k"},
        {2, 3, "1.50k"},
        {3, 10, "3.33k"},
        {1000, 9994, "9.99k"},
        {1000, 9995, "10.0k"},  // would read 10.00k: the next band's form
        {1000, 12345, "12.3k"},
        {1000, 123456, "123k"},
        {1000, 999499, "999k"},
        {1000, 1234567, "1.23M"},
        {1000, 12345678, "12.3M"},
        {1000, 123456789, "123M"},
        {1000, 123456789012, "123457M"},  // above 2^32 per second: no wrap-around
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNps(c.ms, c.nodes), c.text) << c.ms << " ms, " << c.nodes << " nodes";
}

// ------------------------------------------------------------------ prompts and the suite

// Standard input replaced by a pipe the test writes, and a scratch directory.
class PipedPrompt : public PipedInput {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // has chosen.
        char pattern[] = "/tmp/norvex-perft-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        PipedInput::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::string MakeFile(const std::string& name, const std::string& text = "") {
        std::string path = dir + "/" + name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a test opens it by its path.
        std::ofstream(path) << text;
        return path;
    }
    std::string dir;
};

const std::string FilePrompt = "\r\nSuite file (.epd is optional) or <ENTER> to abort: ";

TEST_F(PipedPrompt, AskFileNameRepeatsUntilTheFileExists) {
    const std::string plain = MakeFile("Suite.epd");
    const std::string upper = MakeFile("CAPS.EPD");
    struct Case {
        std::string input;
        std::string name;
        std::string output;
    };
    // A name without extension gets ".epd" in lower case. That is why "/CAPS" is not found
    // although CAPS.EPD exists, while the full name CAPS.EPD is accepted. A name that is not found
    // leads to a message and a new prompt, so FilePrompt occurs once per line read.
    const Case cases[] = {
        {"\n", "", FilePrompt},
        {"", "", FilePrompt},  // end of input aborts too
        {dir + "/Suite\n", plain, FilePrompt},
        {"  " + plain + "  \n", plain, FilePrompt},
        {upper + "\n", upper, FilePrompt},  // the extension is recognised in any case
        {"missing\n" + dir + "/CAPS\n\n", "",
         FilePrompt + "\r\nError: file \"missing.epd\" not found.\r\n" + FilePrompt +
             "\r\nError: file \"" + dir + "/CAPS.epd\" not found.\r\n" + FilePrompt},
        // Carriage return and line feed end one line: the second name is read, not an empty line.
        {"missing\r\n" + dir + "/Suite\r\n", plain,
         FilePrompt + "\r\nError: file \"missing.epd\" not found.\r\n" + FilePrompt},
    };
    for (const Case& c : cases) {
        Feed(c.input);
        StartOutputCapture();
        std::string name = AskFileName("Suite file", "epd");
        EXPECT_EQ(StopOutputCapture(), c.output) << c.input;
        EXPECT_EQ(name, c.name) << c.input;
    }
}

TEST_F(PipedPrompt, PromptLineShowsABoxAndReadsOneLine) {
    // The command that opened the prompt ended with CR LF; its line feed is not the answer.
    Feed("pe\r\nq\r\nnext\n");
    EXPECT_EQ(WaitForLine(), "pe");
    StartOutputCapture();
    EXPECT_EQ(PromptLine("Press <Enter> (Q to finish)"), "q");
    EXPECT_EQ(StopOutputCapture(), Boxed("Press <Enter> (Q to finish)"));
    EXPECT_EQ(Unread(), "next|");  // the rest stays for the command loop
    // Unread has taken what was left in the pipe, so this prompt meets the end of input and
    // returns an empty string.
    StartOutputCapture();
    EXPECT_EQ(PromptLine("Again"), "");  // end of input
    StopOutputCapture();
}

// One row of a suite table: node count, expected count and verdict.
struct SuiteRow {
    int64_t nodes;
    int64_t expected;
    // The verdict as printed, not worked out from the two numbers, so a verdict that contradicts
    // its own row shows up in the comparison.
    bool exact;
    bool operator==(const SuiteRow&) const = default;
};

void PrintTo(const SuiteRow& r, std::ostream* os) {
    *os << "{" << r.nodes << ", " << r.expected << ", " << (r.exact ? "exact" : "wrong") << "}";
}

// The rows of every suite table in the output.
std::vector<SuiteRow> SuiteRows(const std::string& output) {
    std::vector<SuiteRow> rows;
    for (const std::string& line : Lines(output)) {
        // A line counts as a table row when it holds a verdict cell; titles, heads, borders and
        // messages have none and are skipped.
        bool exact = line.find("│ PERFect! │") != std::string::npos;
        if (!exact && line.find("│ *WRONG!* │") == std::string::npos) continue;
        std::vector<std::string> cells;
        // Cuts the line at its bars. The bar takes several bytes in UTF-8, so the position moves
        // on by its full size. The cells are then depth, nodes, time, rate, expected nodes and
        // verdict, of which 1 and 4 are the two counts.
        for (size_t at = 0; (at = line.find("│", at)) != std::string::npos;) {
            at += std::string("│").size();
            cells.push_back(line.substr(at, line.find("│", at) - at));
        }
        auto number = [](std::string text) {
            // stoll stops at the first character that is no digit, so "97,862" would read as 97
            // with its comma left in.
            std::erase(text, ',');
            return std::stoll(Trim(text));
        };
        rows.push_back({number(cells[1]), number(cells[4]), exact});
    }
    return rows;
}

TEST_F(PipedPrompt, PerftSuiteReportsEachPositionAndStopsOnQ) {
    const std::string file = std::string(NORVEX_TEST_DATA) + "/perftsuite-faults.epd";
    std::vector<std::string> epd;
    // Blank lines are dropped, so epd[i] is the i-th entry counted from zero, which the expected
    // messages below quote.
    for (std::ifstream in(file); in;) {
        std::string line;
        if (std::getline(in, line) && !line.empty()) epd.push_back(line);
    }
    ASSERT_EQ(epd.size(), 7u);
    // A missing file, two unusable depths, depth 3; then Enter, "x", Enter, Enter, "q" after the
    // positions that do not match.
    Feed("nosuch\n" + file + "\n0\nabc\n3\n\nx\n\n\nq\nleftover\n");
    TestEngine engine;
    CommandLoop loop(engine);
    const std::string out = Dispatch(loop, "pe");

    auto occurrences = [&out](const std::string& text) {
        int n = 0;
        for (size_t i = 0; (i = out.find(text, i)) != std::string::npos; i += text.size()) n++;
        return n;
    };
    EXPECT_EQ(occurrences("Error: file \"nosuch.epd\" not found.\r\n"), 1);
    EXPECT_EQ(occurrences("Max Depth (1-127), <ENTER> to abort: "), 3);
    // Three rows for each of six positions. A count that the entry does not supply for a depth
    // appears as 0 and makes the row wrong, but counting still goes on to depth 3. After the
    // refused FEN the engine holds the position before it, so 14, 191 and 2812 come a second time,
    // now against expected counts of 1.
    const std::vector<SuiteRow> expected = {
        {20, 20, true}, {400, 400, true}, {8902, 8902, true},   // all exact
        {48, 48, true}, {2039, 0, false}, {97862, 0, false},    // depth 3 in the depth-2 field
        {15, 15, true}, {66, 0, false},   {1197, 0, false},     // fields missing
        {14, 14, true}, {191, 191, true}, {2812, 0, false},     // count not a number
        {14, 1, false}, {191, 1, false},  {2812, 1, false},     // refused FEN: the position stays
        {15, 15, true}, {66, 66, true},   {1197, 1198, false},  // a wrong count, then "q"
    };
    EXPECT_EQ(SuiteRows(out), expected);

    // The messages, in order.
    size_t at = 0;
    for (const std::string& text :
         {Boxed("1 positions analyzed, 1 counted exactly."),
          Boxed("Illegal depth <3>, 2 expected in: " + epd[1] + " - Aborting"),
          Boxed("Press <Enter> (Q to finish)"), Boxed("Bad entry error: " + epd[2] + " - Aborting"),
          Boxed("3 positions analyzed, 1 counted exactly."),
          Boxed("Illegal number of positions in: " + epd[3] + " - Aborting"),
          std::string(
              "info string FEN refused (Illegal number of Kings): 8/8/8/8/8/8/8/8 w - - 0 1; "
              "the position stays as it was\n"),
          Boxed("6 positions analyzed, 1 counted exactly.") +
              Boxed("Press <Enter> (Q to finish)")}) {
        // Searching from the end of the message before makes the order part of the test; text in
        // between is passed over.
        size_t found = out.find(text, at);
        ASSERT_NE(found, std::string::npos) << text;
        at = found + text.size();
    }
    EXPECT_EQ(at, out.size());  // nothing after the last prompt
    // Prompts after the mismatching positions only, and each message once.
    EXPECT_EQ(occurrences("Press <Enter> (Q to finish)"), 5);
    EXPECT_EQ(occurrences("Bad entry error"), 1);

    // The table of the first position, whole.
    const std::string first =
        Boxed("PERFT " + epd[0].substr(0, epd[0].find(';') - 1)) +
        "┌───────┬────────────────┬────────────┬──────────┬────────────────┐\n"
        "│ Depth │     Nodes      │    Time    │   NPS    │ Expected Nodes │\n"
        "├───────┼────────────────┼────────────┼──────────┼────────────────┼──────────┐\n";
    const size_t table = out.find(first);
    ASSERT_NE(table, std::string::npos);
    const auto tableLines = Lines(out.substr(table + first.size()));
    // The time and rate vary from run to run, so the row is compared up to the "0.0" that starts
    // its time, and then from the expected count on. This needs depth 1 to finish in under a tenth
    // of a second.
    EXPECT_EQ(tableLines[0].substr(0, tableLines[0].find("0.0")),
              "│     1 │             20 │      ");
    EXPECT_TRUE(tableLines[0].ends_with("│             20 │ PERFect! │")) << tableLines[0];
    EXPECT_EQ(tableLines[3],
              "└───────┴────────────────┴────────────┴──────────┴────────────────┴──────────┘");

    EXPECT_EQ(out.find("k6K"), std::string::npos);  // the line after "q" is never read
    EXPECT_EQ(engine.GetPosition().Fen().substr(0, 28),
              "4k3/8/8/8/8/8/8/4K2R w K - 0");  // the last position stays
    EXPECT_EQ(Unread(), "leftover|");
}

TEST_F(PipedPrompt, PerftSuiteWithEveryCountRightAsksNothing) {
    Feed(std::string(NORVEX_TEST_DATA) + "/perftsuite.epd\n2\nleftover\n");
    TestEngine engine;
    const std::string out = Captured([&] { PerftSuite(engine); });
    EXPECT_EQ(out.find("*WRONG!*"), std::string::npos);
    EXPECT_EQ(out.find("Press <Enter>"), std::string::npos);
    const std::string last = Boxed("132 positions analyzed, 132 counted exactly.");
    EXPECT_EQ(out.substr(out.size() - last.size()), last);
    // 132 positions with two depths each.
    EXPECT_EQ(SuiteRows(out).size(), 264u);
    EXPECT_EQ(Unread(), "leftover|");
}

TEST_F(PipedPrompt, PerftSuiteEndsQuietlyOnAnEmptyAnswer) {
    const std::string file = MakeFile("one.epd", std::string(StartFen) + " ;D1 20\n");
    TestEngine engine;
    // No file name, no depth, and a depth above 127 followed by the end of input.
    for (const std::string& input : {std::string("\n"), file + "\n\n", file + "\n200\n"}) {
        Feed(input);
        // Differs from the start position in the file, so the last check below would notice if an
        // aborted run had set up the file's position.
        engine.SetPosition(KiwipeteFen);
        const std::string out = Captured([&] { PerftSuite(engine); });
        EXPECT_EQ(out.find("PERFT"), std::string::npos) << input;
        // The depth is asked for exactly when a file was named; both sides are true just for the
        // input that names none.
        EXPECT_EQ(out.find("Max Depth") == std::string::npos, input == "\n") << input;
        EXPECT_TRUE(engine.GetPosition().Fen().starts_with("r3k2r/p1ppqpb1/")) << input;
    }
}

}  // namespace
