#pragma once
// The king-and-pawn-versus-king bitbase, solved at start-up.

#include <cstdint>

// Entries of the two KPK tables: 0 undecided (a draw after the build), 1..252 the pass in
// which a win for the pawn side was decided, and these marks.
constexpr uint8_t KpkPawnCapture = 253;  // lone king to move takes the undefended pawn
constexpr uint8_t KpkNoMove = 254;       // the side to move has no legal move
constexpr uint8_t KpkImpossible = 255;   // no such position

// Raw entry of a normalised position (pawn on files a-d, ranks 2-7; side 0 = pawn side
// to move, 1 = lone king); KpkImpossible for a pawn square without an index.
uint8_t KpkEntry(int side, int pawnSquare, int strongKing, int loneKing);

// Number of retrograde passes the last build made.
int KpkPasses();

// Solves KPK by retrograde analysis into the two tables.
void BuildKpkBitbase();

// Value for the side to move (0 strong side, 1 lone king) of a normalised position:
// positive win for the side to move, negative loss, 0 draw.
int ProbeKpk(int side, int pawnSquare, int strongKing, int loneKing);
