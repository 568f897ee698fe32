#pragma once
// Squares, colours, piece codes, board masks and the constants every layer shares.

#include <cassert>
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

constexpr Bitboard RankMask[8] = {
    0xFFULL,         0xFF00ULL,         0xFF0000ULL,         0xFF000000ULL,
    0xFF00000000ULL, 0xFF0000000000ULL, 0xFF000000000000ULL, 0xFF00000000000000ULL};
constexpr Bitboard FileMask[8] = {0x0101010101010101ULL,      0x0101010101010101ULL << 1,
                                  0x0101010101010101ULL << 2, 0x0101010101010101ULL << 3,
                                  0x0101010101010101ULL << 4, 0x0101010101010101ULL << 5,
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
constexpr int RelativeRank(int colour, Square s) {
    return colour == White ? RankOf(s) : 9 - RankOf(s);
}

// clang-format off
inline constexpr const char* SquareName[64] = {
    "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1",
    "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
    "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3",
    "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
    "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5",
    "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
    "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7",
    "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8",
};
// clang-format on

// "kqrbnp PNBRQK", indexed by piece code + 6.
inline constexpr char PieceChars[] = "kqrbnp PNBRQK";

// Non-pawn material value by piece type.
inline constexpr int NonPawnValue[7] = {0, 0, 372, 394, 604, 1227, 0};

// Castling-rights bits of each colour: king side, queen side, either.
inline constexpr int KingSideCastling[2] = {1, 4};
inline constexpr int QueenSideCastling[2] = {2, 8};
inline constexpr int CastlingOf[2] = {1 | 2, 4 | 8};

// Pawn step by colour.
inline constexpr int PawnPush[2] = {8, -8};

inline constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
