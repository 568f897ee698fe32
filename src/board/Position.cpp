// The global position: Zobrist keys, FEN set-up with its validation, FEN output.

#include "board/Position.h"

#include <charconv>

#include "eval/Evaluate.h"
#include "ui/Console.h"
#include "moves/Notation.h"
#include "search/History.h"

PositionRecord Position;

uint64_t PieceKey[2][7][64];
uint64_t EpKey[64];
uint64_t CastleKey[16];
uint64_t MaterialKey[2][6][11];
uint64_t SideKey;

// clang-format off
const int CastleMask[64] = {
    253, 255, 255, 255, 252, 255, 255, 254,
    255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255,
    247, 255, 255, 255, 243, 255, 255, 251,
};
// clang-format on

namespace {

constexpr int KeyCount = 2 * 6 * 64 + 64 + 16 + 2 * 5 * 11 + 1;
static_assert(KeyCount == 959);

bool IsSpaceOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// Keys, material and piece-square sums of the placement, from scratch.
void ComputeDerivedFields() {
    PositionRecord& p = Position;
    p.key = p.pawnKey = 0;
    p.pstMg = p.pstEg = 0;
    for (Square s = 0; s < 64; s++) {
        int code = p.board[s];
        if (!code) continue;
        int colour = code < 0 ? Black : White, type = code < 0 ? -code : code;
        p.key ^= PieceKey[colour][type][s];
        if (type == Pawn) p.pawnKey ^= PieceKey[colour][Pawn][s];
        p.pstMg += PieceSquareMg[code + 6][s];
        p.pstEg += PieceSquareEg[code + 6][s];
    }
    if (p.epSquare != NoSquare) p.key ^= EpKey[p.epSquare];
    p.key ^= CastleKey[p.castling];
    if (p.sideToMove == Black) p.key ^= SideKey;
    p.materialKey = 0;
    for (int colour = White; colour <= Black; colour++)
        for (int type = Pawn; type <= Queen; type++)
            p.materialKey ^= MaterialKey[colour][type][PopCount(p.pieces[type] & p.byColour[colour])];
    p.nonPawnMaterial[White] = NonPawnMaterialOf(White);
    p.nonPawnMaterial[Black] = NonPawnMaterialOf(Black);
}

// Reads the placement field into the board; returns an error message or "".
std::string ReadPlacement(std::string_view field) {
    PositionRecord& p = Position;
    std::string expanded;
    for (char c : field) {
        if (c >= '1' && c <= '8') expanded.append(size_t(c - '0'), ' ');
        else expanded.push_back(c);
    }
    for (size_t k = 1; k <= 7; k++)
        if (expanded.size() < 9 * k || expanded[9 * k - 1] != '/') return "Illegal board definition";
    std::string squares;
    for (char c : expanded)
        if (c != '/') squares.push_back(c);
    if (squares.size() != 64) return "Illegal board definition";

    for (int i = 0; i < 64; i++) {
        char c = squares[size_t(i)];
        if (c == ' ') continue;
        int code = PieceFromChar(c);
        if (code == 0) return std::string("Illegal character \"") + c + "\" in board definition";
        Square s = (7 - i / 8) * 8 + i % 8;
        int colour = code < 0 ? Black : White, type = code < 0 ? -code : code;
        p.board[s] = code;
        p.byColour[colour] |= SquareBB(s);
        if (type == King) {
            if (p.kingSquare[colour] != NoSquare) return "Too many Kings";
            p.kingSquare[colour] = s;
        } else {
            p.pieces[type] |= SquareBB(s);
        }
    }
    p.occupied = p.byColour[White] | p.byColour[Black];

    if (p.kingSquare[White] == NoSquare || p.kingSquare[Black] == NoSquare) return "Illegal number of Kings";
    if (Distance[p.kingSquare[White]][p.kingSquare[Black]] <= 1) return "Kings are too close";
    for (int colour = White; colour <= Black; colour++)
        if (PopCount(p.pieces[Pawn] & p.byColour[colour]) > 8) return "Too many pawns";
    if (PopCount(p.byColour[White]) >= 17) return "Too many white pieces";
    if (PopCount(p.byColour[Black]) >= 17) return "Too many black pieces";
    if (p.pieces[Pawn] & EdgeRanks) return "Pawns on first or eighth rank";
    // The material key counts at most ten pieces of one kind and colour, also after the
    // pawns have promoted (a real game never has more than 2 + 8).
    for (int colour = White; colour <= Black; colour++) {
        int pawns = PopCount(p.pieces[Pawn] & p.byColour[colour]);
        for (int type = Knight; type <= Queen; type++)
            if (PopCount(p.pieces[type] & p.byColour[colour]) + pawns > 10) return "Too many pieces of one kind";
    }
    return "";
}

}  // namespace

