#pragma once
// Tables drawn with box characters.

#include <string>
#include <string_view>
#include <vector>

// A table to fill row by row and print: a boxed title, an optional header row, the data rows.
class Table {
  public:
    // right[c] = column c is right-aligned.
    Table(std::string_view tableTitle, std::vector<bool> rightAligned);

    // Adds the header row.
    void AddHeaderRow(const std::vector<std::string>& cells);

    // Adds a data row.
    void AddRow(const std::vector<std::string>& cells);

    // Draws the table and empties its rows.
    void Print();

  private:
    std::string title;
    std::vector<bool> right;
    std::vector<std::vector<std::string>> rows;  // without the title row
    int headerRow = -1;                          // index into rows
};
