#pragma once
// Move generation by kind, the check facts of a position, and the legality and check tests.

#include "board/Position.h"

// Check facts of the side to move, filled once per node.
struct CheckInfo {
    Bitboard dcCandidates;     // own pieces whose move may uncover a check
    Bitboard checkSquares[7];  // [type 1..6] squares from which that piece type would give check
    Bitboard pinned;           // own pieces pinned to the own king
    Square enemyKingSquare;
};

// Pieces of colour that alone stand between an enemy slider and the king of kingColour.
Bitboard Blockers(const Position& pos, int colour, int kingColour);

// Fills the check facts of the side to move.
void FillCheckInfo(const Position& pos, CheckInfo& ci);

// Quiet moves to targets (empty squares); side to move not in check. Each generator writes from
// list[start] on and returns the number of moves it added.
int GenerateQuiets(const Position& pos, int start, Bitboard targets, MoveEntry* list);

// Captures of targets (enemy pieces), en passant and queen-promotion pushes; not in check.
int GenerateCaptures(const Position& pos, int start, Bitboard targets, MoveEntry* list);

// Check evasions; side to move in check.
int GenerateEvasions(const Position& pos, int start, MoveEntry* list);

// Quiet moves that give check; not in check; targets = empty squares.
int GenerateQuietChecks(const Position& pos, int start, Bitboard targets, const CheckInfo& ci, MoveEntry* list);

// All legal moves, in generation order.
int GenerateLegal(const Position& pos, int start, MoveEntry* list);

// Whether a generated move is legal given the pinned pieces.
bool IsLegal(const Position& pos, Move move, Bitboard pinned);

// Whether a move gives check, before it is made.
bool GivesCheck(const Position& pos, Move move, const CheckInfo& ci);

// Whether a move from the hash table or a killer slot may be tried here.
bool IsPseudoLegal(const Position& pos, Move move);

// Plays a legal move, working out whether it gives check; undo receives what the move changes.
void PlayLegalMove(Position& pos, Move move, UndoInfo& undo);
