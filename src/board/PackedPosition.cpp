// Training records: packing a position into 32 bytes and reading it back.

#include "board/PackedPosition.h"

#include <algorithm>

namespace {

// Piece nibble of a signed piece code: type, plus 8 for Black.
int PieceNibble(int code) { return code < 0 ? 8 - code : code; }

// Signed piece code of a nibble, 0 when the nibble is no piece.
int NibbleCode(int nibble) {
    // The low three bits hold the type and bit 3 the colour, so nibble 9 is a black pawn; 0, 7, 8
    // and 15 give no piece.
    const int type = nibble & 7;
    if (type < Pawn || type > King) return 0;
    return nibble & 8 ? -type : type;
}

}  // namespace

PackedPosition PackPosition(const Position& pos, int whiteScore, int whiteResult) {
    // The zeroes matter: nibbles are ORed in below, and UnpackPieces rejects a record with
    // anything after the last piece.
    PackedPosition packed{};
    uint8_t* b = packed.bytes;
    for (int i = 0; i < 8; i++) b[i] = uint8_t(pos.occupied >> (8 * i));
    int index = 0;
    // Pieces follow the occupancy bits in ascending order, the even ones in the low nibble. Piece
    // 5 goes to the high nibble of byte 10.
    for (Bitboard occ = pos.occupied; occ && index < 32; occ &= occ - 1, index++)
        b[8 + index / 2] |= uint8_t(PieceNibble(pos.board[LowestBit(occ)]) << (4 * (index % 2)));
    const uint16_t score = uint16_t(int16_t(std::clamp(whiteScore, -32768, 32767)));
    b[24] = uint8_t(score);
    b[25] = uint8_t(score >> 8);
    b[26] = uint8_t(std::clamp(whiteResult, ResultLoss, ResultWin));
    b[27] = uint8_t(pos.sideToMove);
    b[28] = uint8_t(pos.epSquare == NoSquare ? PackedNoEpSquare : pos.epSquare);
    b[29] = uint8_t(pos.castling & 15);
    b[30] = uint8_t(std::min(pos.rule50, 255));
    // SetFen stores twice the move number plus the side, so halving gives the move number, which
    // saturates at 255.
    b[31] = uint8_t(std::clamp(pos.gamePly / 2, 1, 255));
    return packed;
}

int UnpackPieces(const PackedPosition& packed, Square squares[32], int codes[32]) {
    const uint8_t* b = packed.bytes;
    Bitboard occ = 0;
    for (int i = 0; i < 8; i++) occ |= Bitboard(b[i]) << (8 * i);
    const int count = PopCount(occ);
    // Checked before the loop, because the 16 piece bytes and the output arrays hold no more than
    // 32 entries.
    if (count > 32) return -1;
    for (int index = 0; index < 32; index++) {
        const int nibble = (b[8 + index / 2] >> (4 * (index % 2))) & 15;
        if (index >= count) {
            if (nibble != 0) return -1;
            continue;
        }
        codes[index] = NibbleCode(nibble);
        if (codes[index] == 0) return -1;
        // Squares are taken from the occupancy in the order PackPosition used, which pairs each
        // nibble with its square again.
        squares[index] = LowestBit(occ);
        occ &= occ - 1;
    }
    return count;
}

std::string UnpackPosition(const PackedPosition& packed, Position& pos) {
    Square squares[32];
    int codes[32];
    const int count = UnpackPieces(packed, squares, codes);
    // UnpackPieces checks only the list itself. Kings, pawn ranks and checks are left to SetFen,
    // which changes pos only if it accepts the text.
    if (count < 0) return "malformed piece list";
    int32_t board[64] = {};
    for (int i = 0; i < count; i++) board[squares[i]] = codes[i];
    const uint8_t* b = packed.bytes;
    if (b[27] > 1) return "side to move out of range";
    if (b[28] > PackedNoEpSquare) return "en-passant square out of range";
    if (b[29] > 15) return "castling rights out of range";
    std::string fen = PlacementFen(board);
    fen += b[27] == White ? " w " : " b ";
    const char castlingLetters[] = "KQkq";
    const size_t before = fen.size();
    for (int bit = 0; bit < 4; bit++)
        if (b[29] & (1 << bit)) fen.push_back(castlingLetters[bit]);
    // An unchanged length means no right was set, and FEN then needs a dash.
    if (fen.size() == before) fen.push_back('-');
    fen += b[28] == PackedNoEpSquare ? " -" : std::string(" ") + SquareName[b[28]];
    fen += " " + std::to_string(b[30]) + " " + std::to_string(std::max<int>(1, b[31]));
    return pos.SetFen(fen);
}
