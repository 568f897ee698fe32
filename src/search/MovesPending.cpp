// Temporary weak stand-ins for the move generator so the search links before it lands.
// Removed when the real generator is merged.

#include "moves/UnitMoves.h"

#define PENDING __attribute__((weak))

PENDING int GenerateQuiets(int, Bitboard, MoveEntry*) { return 0; }
PENDING int GenerateCaptures(int, Bitboard, MoveEntry*) { return 0; }
PENDING int GenerateEvasions(int, MoveEntry*) { return 0; }
PENDING int GenerateQuietChecks(int, Bitboard, const CheckInfo&, MoveEntry*) { return 0; }
PENDING int GenerateLegal(int, MoveEntry*) { return 0; }
PENDING bool IsLegal(Move, Bitboard) { return false; }
PENDING bool GivesCheck(Move, const CheckInfo&) { return false; }
PENDING bool IsPseudoLegal(Move) { return false; }
PENDING int See(Move) { return 0; }
PENDING int SeeSign(Move) { return 0; }
PENDING void SaveState(UndoInfo&) {}
PENDING void MakeMove(Move, UndoInfo&, bool) {}
PENDING void UnmakeMove(Move, const UndoInfo&) {}
PENDING void MakeNullMove() {}
PENDING void UnmakeNullMove(const UndoInfo&) {}
