#pragma once
// Move notation (SAN), playing moves named by text, the game record and the move list.

#include <vector>

#include "moves/MoveGen.h"

// A move played through the front end, with the undo record current when it was made.
struct GameRecordEntry {
    Move move;
    UndoInfo undo;
};

// Moves played through the front end since the position was last set; grows as needed.
extern std::vector<GameRecordEntry> GameRecord;

// SAN text of each of the first n legal moves of list, in list order.
std::vector<std::string> SanForMoves(const MoveEntry* list, int n);

// Plays the legal move named by text (SAN or coordinates) and records it; false if none.
bool PlayMoveText(const std::string& text);

// Takes back the last move of the game record, if any.
void UndoLastMove();

// The list command: legal moves with coordinates, SAN and a one-ply score.
void ShowMoveList();