void LoadZobristKeys() {
    uint64_t keys[KeyCount];
    LoadResource("R11", keys, sizeof(keys));
    const uint64_t* k = keys;
    for (int colour = 0; colour < 2; colour++)
        for (int type = 1; type <= 6; type++)
            for (Square s = 0; s < 64; s++) PieceKey[colour][type][s] = *k++;
    for (Square s = 0; s < 64; s++) EpKey[s] = *k++;
    for (int c = 0; c < 16; c++) CastleKey[c] = *k++;
    for (int colour = 0; colour < 2; colour++)
        for (int type = 1; type <= 5; type++)
            for (int n = 0; n <= 10; n++) MaterialKey[colour][type][n] = *k++;
    SideKey = *k++;
}

std::string ParseFen(std::string_view text) {
    PositionRecord& p = Position;
    p = PositionRecord{};
    p.kingSquare[White] = p.kingSquare[Black] = NoSquare;
    p.epSquare = NoSquare;
    p.gamePly = 1;

    std::string rest(text);
    std::string error = ReadPlacement(ExtractToken(rest, ' '));
    if (!error.empty()) return error;

    std::string side = ExtractToken(rest, ' ');
    if (side == "w") p.sideToMove = White;
    else if (side == "b") p.sideToMove = Black;
    else return "Illegal side to move";
    int us = p.sideToMove, them = us ^ 1;
    p.checkers = AttackersTo(p.kingSquare[us], p.occupied) & p.byColour[them];
    if (AttackersTo(p.kingSquare[them], p.occupied) & p.byColour[us]) return "Side not to move is in check";

    std::string castling = ExtractToken(rest, ' ');
    if (castling != "-") {
        if (castling.empty()) return "Illegal castling rights";
        for (char c : castling) {
            int right = c == 'K' ? 1 : c == 'Q' ? 2 : c == 'k' ? 4 : c == 'q' ? 8 : 0;
            if (!right || (p.castling & right)) return "Illegal castling rights";
            p.castling |= right;
        }
        auto home = [&](int right, int rookCode, Square rookSquare, int colour, Square kingHome) {
            return !(p.castling & right) || (p.board[rookSquare] == rookCode && p.kingSquare[colour] == kingHome);
        };
        if (!home(2, Rook, A1, White, E1) || !home(1, Rook, H1, White, E1) || !home(8, -Rook, A8, Black, E8) ||
            !home(4, -Rook, H8, Black, E8))
            return "Illegal King or Rook positions according to castling rights";
    }

    std::string ep = ExtractToken(rest, ' ');
    Square epSquare = SquareFromName(ep);
    if (ep != "-" && epSquare != NoSquare) {
        Square pawnSquare = epSquare - PawnPush[us];
        int pawnCode = us == White ? -Pawn : Pawn;
        if (pawnSquare < 0 || pawnSquare > 63 || p.board[pawnSquare] != pawnCode) return "Illegal en passant square";
        p.epSquare = epSquare;
    }

    std::string halfmoves = ExtractToken(rest, ' ');
    if (!halfmoves.empty() && halfmoves != "-") p.rule50 = int(ParseInteger(halfmoves, 1));
    std::string moveNumber = ExtractToken(rest, ' ');
    if (!moveNumber.empty() && moveNumber != "-") p.gamePly = 2 * int(ParseInteger(moveNumber, 1)) + us;

    ComputeDerivedFields();
    p.pliesFromNull = p.rule50;
    SearchStack[-1].positionKey = 0;
    SearchStack[0].positionKey = 0;
    SearchStack[1].positionKey = p.key;
    return "";
}

