#pragma once
// Pawn structure: the pawn hash, king shelter and passed-pawn scoring.

#include <cstdint>
#include <vector>

#include "board/Position.h"

// One pawn-hash entry: pawn-structure facts of one pawn configuration. The fields take 42
// bytes; natural alignment makes the entry 48 (the board view reports 44 per entry).
struct PawnHashEntry {
    uint64_t key;  // pawn key that filled the entry
    int16_t mg;    // pawn-structure score, White's view
    int16_t eg;
    Bitboard passed;          // passed pawns of both colours
    uint8_t shelter[2];       // cached shelter danger per colour (0..224)
    int8_t kingSquare[2];     // king square of each cached shelter; -1 = none
    uint8_t castlingBits[2];  // castling bits of each cached shelter; 255 = none
    Bitboard span[2];         // pawn attack span per colour
};
static_assert(sizeof(PawnHashEntry) == 48);

// Connected-pawn bonus, [relative rank 0..8][unopposed][phalanx][supporting pawns 0..2].
extern int32_t ConnectedMg[9][2][2][3];
extern int32_t ConnectedEg[9][2][2][3];

// Builds the connected-pawn tables.
void InitPawnTables();

// Entries of a pawn hash unless sized otherwise.
constexpr int DefaultPawnEntries = 32768;

// The pawn hash: pawn-structure facts cached per pawn key.
class PawnTable {
  public:
    PawnTable() { Resize(DefaultPawnEntries); }

    // Makes the table count (a power of two) zero-filled entries whose shelter caches are empty.
    void Resize(int count);

    // Number of entries.
    int Size() const { return int(entries.size()); }

    // The entry of the position's pawns, computed on a miss.
    PawnHashEntry& Probe(const Position& pos);

  private:
    std::vector<PawnHashEntry> entries;
    uint64_t mask = 0;
};

// Shelter danger (0..224) of the king of colour; may update the entry's cache.
int KingShelter(const Position& pos, PawnHashEntry& entry, int colour);

// Adds the passed-pawn terms to mg and eg (White's view).
void EvaluatePassedPawns(const Position& pos, int& mg, int& eg, Bitboard passed,
                         Bitboard whiteAttacks, Bitboard blackAttacks);
