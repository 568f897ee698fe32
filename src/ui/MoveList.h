#pragma once
// The list command: legal moves with coordinates, SAN and a one-ply score.

#include "engine/Engine.h"

// Lists the legal moves of the game position, best one-ply score first.
void ShowMoveList(Engine& engine);
