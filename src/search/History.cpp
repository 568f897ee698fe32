// Move-ordering statistics with their gravity updates, and the search stack.

#include "search/History.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "search/SearchParams.h"

namespace {

// Gravity divisors: the bound that history and continuation entries approach.
constexpr int HistoryLimit = 16384;
constexpr int ContinuationLimit = 49152;

// The decay keeps value within -divisor..divisor as long as bonus stays in that range too. With
// divisor 16384 and bonus 1000, 8192 becomes 8192 - 500 + 1000 = 8692, while 16384 loses 1000,
// gains 1000 and stays put.
void GravityUpdate(int32_t& value, int bonus, int divisor) {
    value -= value * (bonus < 0 ? -bonus : bonus) / divisor;
    value += bonus;
}

}  // namespace

int32_t HistoryBonus[MaxPly + 1];

void InitHistoryBonus(int mul, int sub, int cap) {
    HistoryBonus[0] = 0;
    // The floor of 0 keeps a bonus from turning into a malus at depths where mul * d is below sub.
    for (int d = 1; d <= MaxPly; d++) HistoryBonus[d] = std::clamp(mul * d - sub, 0, cap);
}

void SearchStack::Clear(ContRow* emptyRow) {
    std::memset(entries, 0, sizeof(entries));
    // ContEntry dereferences contRow unchecked and QuietScore reads up to four plies back, even
    // before the root, so no entry may keep the null pointer memset leaves.
    for (SearchStackEntry& e : entries) e.contRow = emptyRow;
}

void History::Clear() {
    std::memset(butterfly, 0, sizeof(butterfly));
    std::memset(counterMoves, 0, sizeof(counterMoves));
    std::memset(killers, 0, sizeof(killers));
    std::memset(contHistory, 0, sizeof(contHistory));
    std::memset(captures, 0, sizeof(captures));
}

void History::UpdateCaptureStats(const Position& pos, Move best, int depth, int count,
                                 const Move* noisy) {
    const int bonus = HistoryBonus[depth];
    // When best is 0 or quiet there is no bonus, yet the captures tried are still marked down.
    if (best != 0 && !IsQuiet(best)) GravityUpdate(CaptureEntry(pos, best), bonus, HistoryLimit);
    for (int i = 1; i <= count; i++)
        if (noisy[i] != best) GravityUpdate(CaptureEntry(pos, noisy[i]), -bonus, HistoryLimit);
}

void History::UpdateButterfly(int piece, Square to, int bonus) {
    GravityUpdate(butterfly[piece + 6][to], bonus, HistoryLimit);
}

void UpdateContinuationAt(const SearchStack& stack, int ply, int piece, Square to, int bonus) {
    GravityUpdate(ContEntry(stack[ply].contRow, piece, to), bonus, ContinuationLimit);
}

void UpdateContinuation(const SearchStack& stack, int ply, int piece, Square to, int bonus) {
    assert(ply - 4 >= SearchStackLow && ply <= SearchStackHigh);
    // These are the distances QuietScore reads. An entry with currentMove 0, as Clear leaves it,
    // is skipped so that its placeholder row takes no update.
    for (int k : {1, 2, 4})
        if (stack[ply - k].currentMove != 0)
            GravityUpdate(ContEntry(stack[ply - k].contRow, piece, to), bonus, ContinuationLimit);
}

int History::QuietScore(const SearchStack& stack, int ply, int piece, Square to) const {
    return butterfly[piece + 6][to] + ContEntry(stack[ply - 1].contRow, piece, to) +
           ContEntry(stack[ply - 2].contRow, piece, to) +
           ContEntry(stack[ply - 4].contRow, piece, to);
}

void History::UpdateQuietStats(const Position& pos, const SearchStack& stack, Move best,
                               Move prevMove, int depth, int ply, int count, const Move* quiets,
                               int delta) {
    // depth must stay below MaxPly because HistoryBonus[depth + 1] may be read.
    assert(ply >= 1 && ply <= MaxPly && depth >= 0 && depth < MaxPly);
    auto pieceOf = [&pos](Move m) { return pos.board[FromSquare(m)]; };
    // Shifting on a repeat of the newer killer would put the same move in both slots.
    if (killers[ply][0] != best) {
        killers[ply][1] = killers[ply][0];
        killers[ply][0] = best;
    }
    int bonus = delta > 80 ? HistoryBonus[depth + 1] : HistoryBonus[depth];
    UpdateButterfly(pieceOf(best), ToSquare(best), bonus);
    UpdateContinuation(stack, ply, pieceOf(best), ToSquare(best), bonus);
    for (int i = 1; i <= count; i++) {
        Move m = quiets[i];
        if (m == best) continue;
        UpdateButterfly(pieceOf(m), ToSquare(m), -bonus);
        UpdateContinuation(stack, ply, pieceOf(m), ToSquare(m), -bonus);
    }
    // prevMove has already been played in pos, so its piece is found on its target square.
    if (prevMove != 0) counterMoves[pos.board[ToSquare(prevMove)] + 6][ToSquare(prevMove)] = best;
}

namespace {

// The non-pawn pieces' share of the key: the full key without the pawns.
uint64_t PiecesKey(const Position& pos) { return pos.key ^ pos.pawnKey; }

// Keys with the same remainder share an entry; the full key is not compared.
size_t CorrectionIndex(uint64_t key) { return size_t(key % CorrectionHistory::Size); }

void MoveToward(int32_t& entry, int target, int weight) {
    // weight is the target's share in 1/256: an entry of 0 with target 8192 and weight 16 becomes
    // 8192 * 16 / 256 = 512.
    entry = (entry * (256 - weight) + target * weight) / 256;
    entry = std::clamp(entry, -CorrectionHistory::Limit, CorrectionHistory::Limit);
}

}  // namespace

void CorrectionHistory::Clear() {
    std::memset(pawn, 0, sizeof(pawn));
    std::memset(material, 0, sizeof(material));
    std::memset(pieces, 0, sizeof(pieces));
}

int CorrectionHistory::Correction(const Position& pos) const {
    const int us = pos.sideToMove;
    const int sum =
        pawn[us][CorrectionIndex(pos.pawnKey)] * Param::CorrPawnWeight / 64 +
        material[us][CorrectionIndex(pos.materialKey)] * Param::CorrMaterialWeight / 64 +
        pieces[us][CorrectionIndex(PiecesKey(pos))] * Param::CorrPiecesWeight / 64;
    // Dividing once at the end lets fractions add up: three shares of 100 make 300 / 256 = 1 unit,
    // where each alone would give 0.
    return sum / CorrectionGrain;
}

void CorrectionHistory::Update(const Position& pos, int depth, int diff) {
    const int us = pos.sideToMove;
    // A miss beyond 96 units counts as 96, which limits the pull of a single result.
    const int target = std::clamp(diff * CorrectionGrain, -Limit, Limit);
    const int weight = std::min(depth + 1, 16);
    MoveToward(pawn[us][CorrectionIndex(pos.pawnKey)], target, weight);
    MoveToward(material[us][CorrectionIndex(pos.materialKey)], target, weight);
    MoveToward(pieces[us][CorrectionIndex(PiecesKey(pos))], target, weight);
}
