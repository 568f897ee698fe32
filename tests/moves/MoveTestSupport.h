#pragma once
// Helpers shared by the move generation, make/unmake and perft tests.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/Position.h"
#include "moves/MoveGen.h"
#include "util/Text.h"

namespace movetest {

// Sets pos from FEN (with Chess960 castling when chess960); the FEN must be valid.
inline void SetFen(Position& pos, const std::string& fen, bool chess960 = false) {
    std::string error = pos.SetFen(fen, chess960);
    ASSERT_EQ(error, "") << fen;
}

// Legal moves of pos in generation order.
inline std::vector<Move> LegalMoves(const Position& pos) {
    MoveList list;
    int count = GenerateLegal(pos, 0, list);
    std::vector<Move> moves;
    for (int i = 0; i < count; i++) moves.push_back(list[i].move);
    return moves;
}

// Coordinate texts of moves, space-separated.
inline std::string Texts(const MoveEntry* list, int count) {
    std::string text;
    for (int i = 0; i < count; i++) text += (i ? " " : "") + MoveToText(list[i].move);
    return text;
}

inline std::string Texts(const std::vector<Move>& moves) {
    std::string text;
    for (size_t i = 0; i < moves.size(); i++) text += (i ? " " : "") + MoveToText(moves[i]);
    return text;
}

// The legal move of pos with this coordinate text, or 0.
inline Move FindMove(const Position& pos, const std::string& text) {
    for (Move m : LegalMoves(pos))
        if (MoveToText(m) == text) return m;
    return 0;
}

inline bool Contains(const std::vector<Move>& moves, Move m) {
    for (Move x : moves)
        if (x == m) return true;
    return false;
}

// The first field in which two positions differ, or "" when they agree. With counters false,
// gamePly, capturedPiece and pliesFromNull are not compared (a FEN does not carry them).
inline std::string Difference(const Position& a, const Position& b, bool counters) {
    if (a.sideToMove != b.sideToMove) return "sideToMove";
    for (int t = Pawn; t <= Queen; t++)
        if (a.pieces[t] != b.pieces[t]) return "pieces[" + std::to_string(t) + "]";
    for (int c = 0; c < 2; c++)
        if (a.byColour[c] != b.byColour[c]) return "byColour[" + std::to_string(c) + "]";
    for (int s = 0; s < 64; s++)
        if (a.board[s] != b.board[s]) return std::string("board[") + SquareName[s] + "]";
    for (int c = 0; c < 2; c++)
        if (a.kingSquare[c] != b.kingSquare[c]) return "kingSquare[" + std::to_string(c) + "]";
    if (a.occupied != b.occupied) return "occupied";
    if (a.epSquare != b.epSquare) return "epSquare";
    if (a.castling != b.castling) return "castling";
    if (a.rule50 != b.rule50) return "rule50";
    if (a.checkers != b.checkers) return "checkers";
    if (a.key != b.key) return "key";
    if (a.pawnKey != b.pawnKey) return "pawnKey";
    if (a.materialKey != b.materialKey) return "materialKey";
    for (int c = 0; c < 2; c++)
        if (a.nonPawnMaterial[c] != b.nonPawnMaterial[c])
            return "nonPawnMaterial[" + std::to_string(c) + "]";
    if (a.pstMg != b.pstMg) return "pstMg";
    if (a.pstEg != b.pstEg) return "pstEg";
    if (!counters) return "";
    if (a.gamePly != b.gamePly) return "gamePly";
    if (a.capturedPiece != b.capturedPiece) return "capturedPiece";
    if (a.pliesFromNull != b.pliesFromNull) return "pliesFromNull";
    return "";
}

// The position a fresh set-up from FEN gives.
inline Position FreshFromFen(const std::string& fen) {
    Position fresh;
    std::string error = fresh.SetFen(fen);
    EXPECT_EQ(error, "") << fen;
    return fresh;
}

// One line of an EPD perft suite: the FEN and the expected counts by depth (index 0 unused).
struct SuiteLine {
    std::string fen;
    std::vector<int64_t> counts;
};

// The lines of a perft suite of the test data: perftsuite.epd, or perftsuite-960.epd (Chess960
// positions in Shredder-FEN and X-FEN, counted by Stockfish with UCI_Chess960).
inline std::vector<SuiteLine> ReadPerftSuite(const std::string& name = "perftsuite.epd") {
    std::vector<SuiteLine> lines;
    std::ifstream file(std::string(NORVEX_TEST_DATA) + "/" + name);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty()) continue;
        SuiteLine entry;
        std::string rest = line;
        entry.fen = ExtractToken(rest, ';');
        entry.counts.push_back(0);
        while (!rest.empty()) {
            std::string field = ExtractToken(rest, ';');
            std::string number = field.substr(field.find(' ') + 1);
            entry.counts.push_back(ParseInteger(number, -1));
        }
        lines.push_back(entry);
    }
    return lines;
}

}  // namespace movetest
