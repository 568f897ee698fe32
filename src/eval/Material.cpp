// Material table: everything that depends only on the piece counts, cached per material key.

#include "eval/Material.h"

#include <algorithm>

#include "eval/Endgames.h"

namespace {

// clang-format off
// Imbalance adjustments per piece, [own pawn count 0..8].
constexpr int KnightAdjust[9] = {0, 0, 0, 0, 0, 0,  9,  18,  27};
// With 7 own pawns each rook costs its side 16, so two white rooks give v = -32; up to 5 pawns
// neither table changes anything.
constexpr int RookAdjust[9]   = {0, 0, 0, 0, 0, 0, -8, -16, -25};
// clang-format on

// Non-pawn material sums that the special-endgame rules test.
constexpr int TwoKnightsValue = 2 * NonPawnValue[Knight];                       // 744
constexpr int KnightBishopValue = NonPawnValue[Knight] + NonPawnValue[Bishop];  // 766
constexpr int RookValue = NonPawnValue[Rook];                                   // 604
constexpr int BishopValue = NonPawnValue[Bishop];                               // 394
constexpr int QueenValue = NonPawnValue[Queen];                                 // 1227
static_assert(TwoKnightsValue == 744 && KnightBishopValue == 766);

// Scale factor of a side without pawns whose material lead is at most a bishop.
int PawnlessScale(int pawns, int own, int other) {
    // A pawnless rook against a bare king leads by 604 > 394 and keeps the full 64. Rook against
    // bishop leads by only 210 and goes on to the reduced factors, as does a side that is behind.
    if (pawns != 0 || own - other > BishopValue) return 64;
    // A lone bishop leads by exactly 394, which is not more than a bishop, so it ends here with 0.
    // Past this line rook against bishop gives 4 and rook against rook 12.
    if (own < RookValue) return 0;
    return other <= BishopValue ? 4 : 12;
}

// Fills every field of e but the key for the material of the current position.
void ComputeMaterialEntry(const Position& p, MaterialHashEntry& e) {
    auto count = [&p](int type, int colour) {
        return PopCount(p.pieces[type] & p.byColour[colour]);
    };
    const int bw = count(Bishop, White), bb = count(Bishop, Black);
    const int nw = count(Knight, White), nb = count(Knight, Black);
    const int qw = count(Queen, White), qb = count(Queen, Black);
    const int rw = count(Rook, White), rb = count(Rook, Black);
    const int pw = count(Pawn, White), pb = count(Pawn, Black);
    const int mw = p.nonPawnMaterial[White], mb = p.nonPawnMaterial[Black];

    // Each side is rated as if it were the stronger one, so the same two sums go in with their
    // order swapped.
    e.scale[White] = uint8_t(PawnlessScale(pw, mw, mb));
    e.scale[Black] = uint8_t(PawnlessScale(pb, mb, mw));

    // Imbalance.
    int v = nw * KnightAdjust[std::min(pw, 8)] - nb * KnightAdjust[std::min(pb, 8)] +
            rw * RookAdjust[std::min(pw, 8)] - rb * RookAdjust[std::min(pb, 8)];
    // Both phases start from the same pawn-dependent sum; only the pair terms below make them
    // differ.
    int mg = v, eg = v;
    if (bw > 1) {
        mg += 48, eg += 83;
        // The pair counts for more when the opponent has no minor piece left: 58 and 93 in all.
        if (nb == 0 && bb == 0) mg += 10, eg += 10;
    }
    if (bb > 1) {
        mg -= 48, eg -= 83;
        if (nw == 0 && bw == 0) mg -= 10, eg -= 10;
    }
    if (rw > 1) mg -= 16, eg -= 87;
    if (rb > 1) mg += 16, eg += 87;
    // This adds to the rook-pair term above: two white rooks without a queen cost 16 + 13 = 29 in
    // mg and 87 + 26 = 113 in eg.
    if (rw + qw > 1) mg -= 13, eg -= 26;
    if (rb + qb > 1) mg += 13, eg += 26;
    e.mg = int16_t(mg);
    e.eg = int16_t(eg);

    // The starting pieces give 8 minors + 3 x 4 rooks + 6 x 2 queens = 32. The cap keeps promoted
    // pieces from pushing the phase past full middlegame.
    e.phase = uint8_t(std::min(32, nw + nb + bw + bb + 3 * (rw + rb) + 6 * (qw + qb)));

    // Special endgames; a later rule overwrites the code an earlier one set.
    using namespace EndgameCode;
    int evalCode = 0, scaleCode = 0;
    if (pw + pb == 0) {
        // Tries a test on either side's material while the other side has a bare king, so one rule
        // serves both colours.
        auto alone = [mw, mb](auto matches) {
            return (mw == 0 && matches(mb)) || (mb == 0 && matches(mw));
        };
        // The exact sums 744 and 766 must be tested before the "at least a rook" rule, because
        // both exceed 604 and would otherwise become MateTheKing.
        if (alone([](int m) { return m == TwoKnightsValue; }))
            evalCode = TwoKnights;
        else if (alone([](int m) { return m == KnightBishopValue; }))
            evalCode = BishopKnight;
        else if (alone([](int m) { return m >= RookValue; }))
            evalCode = MateTheKing;
        else if ((mw == RookValue && mb == QueenValue) || (mb == RookValue && mw == QueenValue))
            evalCode = QueenVsRook;
    }
    // A bare king against at least a rook's worth of pieces with pawns: mating material as well.
    if ((mb + pb == 0 && pw > 0 && mw >= RookValue) || (mw + pw == 0 && pb > 0 && mb >= RookValue))
        evalCode = MateTheKing;
    // Only kings and pawns are left. Exactly one pawn gets its own evaluator; every other pawn
    // count, zero included, gets the scaling code.
    if (mw + mb == 0) {
        if (pw + pb == 1)
            evalCode = KingPawn;
        else
            scaleCode = RookPawns;
    }
    if (mw == QueenValue && mb == RookValue && pw == 0 && pb >= 1) scaleCode = QueenVsRookPawns;
    if (mw == RookValue && mb == 0 && pw == 0 && pb == 1) evalCode = RookVsPawn;
    if (mb == RookValue && mw == 0 && pb == 0 && pw == 1) evalCode = RookVsPawn;
    if (mw == QueenValue && mb == 0 && pw == 0 && pb == 1) evalCode = QueenVsPawn;
    if (mw == RookValue && mb == BishopValue && pw == 1 && pb == 0)
        scaleCode = RookPawnVsBishopWhite;
    // The piece count is tested beside the sum so that the code is set for exactly one bishop.
    if (mw == BishopValue && bw == 1 && pw > 0) scaleCode = BishopPawnsWhite;
    if (mb == QueenValue && mw == 0 && pb == 0 && pw == 1) evalCode = QueenVsPawn;
    if (mb == RookValue && mw == BishopValue && pb == 1 && pw == 0)
        scaleCode = RookPawnVsBishopBlack;
    if (mw == RookValue && mb == RookValue && pw == 2 && pb == 1) scaleCode = TwoPawnsVsOneWhite;
    if (mb == QueenValue && mw == RookValue && pb == 0 && pw >= 1) scaleCode = QueenVsRookPawns;
    // When both sides have a single bishop and pawns, this replaces the code the white rule set,
    // so the order of the two decides the result.
    if (mb == BishopValue && bb == 1 && pb > 0) scaleCode = BishopPawnsBlack;
    if (mw == RookValue && mb == RookValue && pw == 1 && pb == 2) scaleCode = TwoPawnsVsOneBlack;
    e.evalCode = uint8_t(evalCode);
    e.scaleCode = uint8_t(scaleCode);
}

}  // namespace

// Probe picks a slot with key & mask, which reaches every slot only if count is a power of two:
// 16384 gives the mask 16383. Resizing drops all cached entries and invalidates references that
// Probe returned earlier.
void MaterialTable::Resize(int count) {
    entries.assign(size_t(count), MaterialHashEntry{});
    mask = uint64_t(count - 1);
}

// Each key has a single slot and a miss overwrites what was there. The returned reference
// therefore describes this material only until a position with another key lands in the same slot.
MaterialHashEntry& MaterialTable::Probe(const Position& pos) {
    MaterialHashEntry& e = entries[pos.materialKey & mask];
    // The mask uses only the low bits, so different materials can share a slot; comparing the
    // whole key tells them apart.
    if (e.key != pos.materialKey) {
        ComputeMaterialEntry(pos, e);
        e.key = pos.materialKey;
    }
    return e;
}
