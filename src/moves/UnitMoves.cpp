// Move generation and make/unmake (placeholder until move generation lands).

#include "moves/UnitMoves.h"

int32_t searchPly = 0;
int32_t selDepth = 0;

std::string MoveToText(Move move) {
    std::string text = std::string(SquareName[FromSquare(move)]) + SquareName[ToSquare(move)];
    if (PromotionType(move)) text.push_back(PieceChars[6 - PromotionType(move)]);
    return text;
}
