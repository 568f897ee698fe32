// Board view (placeholder until the board view lands).

#include "frontend/BoardView.h"

void ShowBoard() {}
