#pragma once
// The coloured board picture and the statistics table.

// Draws the current position and its statistics.
void ShowBoard();
