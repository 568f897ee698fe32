// Move generation and make/unmake (placeholder until move generation lands).

#include "moves/UnitMoves.h"

// Writes moves as coordinate text and gathers the check and pin data of the global Position.
// FillCheckInfo calls Blockers twice and reads the current occupancy, so its result holds only
// until the board changes.
int32_t searchPly = 0;
int32_t selDepth = 0;

std::string MoveToText(Move move) {
    std::string text = std::string(SquareName[FromSquare(move)]) + SquareName[ToSquare(move)];
    // Indexes below 6 hold the Black letters, which gives lower case, as in e7e8q.
    if (PromotionType(move)) text.push_back(PieceChars[6 - PromotionType(move)]);
    return text;
}

// With colour equal to kingColour the result is pinned pieces; otherwise it is pieces whose move
// may discover check.
Bitboard Blockers(int colour, int kingColour) {
    const PositionRecord& p = Position;
    Square king = p.kingSquare[kingColour];
    Bitboard enemy = p.byColour[kingColour ^ 1];
    Bitboard sliders = ((BishopPseudoAttacks[king] & (p.pieces[Bishop] | p.pieces[Queen])) |
                        (RookPseudoAttacks[king] & (p.pieces[Rook] | p.pieces[Queen]))) &
                       enemy;
    Bitboard result = 0;
    while (sliders) {
        // Two or more pieces between slider and king shield each other, so none counts.
        Bitboard between = Between[king][PopLowestBit(sliders)] & p.occupied;
        if (PopCount(between) <= 1) result |= between & p.byColour[colour];
    }
    return result;
}

void FillCheckInfo(CheckInfo& ci) {
    const PositionRecord& p = Position;
    int us = p.sideToMove, them = us ^ 1;
    Square king = p.kingSquare[them];
    ci.enemyKingSquare = king;
    ci.dcCandidates = Blockers(us, them);
    ci.pinned = Blockers(us, us);
    ci.checkSquares[0] = 0;
    // A pawn of ours checks from the squares that a pawn of theirs on the king's square would
    // attack.
    ci.checkSquares[Pawn] = PawnAttacks[them][king];
    ci.checkSquares[Knight] = KnightAttacks[king];
    ci.checkSquares[Bishop] = BishopAttacks(king, p.occupied);
    ci.checkSquares[Rook] = RookAttacks(king, p.occupied);
    ci.checkSquares[Queen] = ci.checkSquares[Bishop] | ci.checkSquares[Rook];
    ci.checkSquares[King] = 0;
}
