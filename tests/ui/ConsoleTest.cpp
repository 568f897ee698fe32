// Output primitives, the table printer, line input and the banner.

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/ConsoleSupport.h"
#include "ui/Console.h"
#include "ui/Table.h"

namespace {

// The table printer's output as lines, with the line ends kept visible.
std::string Printed(Table& table) {
    return Captured([&] { table.Print(); });
}

TEST(Console, PadText) {
    EXPECT_EQ(PadText("ab", 4), "ab  ");
    EXPECT_EQ(PadText("ab", -4), "  ab");
    EXPECT_EQ(PadText("abcdef", 4), "abcdef");
    EXPECT_EQ(PadText("abcdef", -4), "abcdef");
    EXPECT_EQ(PadText("", 0), "");
}

TEST(Console, BoxAndLineEnds) {
    StartOutputCapture();
    WriteBox("Hi", false);
    WriteTextLine("x");
    WriteRawLine("y");
    WriteRaw("z");
    EXPECT_EQ(StopOutputCapture(), "┌────┐\n│ Hi │\n└────┘\nx\r\ny\nz");
}

TEST(TablePrinter, RowWidthSetsTheFrame) {
    // Title "Stats" over columns of widths 5 and 3: every line is 15 characters wide.
    Table table("Stats", {false, true});
    table.AddRow({"Ply", "2"});
    table.AddRow({"Hash", "128"});
    table.AddRow({"Eval", "7"});
    table.AddRow({"Short", "0"});
    EXPECT_EQ(Printed(table),
              "┌─────────────┐\n"
              "│ Stats       │\n"
              "├───────┬─────┤\n"
              "│ Ply   │   2 │\r\n"
              "│ Hash  │ 128 │\r\n"
              "│ Eval  │   7 │\r\n"
              "│ Short │   0 │\r\n"
              "└───────┴─────┘\n");
}

TEST(TablePrinter, HeaderRowAndWideTitle) {
    // The title box is wider than the row lines: line 3 closes it with a run of ─ and ┘.
    Table table("Legal moves: 0", {true, false});
    table.AddHeaderRow({"#", "ean"});
    table.AddRow({"1", "e2e4"});
    EXPECT_EQ(Printed(table),
              "┌────────────────┐\n"
              "│ Legal moves: 0 │\n"
              "├───┬──────┬─────┘\n"
              "│ # │ ean  │\r\n"
              "├───┼──────┤\n"
              "│ 1 │ e2e4 │\r\n"
              "└───┴──────┘\n");
}

TEST(TablePrinter, TitleOnlyTableHasNoBottomLine) {
    Table table("Nothing here", {false});
    EXPECT_EQ(Printed(table),
              "┌──────────────┐\n"
              "│ Nothing here │\n"
              "├──┬───────────┘\n"
              "\r\n");
}

class PipeInput : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pipe(fds), 0);
        previous = SetInputDescriptor(fds[0]);
    }
    void TearDown() override {
        if (fds[1] >= 0) close(fds[1]);
        close(fds[0]);
        SetInputDescriptor(previous);
    }
    void Send(const std::string& bytes) { ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    void CloseWriter() {
        close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
    int previous = 0;
};

TEST_F(PipeInput, LinesEndAtTheirFirstLineEndByte) {
    EXPECT_EQ(InputAvailable(), 0);
    Send("go\r\n");
    EXPECT_EQ(InputAvailable(), 3);
    EXPECT_EQ(ReadInput(3), "go");
    EXPECT_EQ(InputAvailable(), 1);
    EXPECT_EQ(ReadInput(1), "");
    EXPECT_EQ(InputAvailable(), 0);
    Send("par");
    EXPECT_EQ(InputAvailable(), 0);  // no line end yet
    Send("tial\nnext\n");
    EXPECT_EQ(InputAvailable(), 8);
    EXPECT_EQ(ReadInput(8), "partial");
    EXPECT_EQ(ReadInput(InputAvailable()), "next");
    EXPECT_FALSE(InputEnded());
}

TEST_F(PipeInput, LongInputYieldsTheFirstLineAlone) {
    std::string first(5000, 'a');
    Send(first + "\n" + std::string(6000, 'b') + "\n");
    ASSERT_EQ(InputAvailable(), 5001);
    EXPECT_EQ(ReadInput(5001), first);
}

TEST_F(PipeInput, EndOfInput) {
    Send("last line without end");
    CloseWriter();
    int n = InputAvailable();
    EXPECT_EQ(n, 21);
    EXPECT_EQ(ReadInput(n), "last line without end");
    EXPECT_EQ(InputAvailable(), 0);
    EXPECT_TRUE(InputEnded());
}

TEST(Banner, BuildTimeIsShownOneHourLater) {
    // 2026-12-31 23:30:00 UTC rolls over into the next year.
    EXPECT_EQ(FormatBuildTime(1798759800LL), "20270101 003000");
    EXPECT_EQ(FormatBuildTime(0), "19700101 010000");
    EXPECT_EQ(BannerText(), "Norvex 0.6.5\r\n\r\nCompiled at 20270101 003000");
}

}  // namespace