bool SetPosition(std::string_view text, bool report) {
    std::string fen = Trim(text);
    if (fen.empty()) return false;
    GameRecord.clear();
    std::string error = ParseFen(fen);
    if (error.empty()) return true;
    if (report) WriteRawLine("info setboard error " + error + " in FEN " + std::string(text));
    ParseFen(StartFen);
    return false;
}

std::string PositionToFen() {
    const PositionRecord& p = Position;
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            int code = p.board[rank * 8 + file];
            if (!code) {
                empty++;
                continue;
            }
            if (empty) fen.push_back(char('0' + empty));
            empty = 0;
            fen.push_back(PieceChars[code + 6]);
        }
        if (empty) fen.push_back(char('0' + empty));
        if (rank) fen.push_back('/');
    }
    fen += p.sideToMove == White ? " w " : " b ";
    if (p.castling & 1) fen.push_back('K');
    if (p.castling & 2) fen.push_back('Q');
    if (p.castling & 4) fen.push_back('k');
    if (p.castling & 8) fen.push_back('q');
    if (fen.back() == ' ') fen.push_back('-');
    fen += p.epSquare == NoSquare ? " -" : std::string(" ") + SquareName[p.epSquare];
    fen += " " + std::to_string(p.rule50) + " 0";
    return fen;
}

int NonPawnMaterialOf(int colour) {
    int material = 0;
    for (int type = Knight; type <= Queen; type++)
        material += NonPawnValue[type] * PopCount(Position.pieces[type] & Position.byColour[colour]);
    return material;
}

int PieceFromChar(char ch) {
    switch (ch) {
        case 'P': return Pawn;
        case 'N': return Knight;
        case 'B': return Bishop;
        case 'R': return Rook;
        case 'Q': return Queen;
        case 'K': return King;
        case 'p': return -Pawn;
        case 'n': return -Knight;
        case 'b': return -Bishop;
        case 'r': return -Rook;
        case 'q': return -Queen;
        case 'k': return -King;
        default: return 0;
    }
}

Square SquareFromName(std::string_view text) {
    if (text.size() != 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return NoSquare;
    return (text[1] - '1') * 8 + (text[0] - 'a');
}

std::string Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpaceOrControl(text[begin])) begin++;
    while (end > begin && IsSpaceOrControl(text[end - 1])) end--;
    return std::string(text.substr(begin, end - begin));
}

std::string ExtractToken(std::string& rest, char delimiter) {
    std::string text = Trim(rest);
    if (delimiter == ' ') {
        std::string collapsed;
        for (char c : text)
            if (c != ' ' || collapsed.empty() || collapsed.back() != ' ') collapsed.push_back(c);
        text = collapsed;
    }
    size_t at = text.find(delimiter);
    if (at == std::string::npos) {
        rest.clear();
        return text;
    }
    std::string token = Trim(std::string_view(text).substr(0, at));
    rest = Trim(std::string_view(text).substr(at + 1));
    return token;
}

std::string ToLower(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string ToUpper(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

int64_t ParseInteger(std::string_view text, int64_t fallback) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return fallback;
    return value;
}

int ParseInt(std::string_view text, int fallback) {
    int64_t value = ParseInteger(text, fallback);
    return value < INT32_MIN || value > INT32_MAX ? fallback : int(value);
}
