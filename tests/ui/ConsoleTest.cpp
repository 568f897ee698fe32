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

TEST(Banner, BuildTimeIsShownInUtcAndSaysSo) {
    EXPECT_EQ(FormatBuildTime(1798759800LL), "2026-12-31 23:30:00 UTC");
    EXPECT_EQ(FormatBuildTime(0), "1970-01-01 00:00:00 UTC");
    EXPECT_EQ(BannerText(), "Norvex " NORVEX_VERSION "\r\n\r\nCompiled at 2026-12-31 23:30:00 UTC");
}

}  // namespace
