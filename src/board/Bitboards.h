#pragma once
// Bitboard primitives, magic sliding attacks and the attack, line, mask and distance tables.

#include <array>
#include <bit>

#include "board/Types.h"

// Knight targets of every square.
inline constexpr std::array<Bitboard, 64> KnightAttacks = [] {
    std::array<Bitboard, 64> t{};
    const int jumps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                             {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (int s = 0; s < 64; s++)
        for (const auto& j : jumps) {
            int f = (s & 7) + j[0], r = (s >> 3) + j[1];
            if (f >= 0 && f < 8 && r >= 0 && r < 8) t[s] |= Bitboard(1) << (r * 8 + f);
        }
    return t;
}();
static_assert(KnightAttacks[0] == 0x20400ULL);

// ---------------------------------------------------------------- start-up tables

extern Bitboard RookPseudoAttacks[64];
extern Bitboard BishopPseudoAttacks[64];
extern Bitboard RookMask[64];
extern Bitboard BishopMask[64];
extern uint64_t RookMagic[64];
extern uint64_t BishopMagic[64];
extern Bitboard RookAttackTable[64][4096];   // [square][magic index]
extern Bitboard BishopAttackTable[64][512];  // [square][magic index]
extern Bitboard KingAttacks[64];
extern Bitboard PawnAttacks[2][64];  // [colour][square]
extern Bitboard KingZone[64];
extern uint8_t Distance[64][64];      // king distance
extern uint8_t FileDistance[64][64];  // absolute file difference
extern Bitboard Between[64][64];      // squares strictly between two aligned squares
extern Bitboard Line[64][64];         // whole line through two aligned squares, edge to edge
extern Bitboard ForwardRanks[2][64];  // [colour][square]
extern Bitboard AdjacentFiles[64];
extern Bitboard PassedPawnMask[2][64];  // [colour][square]

// ---------------------------------------------------------------- primitives

constexpr int PopCount(Bitboard b) { return std::popcount(b); }

constexpr Square LowestBit(Bitboard b) {
    assert(b != 0);
    return std::countr_zero(b);
}

constexpr Square HighestBit(Bitboard b) {
    assert(b != 0);
    return 63 - std::countl_zero(b);
}

// Returns the lowest square of b and removes it from b.
inline Square PopLowestBit(Bitboard& b) {
    Square s = LowestBit(b);
    b &= b - 1;
    return s;
}

inline Bitboard RookAttacks(Square s, Bitboard occ) {
    assert(s >= 0 && s < 64);
    return RookAttackTable[s][((occ & RookMask[s]) * RookMagic[s]) >> 52];
}

inline Bitboard BishopAttacks(Square s, Bitboard occ) {
    assert(s >= 0 && s < 64);
    return BishopAttackTable[s][((occ & BishopMask[s]) * BishopMagic[s]) >> 55];
}

inline Bitboard QueenAttacks(Square s, Bitboard occ) {
    return RookAttacks(s, occ) | BishopAttacks(s, occ);
}

// Attack set of a knight, bishop, rook, queen or king (any other type) on s for occupancy occ.
inline Bitboard AttacksOfType(int type, Square s, Bitboard occ) {
    switch (type) {
        case Knight:
            return KnightAttacks[s];
        case Bishop:
            return BishopAttacks(s, occ);
        case Rook:
            return RookAttacks(s, occ);
        case Queen:
            return QueenAttacks(s, occ);
        default:
            return KingAttacks[s];
    }
}

// ---------------------------------------------------------------- procedures

// Loads the magic multipliers and fills the sliding attack tables.
void InitMagics();

// Fills the other attack, line, mask and distance tables.
void InitBitboards();
