// The binary as a person at a terminal sees it: standard input on a pseudo-terminal of a given
// size, the output read as the terminal would show it (colour sequences aside: the output is a
// pipe).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/EngineProcess.h"

namespace {

// The whole output of a console session, carriage returns left out: the lines typed, then (once
// a line holding until has come, when until is given) quit.
std::string ConsoleSession(int rows, int columns, const std::vector<std::string>& typed,
                           const std::string& until = "") {
    EngineProcess engine = EngineProcess::AtTerminal(rows, columns);
    for (const std::string& line : typed) engine.Send(line);
    std::string out;
    if (!until.empty()) {
        const auto lines = engine.ReadUntil(
            [&](const std::string& l) { return l.find(until) != std::string::npos; }, 30000);
        for (const std::string& line : lines) out += line + "\n";
    }
    engine.Send("quit");
    out += engine.ReadToExit(30000);
    std::erase(out, '\r');
    return out;
}

// Whether this system lends pseudo-terminals (a container may have none).
bool PseudoTerminalsAvailable() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return false;
    close(master);
    return true;
}

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) n++;
    return n;
}

TEST(ConsoleSession, WhatAPersonSeesAtTheTerminal) {
    if (!PseudoTerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here";
    const struct {
        int rows, columns;
        std::vector<std::string> typed;
        const char* until;                // wait for this before quit ("" not)
        std::vector<std::string> shown;   // parts of the output, in this order
        std::vector<std::string> absent;  // never in the output
    } cases[] = {
        // The greeting names the build time in UTC.
        {24, 80, {}, "", {"Norvex 0.6.5\n\nCompiled at ", " UTC\n", "Type ? or HELP"}, {"info "}},
        // A move at 80 x 24: the compact board, the side to move and the last move marked.
        {24,
         80,
         {"e4"},
         "",
         {"Move 1, Black to move", "Last move: 1.e4", " 4  .  .  .  . [P] .  .  .  4"},
         {"│ Stats"}},
        // A large terminal keeps the large picture and its statistics.
        {80,
         100,
         {"e4"},
         "",
         {"│ Side to move  │ Black │", "│ Last move     │  1.e4 │"},
         {"Black to move"}},
        // Input that is not taken: one line each, in words.
        {24,
         80,
         {"xyzzy", "e2e5", "setboard"},
         "",
         {"Unknown command 'xyzzy'. Type help for the list.\n",
          "Illegal move 'e2e5' in this position. Type list for the legal moves.\n",
          "setboard needs a FEN: s[etboard] <fen>\n"},
         {"info string"}},
        // Searches read as depth, score, time, nodes and the line in SAN, then the move in words.
        {24,
         80,
         {"go depth 4"},
         "Best move: ",
         {"depth     score       time   nodes   line", " 1.", "Best move: "},
         {"info depth", "bestmove", "currmove"}},
        {24,
         80,
         {"m 1"},
         "Norvex plays ",
         {"depth     score", "Norvex plays ", "Move 1, Black to move"},
         {"bestmove"}},
        // After "uci" the searches are UCI lines again, as a GUI reads them.
        {24,
         80,
         {"uci", "go depth 2"},
         "bestmove ",
         {"id name Norvex 0.6.5\n", "uciok\n", "info depth 2 ", "bestmove "},
         {"Best move: "}},
    };
    for (const auto& c : cases) {
        const std::string out = ConsoleSession(c.rows, c.columns, c.typed, c.until);
        const std::string label = c.typed.empty() ? std::string("(nothing)") : c.typed[0];
        size_t at = 0;
        for (const std::string& part : c.shown) {
            const size_t found = out.find(part, at);
            EXPECT_NE(found, std::string::npos) << label << ": " << part << "\n" << out;
            if (found != std::string::npos) at = found + part.size();
        }
        for (const std::string& part : c.absent)
            EXPECT_EQ(out.find(part), std::string::npos) << label << ": " << part;
    }
}

// At 80 x 24 a move and the board it leaves fit on the screen: no line is wider than 79 columns
// and the board after a move takes 10 lines.
TEST(ConsoleSession, CompactBoardFitsEightyByTwentyFour) {
    if (!PseudoTerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here";
    const std::string out = ConsoleSession(24, 80, {"e4", "e5"});
    EXPECT_EQ(CountOf(out, "    a  b  c  d  e  f  g  h\n"), 4);
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        size_t characters = 0;
        for (size_t i = start; i < end; i++)
            characters += (static_cast<unsigned char>(out[i]) & 0xC0) != 0x80;
        EXPECT_LE(characters, 79u) << out.substr(start, end - start);
    }
    EXPECT_NE(out.find("Last move: 1...e5"), std::string::npos);
}

}  // namespace
