#pragma once
// The position: pieces, keys and running sums; FEN input and output; check facts, legality and
// gives-check; making and unmaking moves.

#include <cstdint>
#include <string>
#include <string_view>

#include "board/Bitboards.h"
#include "board/Move.h"

// The part of a position a move changes that cannot be recomputed on the way back: saved and
// restored whole, so a new incremental field is added here and nowhere else. Left uninitialised
// in an undo record; a new Position clears it.
struct StateInfo {
    uint64_t key;          // main Zobrist key
    uint64_t pawnKey;      // key of the pawns alone
    uint64_t materialKey;  // material signature
    Bitboard checkers;     // enemy pieces giving check to the side to move
    int32_t epSquare;      // square passed over by the last double step, or -1
    int32_t
        castling;    // 1 white king side, 2 white queen side, 4 black king side, 8 black queen side
    int32_t rule50;  // plies since the last capture or pawn move
    int32_t capturedPiece;       // code captured by the last move made
    int32_t nonPawnMaterial[2];  // knights, bishops, rooks and queens of each side
    int32_t pstMg;               // running piece-square sums
    int32_t pstEg;
    int32_t pliesFromNull;  // plies since the last null move or set-up
};

// What making a move leaves behind for taking it back.
struct UndoInfo {
    StateInfo state;  // the position's state before the move
    uint8_t captureFlag;
    uint8_t castleFlag;
    uint8_t epFlag;
};

// Type (1..6) of a piece code.
inline int TypeOf(int code) { return code < 0 ? -code : code; }

// Check facts of the side to move, worked out once per node.
struct CheckInfo {
    Bitboard dcCandidates;     // own pieces whose move may uncover a check
    Bitboard checkSquares[7];  // [type 1..6] squares from which that piece type would give check
    Bitboard pinned;           // own pieces pinned to the own king
    Square enemyKingSquare;
};

// One position. The fields are read directly by move generation and evaluation; they are written
// only by SetFen, the move and null-move procedures. The restorable fields (pos.key, pos.checkers,
// ...) come from StateInfo, so that a move saves and restores them with one assignment.
class Position : public StateInfo {
  public:
    Position() : StateInfo() { epSquare = NoSquare; }

    int32_t sideToMove = White;  // 0 white, 1 black
    Bitboard pieces[6] = {};  // [type 1..5] pawns..queens of both colours; [0] unused, no king set
    Bitboard byColour[2] = {};  // all pieces of each colour, kings included
    int32_t board[64] = {};     // piece code per square
    int32_t kingSquare[2] = {NoSquare, NoSquare};
    Bitboard occupied = 0;  // byColour[0] | byColour[1]
    int32_t gamePly = 1;    // 2 x move number (+1 with black to move)

    // Castling facts, fixed when the position is set up. Indexed by the right's number: 0 white
    // king side, 1 white queen side, 2 black king side, 3 black queen side (castling bit 1 << n).
    bool chess960 = false;  // castling moves are written king takes own rook
    Square castlingRook[4] = {NoSquare, NoSquare, NoSquare, NoSquare};  // the rook's start
    Bitboard castlingPath[4] = {};     // squares that must be empty (king and rook apart)
    Bitboard castlingTransit[4] = {};  // squares the king crosses before its destination
    Move castlingMove[4] = {};         // the move that castles
    uint8_t castlingMask[64] = {};     // rights kept when a move leaves or enters a square

    // Sets the position from FEN; returns "" or the first validation message, in which case the
    // position is left as it was. Castling letters may be KQkq or rook files (HAha); KQkq name the
    // corner rooks with the king on e1/e8, or in Chess960 the outermost rook on that side.
    std::string SetFen(std::string_view text, bool chess960Rules = false);

    // FEN of the position; castling rights as KQkq when the kings and rooks are on the standard
    // squares, else as the files of the rooks (HAha).
    std::string Fen() const;

    // Whether every castling right has its king on e1/e8 and its rook in the corner.
    bool HasStandardCastling() const;

    // Switches how castling moves are written (Chess960: king takes own rook; else the king's
    // two-square step where the king and rook start on the standard squares).
    void SetChess960(bool on);

    // Whether a move (of the side to move, before it is made) castles: the king steps two files
    // or lands on its own rook.
    bool IsCastlingMove(Move move) const {
        const Square from = FromSquare(move), to = ToSquare(move);
        const int piece = board[from];
        return TypeOf(piece) == King &&
               (to - from == 2 || from - to == 2 || board[to] == (piece > 0 ? Rook : -Rook));
    }

    // Attackers of both colours of square s for occupancy occ.
    Bitboard AttackersTo(Square s, Bitboard occ) const {
        return (PawnAttacks[Black][s] & pieces[Pawn] & byColour[White]) |
               (PawnAttacks[White][s] & pieces[Pawn] & byColour[Black]) |
               (KnightAttacks[s] & pieces[Knight]) |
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

    // Pieces of colour that alone stand between an enemy slider and the king of kingColour.
    Bitboard Blockers(int colour, int kingColour) const;

    // Check facts of the side to move.
    CheckInfo CheckFacts() const;

    // Whether a generated move is legal given the pinned pieces of the side to move.
    bool IsLegal(Move move, Bitboard pinned) const;

    // Whether a move gives check, before it is made.
    bool GivesCheck(Move move, const CheckInfo& ci) const;

    // Plays a legal move, the search's way: givesCheck false promises that the move gives no check,
    // which spares looking for checkers. undo receives the state before the move.
    void MakeMove(Move move, UndoInfo& undo, bool givesCheck);

    // Plays a legal move, finding its checkers on the board after it; undo as above.
    void MakeMove(Move move, UndoInfo& undo) { MakeMove(move, undo, true); }

    // Takes back the move last made with this undo.
    void UnmakeMove(Move move, const UndoInfo& undo);

    // Passes the turn; the side to move must not be in check. undo receives the state before.
    void MakeNullMove(UndoInfo& undo);

    // Takes back a null move.
    void UnmakeNullMove(const UndoInfo& undo);

    // From-scratch recount of everything kept incrementally: whether it all agrees.
    bool IsConsistent() const;

    // Whether no sequence of moves can ever mate: bare kings, a single knight or bishop in all,
    // or bishops only, all on squares of one colour.
    bool IsDeadDraw() const {
        if (pieces[Pawn] | pieces[Rook] | pieces[Queen]) return false;
        if (PopCount(pieces[Knight] | pieces[Bishop]) <= 1) return true;
        return pieces[Knight] == 0 &&
               ((pieces[Bishop] & DarkSquares) == 0 || (pieces[Bishop] & LightSquares) == 0);
    }
};

// The first FEN field (the pieces, rank 8 first) of piece codes per square.
std::string PlacementFen(const int32_t board[64]);

// Piece code of a FEN letter ("P" 1 .. "k" -6); 0 for anything else.
int PieceFromChar(char ch);

// Square of a two-character name like "e4", or -1.
Square SquareFromName(std::string_view text);

// Number (0..3) of the right a castling move of colour from..to uses: king side when the move
// goes towards the h-file.
inline int CastlingIndex(int colour, Square from, Square to) { return 2 * colour + (to < from); }

// Where the king and the rook end when castling with the right numbered index.
inline constexpr Square CastlingKingTo[4] = {G1, C1, G8, C8};
inline constexpr Square CastlingRookTo[4] = {F1, D1, F8, D8};
