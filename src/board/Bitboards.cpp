// Bitboard tables: magic sliding attacks, king/pawn attacks, lines, masks and distances.

#include "board/Bitboards.h"

#include <algorithm>

#include "util/Resources.h"

// The arrays from here down hold zeros until start-up fills them. InitMagics must run before
// InitBitboards, because Between and Line are built from RookPseudoAttacks and
// BishopPseudoAttacks.
Bitboard RookPseudoAttacks[64];
Bitboard BishopPseudoAttacks[64];
Bitboard RookMask[64];
Bitboard BishopMask[64];
uint64_t RookMagic[64];
uint64_t BishopMagic[64];
// The second dimension is the index range the shifts leave: 64 - 52 = 12 bits give 4096 entries
// for a rook, 64 - 55 = 9 bits give 512 for a bishop.
alignas(64) Bitboard RookAttackTable[64][4096];
alignas(64) Bitboard BishopAttackTable[64][512];
Bitboard KingAttacks[64];
Bitboard PawnAttacks[2][64];
Bitboard KingZone[64];
uint8_t Distance[64][64];
uint8_t FileDistance[64][64];
Bitboard Between[64][64];
Bitboard Line[64][64];
Bitboard ForwardRanks[2][64];
Bitboard AdjacentFiles[64];
Bitboard PassedPawnMask[2][64];

namespace {

// Walks from s in the given (file, rank) steps, adding every square reached and
// stopping a direction after the first square that is in occ.
Bitboard SlowAttacks(Square s, Bitboard occ, const int (*dirs)[2]) {
    Bitboard result = 0;
    for (int d = 0; d < 4; d++) {
        int f = (s & 7) + dirs[d][0], r = (s >> 3) + dirs[d][1];
        // File and rank are tested separately, so a ray ends at the board's edge and does not wrap
        // from the h-file to the a-file of the next rank.
        while (f >= 0 && f < 8 && r >= 0 && r < 8) {
            Bitboard b = SquareBB(r * 8 + f);
            result |= b;
            // The blocker itself is already in the result, whatever its colour, so a caller must
            // remove its own pieces from the targets.
            if (occ & b) break;
            f += dirs[d][0];
            r += dirs[d][1];
        }
    }
    return result;
}

constexpr int RookDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int BishopDirs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

Bitboard SlowRookAttacks(Square s, Bitboard occ) { return SlowAttacks(s, occ, RookDirs); }
Bitboard SlowBishopAttacks(Square s, Bitboard occ) { return SlowAttacks(s, occ, BishopDirs); }

// Fills one square's attack table: every subset of the mask, the mask's squares
// listed from the highest down, subset k holding the j-th square when bit j of k is set.
void FillAttackTable(Square s, Bitboard mask, uint64_t magic, int shift, Bitboard* table,
                     Bitboard (*slow)(Square, Bitboard)) {
    // Twelve is the largest mask size: a rook on a1 has a2..a7 and b1..g1.
    Square squares[12];
    int n = 0;
    for (Bitboard m = mask; m; m &= ~SquareBB(HighestBit(m))) squares[n++] = HighestBit(m);
    for (int k = 0; k < (1 << n); k++) {
        Bitboard occ = 0;
        for (int j = 0; j < n; j++)
            if (k & (1 << j)) occ |= SquareBB(squares[j]);
        // The index must be computed exactly as in RookAttacks and BishopAttacks. Two subsets may
        // share an index only if their attack sets are equal, since the later write replaces the
        // earlier.
        table[(occ * magic) >> shift] = slow(s, occ);
    }
}

}  // namespace

void InitMagics() {
    // FillAttackTable multiplies by these numbers, so they are loaded before the loop.
    LoadResource("R12", RookMagic, sizeof(RookMagic));
    LoadResource("R13", BishopMagic, sizeof(BishopMagic));
    for (Square s = 0; s < 64; s++) {
        RookPseudoAttacks[s] = SlowRookAttacks(s, 0);
        BishopPseudoAttacks[s] = SlowBishopAttacks(s, 0);
        // A piece on the last square of a ray cannot change the attack set, so it is left out. The
        // edges are cut from each part separately, so that a rook on a1 keeps the inner squares of
        // its own edge lines.
        RookMask[s] =
            ((RankMask[s >> 3] & ~EdgeFiles) | (FileMask[s & 7] & ~EdgeRanks)) & ~SquareBB(s);
        FillAttackTable(s, RookMask[s], RookMagic[s], 52, RookAttackTable[s], SlowRookAttacks);
        // A diagonal ray ends at whichever edge it meets, so both edges can go at once; d4 keeps
        // nine squares, the most a bishop has.
        BishopMask[s] = BishopPseudoAttacks[s] & ~EdgeFiles & ~EdgeRanks;
        FillAttackTable(s, BishopMask[s], BishopMagic[s], 55, BishopAttackTable[s],
                        SlowBishopAttacks);
    }
}

