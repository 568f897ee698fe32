#pragma once
// The position: pieces, keys and running sums; FEN input and output; making and unmaking moves.

#include <cstdint>
#include <string>
#include <string_view>

#include "board/Bitboards.h"
#include "board/Move.h"

// What a move changes that cannot be recomputed on the way back.
struct UndoInfo {
    uint8_t captureFlag;
    uint8_t castleFlag;
    uint8_t epFlag;
    int32_t epSquare;
    int32_t castling;
    int32_t rule50;
    uint64_t checkers;
    int32_t capturedPiece;
    uint64_t key;
    uint64_t pawnKey;
    uint64_t materialKey;
    int32_t nonPawnMaterial[2];
    int32_t pstMg;
    int32_t pstEg;
    int32_t pliesFromNull;
};

// One chess position. The fields are read directly by move generation and evaluation; they are
// written only by SetFen, the move and null-move procedures.
class Position {
  public:
    int32_t sideToMove = White;       // 0 white, 1 black
    Bitboard pieces[6] = {};          // [type 1..5] pawns..queens of both colours; [0] unused, no king set
    Bitboard byColour[2] = {};        // all pieces of each colour, kings included
    int32_t board[64] = {};           // piece code per square
    int32_t kingSquare[2] = {NoSquare, NoSquare};
    Bitboard occupied = 0;            // byColour[0] | byColour[1]
    int32_t epSquare = NoSquare;      // square passed over by the last double step, or -1
    int32_t castling = 0;             // 1 white king side, 2 white queen side, 4 black king side, 8 black queen side
    int32_t rule50 = 0;               // plies since the last capture or pawn move
    int32_t gamePly = 1;              // 2 x move number (+1 with black to move)
    Bitboard checkers = 0;            // enemy pieces giving check to the side to move
    int32_t capturedPiece = 0;        // code captured by the last move made
    uint64_t key = 0;                 // main Zobrist key
    uint64_t pawnKey = 0;             // key of the pawns alone
    uint64_t materialKey = 0;         // material signature
    int32_t nonPawnMaterial[2] = {};  // knights, bishops, rooks and queens of each side
    int32_t pstMg = 0;                // running piece-square sums
    int32_t pstEg = 0;
    int32_t pliesFromNull = 0;        // plies since the last null move or set-up

    // Sets the position from FEN; returns "" or the first validation message, in which case the
    // position is left as it was.
    std::string SetFen(std::string_view text);

    // FEN of the position.
    std::string Fen() const;

    // Attackers of both colours of square s for occupancy occ.
    Bitboard AttackersTo(Square s, Bitboard occ) const {
        return (PawnAttacks[Black][s] & pieces[Pawn] & byColour[White]) |
               (PawnAttacks[White][s] & pieces[Pawn] & byColour[Black]) | (KnightAttacks[s] & pieces[Knight]) |
               (KingAttacks[s] & (SquareBB(kingSquare[White]) | SquareBB(kingSquare[Black]))) |
               (BishopAttacks(s, occ) & (pieces[Bishop] | pieces[Queen])) |
               (RookAttacks(s, occ) & (pieces[Rook] | pieces[Queen]));
    }

    // 1 when the square holds a black piece, else 0.
    int ColourOf(Square s) const { return board[s] < 0 ? 1 : 0; }

    // Knights, bishops, rooks and queens of a colour, each at its NonPawnValue.
    int NonPawnMaterialOf(int colour) const;

    // Main key of the position after a legal move, without making it.
    uint64_t KeyAfter(Move move) const;

    // Copies the restorable fields into undo.
    void SaveState(UndoInfo& undo) const;

    // Plays a legal move; givesCheck must tell whether the move gives check.
    void MakeMove(Move move, UndoInfo& undo, bool givesCheck);

    // Takes back the move last made with this undo.
    void UnmakeMove(Move move, const UndoInfo& undo);

    // Passes the turn; the side to move must not be in check.
    void MakeNullMove();

    // Takes back a null move.
    void UnmakeNullMove(const UndoInfo& undo);

    // From-scratch recount of everything kept incrementally: whether it all agrees.
    bool IsConsistent() const;
};

// Piece code of a FEN letter ("P" 1 .. "k" -6); 0 for anything else.
int PieceFromChar(char ch);

// Square of a two-character name like "e4", or -1.
Square SquareFromName(std::string_view text);

// Whether a move of a piece of this type from..to is castling: the king steps two files.
inline bool IsCastling(int type, Square from, Square to) { return type == King && (to - from == 2 || from - to == 2); }

// The rook's squares when the king castles from..to.
inline void CastlingRookSquares(Square from, Square to, Square& rookFrom, Square& rookTo) {
    rookFrom = to > from ? to + 1 : to - 2;
    rookTo = to > from ? from + 1 : from - 1;
}

// Type (1..6) of a piece code.
inline int TypeOf(int code) { return code < 0 ? -code : code; }
