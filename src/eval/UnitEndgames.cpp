// Special endgames (neutral placeholder until the endgame evaluation lands).

#include "eval/UnitEndgames.h"

int EvaluateSpecialEndgame(int, int) { return 0; }

void ScaleSpecialEndgame(int, int&, int&) {}
