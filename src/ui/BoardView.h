#pragma once
// The coloured board picture and the statistics table.

#include "engine/Engine.h"

constexpr int BoardRows = 54;
constexpr int BoardColumns = 78;

// One character of the board picture: a code page 437 byte and a colour index.
struct BoardCell {
    char ch;
    int colour;
};

// Draws a position into the picture (row 0 at the top, column 0 at the left).
void DrawBoard(const Position& pos, BoardCell (&canvas)[BoardRows][BoardColumns]);

// Shows the game position and its statistics.
void ShowBoard(Engine& engine);
