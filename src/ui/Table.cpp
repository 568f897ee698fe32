// Tables drawn with box characters: a title row, an optional header row and the data rows.

#include "ui/Table.h"

#include <algorithm>

#include "ui/Console.h"

// Collects rows of text and draws them only in Print, since column widths depend on every cell.
// The alignment list fixes the number of columns: extra cells are ignored and missing ones drawn
// blank. The header is kept among the rows and found by its index. Print empties the rows but
// keeps title and alignment, so the table can be filled again.
Table::Table(std::string_view tableTitle, std::vector<bool> rightAligned)
    : title(tableTitle), right(std::move(rightAligned)) {}

void Table::AddHeaderRow(const std::vector<std::string>& cells) {
    headerRow = int(rows.size());
    rows.push_back(cells);
}

void Table::AddRow(const std::vector<std::string>& cells) { rows.push_back(cells); }

void Table::Print() {
    const size_t n = right.size();
    std::vector<size_t> w(n, 0);
    for (const auto& row : rows)
        for (size_t c = 0; c < n && c < row.size(); c++) w[c] = std::max(w[c], row[c].size());
    auto cell = [](const std::vector<std::string>& row, size_t c) {
        return c < row.size() ? row[c] : std::string();
    };
    std::vector<size_t> rules(n);  // each column's cell with its two margins
    // d is the width of the columns with their n + 1 borders, e that of the title with two borders
    // and two spaces. Columns 3 and 5 wide give d = 3 + 5 + 7 = 15; a title of 20 gives e = 24, so
    // the rule adds 24 - 15 - 1 = 8 lines and a corner.
    size_t d = n + 1;
    for (size_t c = 0; c < n; c++) {
        rules[c] = w[c] + 2;
        d += rules[c];
    }
    size_t e = title.size() + 4;
    size_t width = std::max(d, e);

    WriteRawLine(Framed(Box::TopLeft, std::string(width - 2, Box::Horizontal), Box::TopRight));
    WriteRawLine(Framed(Box::Vertical, " " + PadText(title, int(width - 3)), Box::Vertical));
    // Under a title wider than the columns, the rule goes on to the title's right edge.
    if (d >= e)
        WriteRawLine(RuleLine(Box::LeftTee, rules, Box::TopTee, Box::RightTee));
    else
        WriteRawLine(RuleLine(Box::LeftTee, rules, Box::TopTee, Box::TopTee) +
                     std::string(e - d - 1, Box::Horizontal) + Box::BottomRight);

    if (headerRow >= 0) {
        std::string header(1, Box::Vertical);
        for (size_t c = 0; c < n; c++) {
            header += ' ';
            header += PadText(cell(rows[size_t(headerRow)], c), int(w[c] + 1));
            header += Box::Vertical;
        }
        WriteRaw(header);
        WriteTextLine("");
        WriteRawLine(RuleLine(Box::LeftTee, rules, Box::Cross, Box::RightTee));
    }

    if (rows.empty()) {
        WriteTextLine("");
    } else {
        for (size_t r = 0; r < rows.size(); r++) {
            // The header was drawn above but still sits in rows.
            if (int(r) == headerRow) continue;
            std::string text(1, Box::Vertical);
            for (size_t c = 0; c < n; c++) {
                if (right[c]) {
                    // The padding includes the left margin, so either alignment fills w[c] + 2
                    // characters, as the rules expect.
                    text += PadText(cell(rows[r], c), -int(w[c] + 1));
                    text += ' ';
                } else {
                    text += ' ';
                    text += PadText(cell(rows[r], c), int(w[c] + 1));
                }
                text += Box::Vertical;
            }
            WriteRaw(text);
            WriteTextLine("");
        }
        WriteRawLine(RuleLine(Box::BottomLeft, rules, Box::BottomTee, Box::BottomRight));
    }
    rows.clear();
    // Goes with clearing the rows, or the old index would point at a later data row.
    headerRow = -1;
}
