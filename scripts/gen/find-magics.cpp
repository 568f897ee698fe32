// Finds the rook and bishop magic multipliers for the fixed shifts 52 and 55 and
// writes them as data/R12.bin (rooks) and data/R13.bin (bishops): 64 little-endian
// 64-bit words each, square a1 first. Deterministic: a fixed seed, so every run
// writes the same files. Squares a1 and b1 keep the engine's original multipliers.
//
// scripts/gen/find-magics compiles and runs it: scripts/gen/find-magics [folder, default data]
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using U64 = uint64_t;

// The state must not be zero, since xorshift maps zero to itself. Rooks and bishops draw from this
// one sequence, so a change to the number or order of draws changes the multipliers found after
// it.
static U64 Rng = 0x4E6F72766578ULL;  // fixed seed
static U64 Next() {
    // xorshift64*
    Rng ^= Rng >> 12;
    Rng ^= Rng << 25;
    Rng ^= Rng >> 27;
    return Rng * 2685821657736338717ULL;
}
// Each bit survives both ANDs with a chance of about 1 in 8, which leaves some 8 of 64 bits set.
// Multipliers with few bits succeed as magics far more often than uniformly random ones.
static U64 Sparse() { return Next() & Next() & Next(); }

// Walks each direction until the edge or the first occupied square, which is included because it
// can be captured. File and rank are tested separately so that a ray cannot wrap from the h file
// to the a file. A rook on a1 with a piece on a3 gets a2, a3 and b1 to h1.
static U64 Slide(int s, U64 occ, const int (*dirs)[2]) {
    U64 result = 0;
    int f0 = s % 8, r0 = s / 8;
    for (int d = 0; d < 4; d++) {
        int f = f0 + dirs[d][0], r = r0 + dirs[d][1];
        while (f >= 0 && f < 8 && r >= 0 && r < 8) {
            U64 b = 1ULL << (r * 8 + f);
            result |= b;
            if (occ & b) break;
            f += dirs[d][0];
            r += dirs[d][1];
        }
    }
    return result;
}

static const int RookDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
static const int BishopDirs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// The squares whose occupancy can change the attacks. The last square of a ray is left out, as it
// is reached whether occupied or not. A rook on a1 keeps b1 to g1 and a2 to a7: 12 bits, so 4096
// subsets, which is the table size for shift 52.
static U64 Mask(int s, bool rook) {
    const U64 edgeFiles = 0x8181818181818181ULL, edgeRanks = 0xFF000000000000FFULL;
    if (rook) {
        U64 rank = 0xFFULL << (8 * (s / 8)), file = 0x0101010101010101ULL << (s % 8);
        return ((rank & ~edgeFiles) | (file & ~edgeRanks)) & ~(1ULL << s);
    }
    return Slide(s, 0, BishopDirs) & ~edgeFiles & ~edgeRanks;
}

// Tries a multiplier on every occupancy. Two occupancies may share an index when their attacks are
// equal; the first clash between different attacks rejects it.
static bool Works(U64 magic, int shift, const std::vector<U64>& occs,
                  const std::vector<U64>& attacks) {
    std::vector<U64> table(size_t(1) << (64 - shift), 0);
    std::vector<bool> used(table.size(), false);
    for (size_t i = 0; i < occs.size(); i++) {
        // The product wraps modulo 2^64 by design; the shift keeps its top bits, so the index
        // stays below table.size().
        size_t index = (occs[i] * magic) >> shift;
        if (used[index] && table[index] != attacks[i]) return false;
        used[index] = true;
        table[index] = attacks[i];
    }
    return true;
}

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "data";
    const U64 fixedRook[2] = {0x0080003020400280ULL, 0x0040001140082000ULL};
    const U64 fixedBishop[2] = {0x0000900100240007ULL, 0x000C208100430200ULL};
    for (int piece = 0; piece < 2; piece++) {
        bool rook = piece == 0;
        int shift = rook ? 52 : 55;
        U64 magics[64];
        for (int s = 0; s < 64; s++) {
            U64 mask = Mask(s, rook);
            std::vector<U64> occs, attacks;
            U64 sub = 0;
            do {  // every subset of the mask
                occs.push_back(sub);
                attacks.push_back(Slide(s, sub, rook ? RookDirs : BishopDirs));
                // Steps to the next subset by borrowing through the mask's bits: mask 101 gives
                // 000, 001, 100, 101, then 000 again. Zero is both the first subset and the end
                // mark, hence the do loop.
                sub = (sub - mask) & mask;
            } while (sub);
            // The fixed multipliers are checked like the others but draw nothing from the
            // generator.
            if (s < 2) {
                magics[s] = rook ? fixedRook[s] : fixedBishop[s];
                if (!Works(magics[s], shift, occs, attacks)) {
                    std::fprintf(stderr, "fixed multiplier of square %d fails\n", s);
                    return 1;
                }
                continue;
            }
            U64 magic;
            do magic = Sparse();
            // A cheap filter ahead of the full test: a product with fewer than 6 bits set in its
            // top byte is dropped before Works builds its tables.
            while (__builtin_popcountll((mask * magic) >> 56) < 6 ||
                   !Works(magic, shift, occs, attacks));
            magics[s] = magic;
        }
        std::string path = dir + (rook ? "/R12.bin" : "/R13.bin");
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) return 1;
        // Shifting out the bytes fixes the file's order whatever the machine's own: the first rook
        // word is stored as 80 02 40 20 30 00 80 00.
        for (U64 m : magics)
            for (int b = 0; b < 8; b++) std::fputc(int((m >> (8 * b)) & 0xFF), out);
        std::fclose(out);
        std::printf("wrote %s\n", path.c_str());
    }
    return 0;
}
