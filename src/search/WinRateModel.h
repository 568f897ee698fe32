#pragma once
// The win/draw/loss model of the search's scores, fitted to the engine's self-play games
// (scripts/fit-wdl), and the normalised centipawns the engine reports.

#include "board/Position.h"

// Centipawns from here on are table wins (and from minus this, losses).
constexpr int TableScoreCp = 19000;

// Whose scores the model reads: the net's or the hand-written evaluation's, whose centipawns run
// two to three times as large for the same chances when much material is on the board.
enum class ScoreScale { Network, HandWritten };

// Chances of a win, a draw and a loss for the side to move, per mille (they sum to 1000).
struct WinDrawLoss {
    int win = 0;
    int draw = 1000;
    int loss = 0;
};

// The material of both sides: pawn 1, knight and bishop 3, rook 5, queen 9.
int MaterialCount(const Position& pos);

// The chances of the side to move with a score of cp (centipawns as the search reports them,
// before NormalisedCp) and this much material on the board, by the model of that evaluation.
// Table wins and losses (|cp| >= 19000) are certain.
WinDrawLoss ScoreWinDrawLoss(int cp, int material, ScoreScale scale = ScoreScale::Network);

// The chances of a mate in moves (negative: being mated; 0: mated now).
WinDrawLoss MateWinDrawLoss(int moves);

// The centipawns shown for a score of cp with this much material: scaled so that 100 means a 50%
// chance of winning. Table wins and losses (|cp| >= 19000) stay as they are.
int NormalisedCp(int cp, int material, ScoreScale scale = ScoreScale::Network);

// How many of the hand-written evaluation's centipawns change the expected score as much as one of
// the net's near an even score with this much material on the board (by the two models; held
// within 0.5..2.5, where the fits run thin).
double HandWrittenPerNetCp(int material);
