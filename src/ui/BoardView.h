#pragma once
// The coloured board picture and the statistics table, and the compact board of small terminals.

#include <string>
#include <vector>

#include "engine/Engine.h"

constexpr int BoardRows = 54;
constexpr int BoardColumns = 78;

// One character of the board picture: a code page 437 byte and a colour index.
struct BoardCell {
    char ch;
    int colour;
};

// Rows of the statistics table under the large picture.
constexpr int StatisticsRows = 12;

// Draws a position into the picture (row 0 at the top, column 0 at the left); the squares of
// lastMove (0: none) get the colours of the last move.
void DrawBoard(const Position& pos, BoardCell (&canvas)[BoardRows][BoardColumns],
               Move lastMove = 0);

// The compact board of a small terminal: 11 lines of at most 79 columns, one character a piece
// (upper case white, lower case black, "." an empty square), the squares of the last move in
// brackets, and beside the board the move number, the side to move, the last move, the static
// evaluation and the hash tables.
std::vector<std::string> CompactBoardLines(Engine& engine);

// Whether a terminal of rows x columns shows the large picture and its statistics whole.
bool LargeBoardFits(int rows, int columns);

// Shows the game position and its statistics: the large picture where the terminal has room for
// it (or when the output is no terminal), else the compact board.
void ShowBoard(Engine& engine);
