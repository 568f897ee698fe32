#pragma once
// Squares, bitboards, bit primitives, the precomputed attack and mask tables and the timer.

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

using Bitboard = uint64_t;
using Square = int;  // a1 = 0, b1 = 1, ..., h8 = 63; -1 = no square

// clang-format off
enum : Square {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
    NoSquare = -1
};
// clang-format on

constexpr int White = 0;
constexpr int Black = 1;

// Piece types; signed piece codes are +type for White, -type for Black, 0 empty.
constexpr int Pawn = 1;
constexpr int Knight = 2;
constexpr int Bishop = 3;
constexpr int Rook = 4;
constexpr int Queen = 5;
constexpr int King = 6;

// ---------------------------------------------------------------- constant tables

// Single-square set; SquareBB(-1) is the empty set.
constexpr Bitboard SquareBB(Square s) {
    assert(s >= -1 && s < 64);
    return s < 0 ? 0 : Bitboard(1) << s;
}

constexpr Bitboard RankMask[8] = {0xFFULL,         0xFF00ULL,         0xFF0000ULL,
                                  0xFF000000ULL,   0xFF00000000ULL,   0xFF0000000000ULL,
                                  0xFF000000000000ULL, 0xFF00000000000000ULL};
constexpr Bitboard FileMask[8] = {
    0x0101010101010101ULL,      0x0101010101010101ULL << 1, 0x0101010101010101ULL << 2,
    0x0101010101010101ULL << 3, 0x0101010101010101ULL << 4, 0x0101010101010101ULL << 5,
    0x0101010101010101ULL << 6, 0x0101010101010101ULL << 7};
constexpr Bitboard EdgeRanks = 0xFF000000000000FFULL;
constexpr Bitboard EdgeFiles = 0x8181818181818181ULL;
constexpr Bitboard DarkSquares = 0xAA55AA55AA55AA55ULL;
constexpr Bitboard LightSquares = 0x55AA55AA55AA55AAULL;
constexpr Bitboard CenterSquares = 0x0000001818000000ULL;
constexpr Bitboard InnerMidRanks = 0x00007E7E7E000000ULL;
constexpr Bitboard CenterFiles[2] = {0x3C3C3C3C3C3C3C3CULL, 0x3C3C3C3C3C3C3C3CULL};

// 1-based file (a = 1) and rank (rank 1 = 1) of a square.
constexpr int FileOf(Square s) { return (s & 7) + 1; }
constexpr int RankOf(Square s) { return (s >> 3) + 1; }

// Rank of a square counted from the colour's own side (1..8).
constexpr int RelativeRank(int colour, Square s) { return colour == White ? RankOf(s) : 9 - RankOf(s); }

extern const char* const SquareName[64];

// Knight targets of every square.
inline constexpr std::array<Bitboard, 64> KnightAttacks = [] {
    std::array<Bitboard, 64> t{};
    const int jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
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
extern Bitboard CastlePath[4];        // white king side, white queen side, black king side, black queen side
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

constexpr int Max(int a, int b) { return a > b ? a : b; }
constexpr int Min(int a, int b) { return a < b ? a : b; }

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

// ---------------------------------------------------------------- procedures

// Copies the named data block carried by the program ("R10".."R13") into buffer;
// size must be the block's exact size. Stops the program if the block is missing.
void LoadResource(const char* name, void* buffer, std::size_t size);

// Restarts the program's millisecond timer.
void StartClock();

// Milliseconds since the last StartClock (monotonic).
uint64_t ElapsedMs();

// Loads the magic multipliers and fills the sliding attack tables.
void InitMagics();

// Fills every other table of this unit; ends by building the KPK bitbase.
void InitTables();
