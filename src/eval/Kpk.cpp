// KPK bitbase: king and pawn against king solved by retrograde analysis at start-up.

#include "eval/Kpk.h"

#include "board/Bitboards.h"

namespace {

constexpr int PositionCount = 24 * 64 * 64;
constexpr int NoIndex = 31;
constexpr int StrongSide = 0;
constexpr int LoneKing = 1;

uint8_t Table[2]
             [PositionCount];  // [side to move][lone king + 64 x strong king + 4096 x pawn index]
int passCount = 0;

// Pawn index of a square: 6 x file + rank - 2 for files a-d and ranks 2-7, else NoIndex.
constexpr int PawnIndex(int s) {
    int file = s & 7, rank = (s >> 3) + 1;
    return file <= 3 && rank >= 2 && rank <= 7 ? 6 * file + rank - 2 : NoIndex;
}

// Square of a pawn index 0..23.
constexpr int PawnSquare(int index) { return 8 * (index % 6 + 1) + index / 6; }

static_assert(PawnIndex(A2) == 0 && PawnIndex(A7) == 5 && PawnIndex(B2) == 6 &&
              PawnIndex(D7) == 23);
static_assert(PawnSquare(0) == A2 && PawnSquare(23) == D7 && PawnIndex(E2) == NoIndex);

constexpr int IndexOf(int pawnIndex, int strongKing, int loneKing) {
    return loneKing + 64 * strongKing + 4096 * pawnIndex;
}

// Moves of the side to move as origin + 64 x destination; returns the count (at most 10).
int GenerateMoves(int side, int pawn, int strong, int lone, int* moves) {
    int count = 0;
    if (side == StrongSide) {
        Bitboard targets = KingAttacks[strong] & ~KingAttacks[lone] & ~SquareBB(pawn);
        while (targets) moves[count++] = strong + 64 * PopLowestBit(targets);
        Bitboard kings = SquareBB(strong) | SquareBB(lone);
        if (!(kings & SquareBB(pawn + 8))) {
            moves[count++] = pawn + 64 * (pawn + 8);
            if ((pawn >> 3) == 1 && !(kings & SquareBB(pawn + 16)))
                moves[count++] = pawn + 64 * (pawn + 16);
        }
    } else {
        Bitboard targets = KingAttacks[lone] & ~KingAttacks[strong] & ~PawnAttacks[0][pawn];
        while (targets) moves[count++] = lone + 64 * PopLowestBit(targets);
    }
    return count;
}

// First values of both entries of one index: impossible placements, positions without a
// legal move, a lone king that takes the undefended pawn, and a pawn that promotes safely.
void InitEntry(int index) {
    int lone = index & 63, strong = (index >> 6) & 63, pawn = PawnSquare(index >> 12);
    uint8_t& strongEntry = Table[StrongSide][index];
    uint8_t& loneEntry = Table[LoneKing][index];
    strongEntry = loneEntry = 0;
    if (lone == strong || lone == pawn || strong == pawn ||
        (KingAttacks[strong] & SquareBB(lone))) {
        strongEntry = loneEntry = KpkImpossible;
        return;
    }
    if (PawnAttacks[0][pawn] & SquareBB(lone)) strongEntry = KpkImpossible;

    int moves[10];
    if (GenerateMoves(LoneKing, pawn, strong, lone, moves) == 0)
        loneEntry = KpkNoMove;
    else if ((KingAttacks[lone] & SquareBB(pawn)) && !(KingAttacks[strong] & SquareBB(pawn)))
        loneEntry = KpkPawnCapture;

    if (strongEntry == 0) {
        if (GenerateMoves(StrongSide, pawn, strong, lone, moves) == 0)
            strongEntry = KpkNoMove;
        else if ((pawn >> 3) == 6) {
            int front = pawn + 8;
            if (front != strong && front != lone &&
                (!(KingAttacks[lone] & SquareBB(front)) || (KingAttacks[strong] & SquareBB(front))))
                strongEntry = 1;
        }
    }
}

}  // namespace

void BuildKpkBitbase() {
    for (int index = 0; index < PositionCount; index++) InitEntry(index);

    int moves[10];
    int n = 1;
    passCount = 0;
    bool changed;
    do {
        passCount++;
        // Lone king to move: lost when every move reaches a won position of the pawn side.
        for (int index = 0; index < PositionCount; index++) {
            if (Table[LoneKing][index] != 0) continue;
            int lone = index & 63, strong = (index >> 6) & 63, pawnIndex = index >> 12;
            int count = GenerateMoves(LoneKing, PawnSquare(pawnIndex), strong, lone, moves);
            bool escapes = false;
            for (int i = 0; i < count && !escapes; i++) {
                uint8_t v = Table[StrongSide][IndexOf(pawnIndex, strong, moves[i] >> 6)];
                escapes = v == 0 || v == KpkPawnCapture || v == KpkNoMove;
            }
            if (!escapes) Table[LoneKing][index] = uint8_t(n);
        }
        n++;
        // Pawn side to move: won when some move reaches a position lost in the last step.
        changed = false;
        for (int index = 0; index < PositionCount; index++) {
            if (Table[StrongSide][index] != 0) continue;
            int lone = index & 63, strong = (index >> 6) & 63, pawnIndex = index >> 12;
            int pawn = PawnSquare(pawnIndex);
            int count = GenerateMoves(StrongSide, pawn, strong, lone, moves);
            for (int i = 0; i < count; i++) {
                int from = moves[i] & 63, to = moves[i] >> 6;
                int target =
                    from == pawn
                        ? PawnIndex(to) == NoIndex ? -1 : IndexOf(PawnIndex(to), strong, lone)
                        : IndexOf(pawnIndex, to, lone);
                if (target >= 0 && Table[LoneKing][target] == n - 1) {
                    Table[StrongSide][index] = uint8_t(n);
                    changed = true;
                    break;
                }
            }
        }
    } while (changed);
}

uint8_t KpkEntry(int side, int pawnSquare, int strongKing, int loneKing) {
    int pawnIndex = pawnSquare >= 0 && pawnSquare < 64 ? PawnIndex(pawnSquare) : NoIndex;
    if (pawnIndex == NoIndex) return KpkImpossible;
    return Table[side][IndexOf(pawnIndex, strongKing, loneKing)];
}

int KpkPasses() { return passCount; }

int ProbeKpk(int side, int pawnSquare, int strongKing, int loneKing) {
    uint8_t v = KpkEntry(side, pawnSquare, strongKing, loneKing);
    if (v == 0 || v >= KpkPawnCapture) return 0;
    return side == StrongSide ? v : -int(v);
}
