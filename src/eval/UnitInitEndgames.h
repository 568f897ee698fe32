#pragma once
// The king-and-pawn-versus-king bitbase, solved at start-up.

// Solves KPK by retrograde analysis into the two tables.
void BuildKpkBitbase();

// Value for the side to move (0 strong side, 1 lone king) of a normalised position:
// positive win for the side to move, negative loss, 0 draw.
int ProbeKpk(int side, int pawnSquare, int strongKing, int loneKing);