void InitBitboards() {
    // King and pawn attacks.
    for (Square s = 0; s < 64; s++) {
        KingAttacks[s] = PawnAttacks[White][s] = PawnAttacks[Black][s] = 0;
        int f = s & 7, r = s >> 3;
        for (int df = -2; df <= 2; df++)
            for (int dr = -2; dr <= 2; dr++) {
                int tf = f + df, tr = r + dr;
                if (tf < 0 || tf > 7 || tr < 0 || tr > 7) continue;
                Bitboard target = SquareBB(tr * 8 + tf);
                if (df >= -1 && df <= 1 && dr >= -1 && dr <= 1 && (df || dr))
                    KingAttacks[s] |= target;
                if ((df == 1 || df == -1) && dr == 1) PawnAttacks[White][s] |= target;
                if ((df == 1 || df == -1) && dr == -1) PawnAttacks[Black][s] |= target;
            }
    }

    // King zone: the 3x3 block around the square clamped to files b..g, ranks 2..7.
    for (Square s = 0; s < 64; s++) {
        // A king on g1 or h1 gets the centre g2 and so the zone f1..h3; the zone has nine squares
        // even in a corner. This needs its own loop because KingAttacks of the centre must already
        // be filled.
        int f = std::max(1, std::min(6, s & 7)), r = std::max(1, std::min(6, s >> 3));
        Square c = r * 8 + f;
        KingZone[s] = SquareBB(c) | KingAttacks[c];
    }

    for (Square a = 0; a < 64; a++)
        for (Square b = 0; b < 64; b++) {
            int fd = FileOf(a) - FileOf(b), rd = RankOf(a) - RankOf(b);
            fd = fd < 0 ? -fd : fd;
            rd = rd < 0 ? -rd : rd;
            Distance[a][b] = uint8_t(std::max(fd, rd));
            FileDistance[a][b] = uint8_t(fd);
        }

    // Squares strictly between two aligned squares.
    for (Square a = 0; a < 64; a++)
        for (Square b = 0; b < 64; b++) {
            Between[a][b] = 0;
            if (a == b || (KingAttacks[a] & SquareBB(b))) continue;
            if (!((RookPseudoAttacks[a] | BishopPseudoAttacks[a]) & SquareBB(b))) continue;
            int diff = b - a, step;
            int ad = diff < 0 ? -diff : diff;
            // Adjacent squares were skipped above, so a difference of 7 here means a1 and h1, not
            // a diagonal step. The order of the tests matters: a1-a8 is 56, divisible by 8 and 7,
            // and a1-h8 is 63, divisible by 9 and 7.
            if (ad >= 2 && ad <= 7)
                step = diff < 0 ? -1 : 1;
            else if (ad % 8 == 0)
                step = diff < 0 ? -8 : 8;
            else if (ad % 9 == 0)
                step = diff < 0 ? -9 : 9;
            else
                step = diff < 0 ? -7 : 7;
            for (Square s = a + step; s != b; s += step) Between[a][b] |= SquareBB(s);
        }

    // Whole lines through two aligned squares.
    for (Square a = 0; a < 64; a++)
        for (Square b = 0; b < 64; b++) {
            Line[a][b] = 0;
            // On an empty board the two attack sets meet only on the shared line, without its two
            // given squares, which are added back: a1 and c3 give a1..h8.
            if (BishopPseudoAttacks[a] & SquareBB(b))
                Line[a][b] =
                    (BishopPseudoAttacks[a] & BishopPseudoAttacks[b]) | SquareBB(a) | SquareBB(b);
            if (RookPseudoAttacks[a] & SquareBB(b))
                Line[a][b] =
                    (RookPseudoAttacks[a] & RookPseudoAttacks[b]) | SquareBB(a) | SquareBB(b);
        }

    for (Square s = 0; s < 64; s++) {
        int r = s >> 3, f = s & 7;
        ForwardRanks[White][s] = ForwardRanks[Black][s] = 0;
        for (int rr = r + 1; rr < 8; rr++) ForwardRanks[White][s] |= RankMask[rr];
        for (int rr = r - 1; rr >= 0; rr--) ForwardRanks[Black][s] |= RankMask[rr];
        AdjacentFiles[s] = (f > 0 ? FileMask[f - 1] : 0) | (f < 7 ? FileMask[f + 1] : 0);
        // For White on e4 this is the d-, e- and f-files on ranks 5 to 8.
        for (int c = White; c <= Black; c++)
            PassedPawnMask[c][s] = (AdjacentFiles[s] | FileMask[f]) & ForwardRanks[c][s];
    }
}
