#pragma once
// The global position record, Zobrist keys, FEN input and output, and text helpers.

#include <cstdint>
#include <string>
#include <string_view>

#include "board/Bitboards.h"

// The one board of the program. Written only by set-up, make/unmake and null moves.
struct PositionRecord {
    int32_t sideToMove;          // 0 white, 1 black
    Bitboard pieces[6];          // [type 1..5] pawns..queens of both colours; [0] unused, no king set
    Bitboard byColour[2];        // all pieces of each colour, kings included
    int32_t board[64];           // piece code per square
    int32_t kingSquare[2];       // -1 only while a FEN is read
    Bitboard occupied;           // byColour[0] | byColour[1]
    int32_t epSquare;            // square passed over by the last double step, or -1
    int32_t castling;            // 1 white king side, 2 white queen side, 4 black king side, 8 black queen side
    int32_t rule50;              // plies since the last capture or pawn move
    int32_t gamePly;             // 2 x move number (+1 with black to move)
    Bitboard checkers;           // enemy pieces giving check to the side to move
    int32_t capturedPiece;       // code captured by the last move made
    uint64_t key;                // main Zobrist key
    uint64_t pawnKey;            // key of the pawns alone
    uint64_t materialKey;        // material signature
    int32_t nonPawnMaterial[2];  // knights, bishops, rooks and queens of each side
    int32_t pstMg;               // running piece-square sums
    int32_t pstEg;
    int32_t pliesFromNull;  // plies since the last null move or set-up
};

extern PositionRecord Position;

// Zobrist keys, loaded from the data block "R11".
extern uint64_t PieceKey[2][7][64];      // [colour][type 1..6][square]
extern uint64_t EpKey[64];               // [square]
extern uint64_t CastleKey[16];           // [castling rights]
extern uint64_t MaterialKey[2][6][11];   // [colour][type 1..5][count 0..10]
extern uint64_t SideKey;

// "kqrbnp PNBRQK", indexed by piece code + 6.
inline constexpr char PieceChars[] = "kqrbnp PNBRQK";

// Non-pawn material value by piece type.
inline constexpr int NonPawnValue[7] = {0, 0, 372, 394, 604, 1227, 0};

// Castling-rights bits of each colour: king side, queen side, either.
inline constexpr int KingSideCastling[2] = {1, 4};
inline constexpr int QueenSideCastling[2] = {2, 8};
inline constexpr int CastlingOf[2] = {1 | 2, 4 | 8};

// Castling rights that survive a move from or to each square.
extern const int CastleMask[64];

// Pawn step by colour.
inline constexpr int PawnPush[2] = {8, -8};

inline constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Copies the 959 Zobrist keys of "R11" into the key tables.
void LoadZobristKeys();

// Sets the global position from FEN; returns "" or the first validation message.
std::string ParseFen(std::string_view text);

// Sets the position from FEN; on failure reports (when asked) and falls back to StartFen.
bool SetPosition(std::string_view text, bool report);

// FEN of the global position (the sixth field is always 0).
std::string PositionToFen();

// Knights, bishops, rooks and queens of a colour, each at its NonPawnValue.
int NonPawnMaterialOf(int colour);

// Attackers of both colours of square s for occupancy occ.
inline Bitboard AttackersTo(Square s, Bitboard occ) {
    const PositionRecord& p = Position;
    return (PawnAttacks[Black][s] & p.pieces[Pawn] & p.byColour[White]) |
           (PawnAttacks[White][s] & p.pieces[Pawn] & p.byColour[Black]) |
           (KnightAttacks[s] & p.pieces[Knight]) |
           (KingAttacks[s] & (SquareBB(p.kingSquare[White]) | SquareBB(p.kingSquare[Black]))) |
           (BishopAttacks(s, occ) & (p.pieces[Bishop] | p.pieces[Queen])) |
           (RookAttacks(s, occ) & (p.pieces[Rook] | p.pieces[Queen]));
}

// 1 when the square holds a black piece, else 0.
inline int ColourOf(Square s) { return Position.board[s] < 0 ? 1 : 0; }

// Piece code of a FEN letter ("P" 1 .. "k" -6); 0 for anything else.
int PieceFromChar(char ch);

// Square of a two-character name like "e4", or -1.
Square SquareFromName(std::string_view text);

// Takes the next token off rest, up to the delimiter; both are trimmed.
std::string ExtractToken(std::string& rest, char delimiter);

// Text without leading and trailing characters with codes up to 32.
std::string Trim(std::string_view text);

// Lower-cased copy (ASCII letters only).
std::string ToLower(std::string_view text);

// Upper-cased copy (ASCII letters only).
std::string ToUpper(std::string_view text);

// Decimal integer value of a whole word; fallback when it is not one.
int64_t ParseInteger(std::string_view text, int64_t fallback);

// As ParseInteger, for a 32-bit value: fallback also when out of range.
int ParseInt(std::string_view text, int fallback);
