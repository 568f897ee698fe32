#pragma once
// Evaluators and scaling functions of the special endgames.

#include "board/Position.h"

// Special-endgame codes of the material table (0 = none): evaluators, which replace the
// general evaluation, and scaling functions, which lower the endgame scale factors.
namespace EndgameCode {
// Evaluators.
constexpr int MateTheKing = 1;   // a side with at least a rook's worth against a bare king
constexpr int TwoKnights = 2;    // two knights against a bare king: a draw
constexpr int BishopKnight = 3;  // bishop and knight against a bare king
constexpr int QueenVsRook = 4;   // queen against rook, no pawns
constexpr int KingPawn = 9;      // king and pawn against king, from the bitbase
constexpr int RookVsPawn = 10;   // rook against a lone pawn
constexpr int QueenVsPawn = 11;  // queen against a lone pawn
// Scaling functions; each of the White/Black pairs lowers that colour's factor.
constexpr int RookPawns = 5;         // pawns only: rook pawns against a king in front
constexpr int BishopPawnsWhite = 7;  // a single bishop with pawns
constexpr int BishopPawnsBlack = 8;
constexpr int QueenVsRookPawns = 12;  // queen against rook and pawns
constexpr int RookPawnVsBishopWhite = 13;
constexpr int RookPawnVsBishopBlack = 14;
constexpr int TwoPawnsVsOneWhite = 15;  // rook and two pawns against rook and pawn
constexpr int TwoPawnsVsOneBlack = 16;
}  // namespace EndgameCode

// Bonus of a special ending known to be won (a bare king against mating material, a won king and
// pawn against king) on top of the material: above any material balance of the general
// evaluation, far below the mate scores. No special value exceeds MaxSpecialValue.
constexpr int KnownWin = 10000;
constexpr int MaxSpecialValue = 2 * KnownWin;

// Score for the side to move of a recognised endgame (an evaluator's code); 0 for other codes.
// The values include the material (the endgame piece-square sum, as the general evaluation
// counts it), so that a capture or promotion into a won special ending never lowers the score.
int EvaluateSpecialEndgame(const Position& pos, int code, int egImbalance);

// Lowers the scale factors (White's, Black's) of a recognised endgame.
void ScaleSpecialEndgame(const Position& pos, int code, int& scaleWhite, int& scaleBlack);
