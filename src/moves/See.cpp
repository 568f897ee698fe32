// Static exchange evaluation.

#include "moves/See.h"

#include <algorithm>

// Plays out the captures on the target square, each side using its cheapest attacker, and values
// the sequence for the mover. The forward loop fills gain with the balance after each capture; the
// backward pass then lets either side stop where going on would lose. SeeSign first compares piece
// values and runs the exchange only when the target is worth less than the mover.
int See(const Position& p, Move move) {
    const Square from = FromSquare(move), to = ToSquare(move);
    const int moverType = TypeOf(p.board[from]);
    if (moverType == King && p.IsCastlingMove(move)) return 0;

    int gain[32];
    gain[0] = PieceValue[TypeOf(p.board[to])];
    Bitboard occ = p.occupied ^ SquareBB(from);
    int side = p.ColourOf(from) ^ 1;
    if (IsCapture(move) && !p.board[to] && moverType == Pawn) {
        occ ^= SquareBB(to - PawnPush[side ^ 1]);
        gain[0] = PieceValue[Pawn];
    }
    Bitboard attackers = p.AttackersTo(to, occ) & occ;
    if (!(attackers & p.byColour[side])) return gain[0];

    const Bitboard diagonal = p.pieces[Bishop] | p.pieces[Queen];
    const Bitboard straight = p.pieces[Rook] | p.pieces[Queen];
    int captured = moverType, n = 0, attackerType;
    do {
        n++;
        gain[n] = PieceValue[captured] - gain[n - 1];
        const Bitboard sideAttackers = attackers & p.byColour[side];
        Bitboard candidates = 0;
        for (attackerType = Pawn; attackerType <= Queen; attackerType++)
            if ((candidates = sideAttackers & p.pieces[attackerType])) break;
        if (attackerType != King) {
            // Removing the lowest such piece from occ can open a line through its square, so
            // sliders behind it join attackers.
            occ ^= candidates & (0 - candidates);
            if (attackerType == Pawn || attackerType == Bishop || attackerType == Queen)
                attackers |= BishopAttacks(to, occ) & diagonal;
            if (attackerType == Rook || attackerType == Queen)
                attackers |= RookAttacks(to, occ) & straight;
            attackers &= occ;
        }
        captured = attackerType;
        side ^= 1;
    } while ((attackers & p.byColour[side]) && attackerType != King && n < 31);

    // A king may not capture into a square the other side still attacks.
    if (attackerType == King && (attackers & p.byColour[side])) n--;
    // A rook taking a pawn guarded by a pawn has gain[0] = 86 and gain[1] = 604 - 86 = 518, so the
    // result is min(86, -518) = -518.
    for (int k = n; k >= 1; k--) gain[k - 1] = std::min(gain[k - 1], -gain[k]);
    return gain[0];
}

int SeeSign(const Position& p, Move move) {
    if (PieceValue[TypeOf(p.board[ToSquare(move)])] >=
        PieceValue[TypeOf(p.board[FromSquare(move)])])
        return 10000;
    return See(p, move);
}
