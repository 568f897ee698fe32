#pragma once
// Helpers shared by the evaluation tests: FEN set-up, FEN placements of
// drawn boards, colour-flipped FENs, EPD positions.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "board/Position.h"
#include "eval/Evaluate.h"

namespace evaltest {

// Sets pos from FEN; fails the test on an invalid FEN.
inline void Set(Position& pos, const std::string& fen) { ASSERT_EQ(pos.SetFen(fen), "") << fen; }

// The placement field of a FEN for a board of piece letters, '.' for an empty square, a1..h8.
inline std::string PlacementOf(const char (&board)[64]) {
    std::string fen;
    for (int r = 7; r >= 0; r--) {
        int empty = 0;
        for (int f = 0; f < 8; f++) {
            char c = board[r * 8 + f];
            if (c == '.') {
                empty++;
                continue;
            }
            if (empty) fen += char('0' + empty), empty = 0;
            fen += c;
        }
        if (empty) fen += char('0' + empty);
        if (r) fen += '/';
    }
    return fen;
}

// The same position with colours exchanged and the board turned upside down.
inline std::string FlipFen(const std::string& fen) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < fen.size()) {
        size_t end = fen.find(' ', start);
        if (end == std::string::npos) end = fen.size();
        if (end > start) fields.push_back(fen.substr(start, end - start));
        start = end + 1;
    }
    auto swapCase = [](std::string s) {
        for (char& c : s)
            c = std::isupper((unsigned char)c) ? char(std::tolower(c)) : char(std::toupper(c));
        return s;
    };
    std::vector<std::string> ranks;
    start = 0;
    const std::string& board = fields[0];
    while (true) {
        size_t end = board.find('/', start);
        ranks.push_back(
            board.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::string flipped;
    for (size_t i = ranks.size(); i-- > 0;) flipped += swapCase(ranks[i]) + (i ? "/" : "");
    std::string side = fields.size() > 1 && fields[1] == "b" ? "w" : "b";
    std::string castling = fields.size() > 2 ? (fields[2] == "-" ? "-" : swapCase(fields[2])) : "-";
    std::string ep = fields.size() > 3 ? fields[3] : "-";
    if (ep != "-") ep[1] = ep[1] == '3' ? '6' : '3';
    return flipped + " " + side + " " + castling + " " + ep + " 0 1";
}

// The FENs (first four fields, move counters added) of an EPD file in the test data.
inline std::vector<std::string> EpdFens(const std::string& file) {
    std::vector<std::string> fens;
    std::ifstream in(std::string(NORVEX_TEST_DATA) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        std::string fen;
        size_t pos = 0;
        for (int field = 0; field < 4 && pos < line.size(); field++) {
            size_t end = line.find(' ', pos);
            if (end == std::string::npos) end = line.size();
            fen += (field ? " " : "") + line.substr(pos, end - pos);
            pos = end + 1;
        }
        if (!fen.empty()) fens.push_back(fen + " 0 1");
    }
    return fens;
}

}  // namespace evaltest
