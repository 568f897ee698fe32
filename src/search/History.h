#pragma once
// Move-ordering statistics (history, continuation history, killers, counter moves) and the
// per-ply search stack of one worker.

#include <array>
#include <cstdint>

#include "board/Position.h"
#include "moves/See.h"

// A continuation-history row: how good each later quiet move was, [piece code + 6][to square].
using ContRow = int32_t[13][64];

// Per-ply search state; plies -4..129, the root at ply 1.
struct SearchStackEntry {
    uint64_t positionKey;  // position key, for repetition detection
    int32_t staticEval;    // static evaluation (-32701 = none)
    uint64_t evalKey;      // key for which staticEval was computed
    int32_t currentMove;   // move being searched from this node
    ContRow* contRow;      // continuation row of currentMove
    int32_t moveNumber;    // 1-based number of currentMove among the legal moves tried
};

constexpr int SearchStackLow = -4;
constexpr int SearchStackHigh = 129;
constexpr int MaxPly = 129;

// The stack, indexed by ply -4..129.
class SearchStack {
  public:
    SearchStackEntry& operator[](int ply) { return entries[ply - SearchStackLow]; }
    const SearchStackEntry& operator[](int ply) const { return entries[ply - SearchStackLow]; }

    // Zeroes every entry; the continuation rows point at emptyRow.
    void Clear(ContRow* emptyRow);

  private:
    SearchStackEntry entries[SearchStackHigh - SearchStackLow + 1] = {};
};

// Capture ordering, [victim code + 6][attacker code + 6]: 16 x victim value - attacker value.
inline constexpr auto MvvLva = [] {
    std::array<std::array<int32_t, 13>, 13> t{};
    for (int victim = -6; victim <= 6; victim++)
        for (int attacker = -6; attacker <= 6; attacker++)
            t[victim + 6][attacker + 6] = 16 * PieceValue[victim < 0 ? -victim : victim] -
                                          PieceValue[attacker < 0 ? -attacker : attacker];
    return t;
}();

// History bonus by depth, d = 0..129: 0 at depth 0, else mul x d - sub within 0..cap (set by
// InitHistoryBonus).
extern int32_t HistoryBonus[MaxPly + 1];

// Fills HistoryBonus.
void InitHistoryBonus(int mul, int sub, int cap);

// The move-ordering statistics of one worker. Piece-indexed tables have 13 rows for the codes
// -6..6 and are indexed with code + 6.
struct History {
    int32_t butterfly[13][64];  // quiet moves, [piece + 6][to]
    Move counterMoves[13]
                     [64];  // the quiet move that last refuted a move by this piece to this square
    Move killers[MaxPly + 1][2];  // [ply][slot], slot 0 the newer
    ContRow contHistory[13]
                       [64];  // the row of a move by piece to square is contHistory[piece + 6][to]
    int32_t captures[13][64][7];  // captures, [piece + 6][to][type taken, 0 for none]

    // The row used when there is no real earlier move (before the root, after a null move).
    ContRow* EmptyRow() { return &contHistory[6][0]; }
    const ContRow* EmptyRow() const { return &contHistory[6][0]; }

    // Zeroes every table.
    void Clear();

    // Gravity update of butterfly[piece][to].
    void UpdateButterfly(int piece, Square to, int bonus);

    // Ordering score of a quiet move: butterfly history plus the three continuation entries.
    int QuietScore(const SearchStack& stack, int ply, int piece, Square to) const;

    // The history of a capture or promotion in pos.
    int32_t& CaptureEntry(const Position& pos, Move m) {
        const int taken = pos.board[ToSquare(m)];
        return captures[pos.board[FromSquare(m)] + 6][ToSquare(m)][taken < 0 ? -taken : taken];
    }
    int32_t CaptureEntry(const Position& pos, Move m) const {
        const int taken = pos.board[ToSquare(m)];
        return captures[pos.board[FromSquare(m)] + 6][ToSquare(m)][taken < 0 ? -taken : taken];
    }

    // After a node's search: the best move, if a capture or promotion, earns a bonus and the
    // others tried (noisy[1..count]) a malus.
    void UpdateCaptureStats(const Position& pos, Move best, int depth, int count,
                            const Move* noisy);

    // Statistics after a quiet best move; quiets[1..count] are the quiets searched before it.
    void UpdateQuietStats(const Position& pos, const SearchStack& stack, Move best, Move prevMove,
                          int depth, int ply, int count, const Move* quiets, int delta);
};

// How far the static evaluation missed the search result in positions alike: tables keyed by the
// pawns, by the material and by the pieces other than pawns, per side to move, each entry a moving
// average of the miss in 1/CorrectionGrain units.
struct CorrectionHistory {
    static constexpr int Size = 16384;
    static constexpr int CorrectionGrain = 256;
    static constexpr int Limit = 96 * CorrectionGrain;  // at most 96 units per table
    int32_t pawn[2][Size];
    int32_t material[2][Size];
    int32_t pieces[2][Size];

    // Zeroes every table.
    void Clear();

    // The correction of a static evaluation in pos, in evaluation units.
    int Correction(const Position& pos) const;

    // Moves the entries of pos toward a miss of diff units, with weight growing with depth.
    void Update(const Position& pos, int depth, int diff);
};

// Entry [piece][to] of a continuation row.
inline int32_t& ContEntry(ContRow* row, int piece, Square to) { return (*row)[piece + 6][to]; }
inline int32_t ContEntry(const ContRow* row, int piece, Square to) { return (*row)[piece + 6][to]; }

// Gravity update of entry [piece][to] in the continuation row of stack[ply].
void UpdateContinuationAt(const SearchStack& stack, int ply, int piece, Square to, int bonus);

// Gravity update of [piece][to] in the rows of the moves made 1, 2 and 4 plies before ply.
void UpdateContinuation(const SearchStack& stack, int ply, int piece, Square to, int bonus);
