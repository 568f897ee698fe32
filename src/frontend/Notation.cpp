// Move notation and the game record (placeholder until move entry lands).

#include "frontend/Notation.h"

std::vector<GameRecordEntry> GameRecord;

std::vector<std::string> SanForMoves(const MoveEntry*, int) { return {}; }

bool PlayMoveText(const std::string&) { return false; }

void UndoLastMove() {}

void ShowMoveList() {}
