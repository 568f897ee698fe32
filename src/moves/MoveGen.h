#pragma once
// Move encoding, attack and legality tests, move generators, exchange evaluation,
// and making and unmaking moves on the global position.

#include <cstdint>
#include <string>

#include "board/Position.h"

// Bits 0-5 from, 6-11 to, 12-14 promotion type (2..5), 15 capture flag; 0 = no move.
using Move = int32_t;

constexpr Move CaptureFlag = 0x8000;

constexpr Square FromSquare(Move m) { return m & 63; }
constexpr Square ToSquare(Move m) { return (m >> 6) & 63; }
constexpr int PromotionType(Move m) { return (m >> 12) & 7; }
constexpr bool IsCapture(Move m) { return (m & CaptureFlag) != 0; }
constexpr bool IsQuiet(Move m) { return (m & 0xF000) == 0; }
constexpr Move MakeMoveCode(Square from, Square to, int flags = 0) { return from | (to << 6) | flags; }

// One move list entry: the move and its ordering score.
struct MoveEntry {
    Move move;
    int32_t score;
};

constexpr int MaxMoves = 256;
using MoveList = MoveEntry[MaxMoves];

// Exchange values by piece type: empty, pawn .. queen, king.
inline constexpr int PieceValue[7] = {0, 86, 372, 394, 604, 1227, 0};

// Check facts of the side to move, filled once per node.
struct CheckInfo {
    Bitboard dcCandidates;     // own pieces whose move may uncover a check
    Bitboard checkSquares[7];  // [type 1..6] squares from which that piece type would give check
    Bitboard pinned;           // own pieces pinned to the own king
    Square enemyKingSquare;
};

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

// Plies made since the root search last reset it, and the highest value reached.
extern int32_t searchPly;
extern int32_t selDepth;

// Pieces of colour that alone stand between an enemy slider and the king of kingColour.
Bitboard Blockers(int colour, int kingColour);

// Fills the check facts of the side to move.
void FillCheckInfo(CheckInfo& ci);

// Quiet moves to targets (empty squares); side to move not in check.
int GenerateQuiets(int start, Bitboard targets, MoveEntry* list);

// Captures of targets (enemy pieces), en passant and queen-promotion pushes; not in check.
int GenerateCaptures(int start, Bitboard targets, MoveEntry* list);

// Check evasions; side to move in check.
int GenerateEvasions(int start, MoveEntry* list);

// Quiet moves that give check; not in check; targets = empty squares.
int GenerateQuietChecks(int start, Bitboard targets, const CheckInfo& ci, MoveEntry* list);

// All legal moves, in generation order.
int GenerateLegal(int start, MoveEntry* list);

// Whether a generated move is legal given the pinned pieces.
bool IsLegal(Move move, Bitboard pinned);

// Whether a move gives check, before it is made.
bool GivesCheck(Move move, const CheckInfo& ci);

// Whether a move from the hash table or a killer slot may be tried here.
bool IsPseudoLegal(Move move);

// Static exchange value of a move for the mover.
int See(Move move);

// 10000 when the target is worth at least the mover, else See.
int SeeSign(Move move);

// Coordinate text: e2e4, e7e8q, e1g1.
std::string MoveToText(Move move);

// Main key of the position after a legal move, without making it.
uint64_t KeyAfter(Move move);

// Copies the restorable fields of the position into undo.
void SaveState(UndoInfo& undo);

// Plays a legal move; givesCheck must be GivesCheck(move) for this position.
void MakeMove(Move move, UndoInfo& undo, bool givesCheck);

// Takes back the move last made with this undo.
void UnmakeMove(Move move, const UndoInfo& undo);

// Passes the turn; side to move must not be in check.
void MakeNullMove();

// Takes back a null move.
void UnmakeNullMove(const UndoInfo& undo);
