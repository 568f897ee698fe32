#pragma once
// Move generation by kind, and the test of moves from the hash table and the killer slots.

#include "board/Position.h"

// Quiet moves to targets (empty squares); side to move not in check. Each generator writes from
// list[start] on and returns the number of moves it added.
int GenerateQuiets(const Position& pos, int start, Bitboard targets, MoveEntry* list);

// Captures of targets (enemy pieces), en passant and queen-promotion pushes; not in check.
int GenerateCaptures(const Position& pos, int start, Bitboard targets, MoveEntry* list);

// Check evasions; side to move in check.
int GenerateEvasions(const Position& pos, int start, MoveEntry* list);

// Quiet moves that give check; not in check; targets = empty squares.
int GenerateQuietChecks(const Position& pos, int start, Bitboard targets, const CheckInfo& ci,
                        MoveEntry* list);

// All legal moves, in generation order.
int GenerateLegal(const Position& pos, int start, MoveEntry* list);

// Whether a move from the hash table or a killer slot may be tried here.
bool IsPseudoLegal(const Position& pos, Move move);
