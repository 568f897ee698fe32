// Pawn structure (neutral placeholder until the pawn evaluation lands).

#include "eval/UnitPawns.h"

#include <vector>

#include "frontend/Startup.h"

// Allocates the global pawn table and picks entries by the pawn key's low bits, without computing
// scores; InitPawnHash must run before ProbePawns, which goes through its pointer.
PawnHashEntry* PawnHash = nullptr;

namespace {
std::vector<PawnHashEntry> pawnTable;
}

void InitPawnTables() {}

void InitPawnHash() {
    pawnTable.assign(size_t(PawnHashEntries), PawnHashEntry{});
    PawnHash = pawnTable.data();
}

PawnHashEntry& ProbePawns() { return PawnHash[Position.pawnKey & uint64_t(PawnHashEntries - 1)]; }

int KingShelter(PawnHashEntry&, int) { return 0; }

void EvaluatePassedPawns(int&, int&, Bitboard, Bitboard, Bitboard) {}
