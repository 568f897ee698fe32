#pragma once
// Evaluators and scaling functions of the special endgames.

// Score for the side to move of a recognised endgame (codes 1..11); 0 for other codes.
int EvaluateSpecialEndgame(int code, int egImbalance);

// Lowers the scale factors (White's, Black's) of a recognised endgame.
void ScaleSpecialEndgame(int code, int& scaleWhite, int& scaleBlack);
