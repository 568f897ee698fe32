#pragma once
// Static evaluation of a position, with the pawn and material caches it reads and the choice
// between the hand-written evaluation and the network.

#include <cstdint>

#include "board/Position.h"
#include "eval/Material.h"
#include "eval/Network.h"
#include "eval/Pawns.h"

// The pawn and material hashes of one searcher, and its network accumulators: while network has
// a net (UseNNUE), Evaluate asks the net, else the hand-written evaluation answers. The
// special-endgame evaluators (bare king, bishop and knight, queen against rook, the pawn
// endings they know) answer before either: they know how to win what the net only calls good.
struct EvalCaches {
    PawnTable pawns;
    MaterialTable material;
    NetworkStack network;

    // Sizes both tables (entry counts, powers of two) and empties them.
    void Resize(int pawnEntries, int materialEntries) {
        pawns.Resize(pawnEntries);
        material.Resize(materialEntries);
    }
};

// Mobility bonuses, [piece type knight..queen][attacked squares in the mobility area].
extern int32_t MobilityMg[7][28];
extern int32_t MobilityEg[7][28];

// The terms of one evaluation, for tests and diagnostics. Pairs are {mg, eg}; [colour] terms
// are credited to that colour (White's minus Black's enters the score).
struct EvalTrace {
    int evalCode;          // special-endgame evaluator used (then only the result is set)
    int imbalance[2];      // material-table imbalance, White's view
    int pieceSquare[2];    // piece-square sums, White's view
    int pawnStructure[2];  // pawn-table score, White's view
    int mobility[2][2];    // [colour][mg, eg]
    int pieces[2][2];      // knight, bishop and rook terms
    int kingSafety[2][2];  // shelter and king danger against the enemy king
    int kingDanger[2];     // danger against the enemy king; 0 when not reached
    int passedPawns[2];    // passed-pawn terms, White's view
    int threats[2][2];     // threats and safe pawn threats
    int attackerCount[2];  // king attackers
    Bitboard kingRing[2];  // after removing the squares doubly attacked by own pawns
    Bitboard mobilityArea[2];
    int mg, eg;       // totals before scaling
    int scaleFactor;  // factor applied to eg (64 = none)
    int phase;
    int blended;  // White's view, before the tempo
    int result;   // the value Evaluate returns
};

// King-danger bonus {mg, eg} credited to the attacker: nothing up to a danger of 100.
struct DangerBonus {
    int mg, eg;
};
constexpr DangerBonus KingDangerBonus(int danger) {
    return danger > 100 ? DangerBonus{danger * danger / 10000, danger / 50} : DangerBonus{0, 0};
}

// Scale factor (0..64) for the endgame part of the position: the stronger side's
// (White when eg > 0, else Black) factor from the material table, or when that is 64 the
// factor for opposite-coloured bishops or for few pawns. passed = passed pawns of both sides.
int EndgameScaleFactor(const Position& pos, int eg, int scaleWhite, int scaleBlack,
                       Bitboard passed);

// Builds the mobility tables.
void InitEvaluation();

// Static score of the position for the side to move: the network's when caches.network has a net,
// else the hand-written evaluation's.
int Evaluate(const Position& pos, EvalCaches& caches);

// The hand-written evaluation alone, whatever caches.network holds.
int EvaluateHandWritten(const Position& pos, EvalCaches& caches);

// Evaluate, also filling trace with the terms.
int EvaluateWithTrace(const Position& pos, EvalCaches& caches, EvalTrace& trace);
