// The board picture: square colours, glyphs, frame and labels, and the statistics.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "board/Position.h"
#include "support/ConsoleSupport.h"
#include "ui/BoardView.h"
#include "ui/Console.h"

namespace {

BoardCell canvas[BoardRows][BoardColumns];

// Whether the 6 x 9 block at (top, left) has background colour and detail colour as given,
// with the glyph's first row drawn as in firstRow ('.' = background space).
void ExpectBlock(int top, int left, int colour, const std::string& firstRow) {
    for (int c = 0; c < 9; c++) {
        const BoardCell& cell = canvas[top][left + c];
        if (firstRow[size_t(c)] == '.') {
            EXPECT_EQ(cell.ch, ' ') << top << "," << left + c;
            EXPECT_EQ(cell.colour, colour) << top << "," << left + c;
        }
    }
}

TEST(BoardView, StartPositionSquaresAndGlyphs) {
    Position pos;
    ASSERT_EQ(pos.SetFen(StartFen), "");
    DrawBoard(pos, canvas);
    // a8: light square with a black rook: colour 4, the rook's top row of lower half blocks.
    ExpectBlock(3, 3, 4, ".L.LLL.L.");
    EXPECT_EQ(canvas[3][4].ch, char(0xDC));
    EXPECT_EQ(canvas[4][4].ch, char(0xCD));
    EXPECT_EQ(canvas[4][4].colour, 8);  // detail of a black piece
    // b8: dark square with a black knight, its "o" in the detail colour.
    ExpectBlock(3, 12, 3, "..L......");
    EXPECT_EQ(canvas[4][14].ch, 'o');
    EXPECT_EQ(canvas[4][14].colour, 8);
    // e1: dark square with the white king; its cross and double lines are in colour 9.
    ExpectBlock(45, 39, 1, "....+....");
    EXPECT_EQ(canvas[45][43].ch, char(0xC5));
    EXPECT_EQ(canvas[45][43].colour, 9);
    EXPECT_EQ(canvas[48][42].ch, char(0xCD));
    EXPECT_EQ(canvas[48][42].colour, 9);
    EXPECT_EQ(canvas[47][40].colour, 1);  // a full block keeps the square's colour
    // Empty squares alternate: d4 (dark) and e4 (light).
    EXPECT_EQ(canvas[30][32].colour, 1);
    EXPECT_EQ(canvas[30][41].colour, 2);
    EXPECT_EQ(canvas[35][32].colour, 2);  // d3 is light
}

TEST(BoardView, FrameAndLabels) {
    Position pos;
    ASSERT_EQ(pos.SetFen(StartFen), "");
    DrawBoard(pos, canvas);
    EXPECT_EQ(canvas[0][0].ch, Box::TopLeft);
    EXPECT_EQ(canvas[53][77].ch, Box::BottomRight);
    EXPECT_EQ(canvas[2][2].ch, Box::TopLeft);
    EXPECT_EQ(canvas[51][75].ch, Box::BottomRight);
    EXPECT_EQ(canvas[3][0].ch, Box::Vertical);
    EXPECT_EQ(canvas[3][1].ch, ' ');
    EXPECT_EQ(canvas[3][2].ch, Box::Vertical);
    for (int c = 0; c < 3; c++) EXPECT_EQ(canvas[3][c].colour, 5);
    const int labels[][3] = {{5, 1, '8'}, {5, 76, '8'}, {47, 1, '1'}, {47, 76, '1'},
                             {1, 7, 'a'}, {52, 7, 'a'}, {1, 70, 'h'}, {52, 70, 'h'}};
    for (const auto& l : labels)
        EXPECT_EQ(canvas[l[0]][l[1]].ch, char(l[2])) << l[0] << "," << l[1];
    EXPECT_EQ(canvas[52][1].ch, ' ');
    EXPECT_EQ(canvas[1][76].ch, ' ');
}

// The static evaluation as the board shows it: White's view, in pawns with a sign. Non-zero, so
// that a view from the wrong side cannot pass.
std::string WhiteViewPawns(Engine& engine) {
    const int stm = engine.StaticEval();
    EXPECT_NE(stm, 0);
    const int white = engine.GetPosition().sideToMove == White ? stm : -stm;
    char text[16];
    std::snprintf(text, sizeof text, "%+.2f", white / 100.0);
    return text;
}

// The statistics say what their numbers are: the move number and the side to move, the last move,
// the evaluation in pawns from White's view, the hash fill in percent.
TEST(BoardView, StatisticsWithDefaultSettings) {
    Engine engine;  // the start position and the built-in settings
    std::string out = Captured([&] { ShowBoard(engine); });
    for (const char* row : {"│ Move          │     1 │                     │",
                            "│ Side to move  │ White │                     │",
                            "│ Last move     │     - │                     │",
                            "│ Hash          │   128 │ MB                  │",
                            "│ Pawn Hash     │  1408 │ kB                  │",
                            "│ Material Hash │   320 │ kB                  │",
                            "│ Hash full     │   0.0 │ %                   │"})
        EXPECT_NE(out.find(row), std::string::npos) << row << "\n" << out.substr(out.size() - 1200);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), BoardRows + StatisticsRows);
    // After 1.e4, with Black to move, the evaluation is still shown from White's view.
    ASSERT_TRUE(engine.PlayMove("e4"));
    const std::string black = Captured([&] { ShowBoard(engine); });
    const size_t at = black.find("│ Static Eval   │ ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(black.substr(at, black.find('\r', at) - at),
              "│ Static Eval   │ " + WhiteViewPawns(engine) + " │ pawns, White's view │");
    EXPECT_NE(black.find("│ Move          │     1 │"), std::string::npos);
    EXPECT_NE(black.find("│ Side to move  │ Black │"), std::string::npos);
    EXPECT_NE(black.find("│ Last move     │  1.e4 │"), std::string::npos);
}

// The compact board of small terminals fits 80 x 24 with room for the search: 10 lines, letters
// for the pieces, the last move's squares in brackets, the facts beside the board.
TEST(BoardView, CompactBoardShowsSideToMoveAndLastMove) {
    Engine engine;
    ASSERT_TRUE(engine.PlayMove("e4"));
    const std::vector<std::string> lines = CompactBoardLines(engine);
    const std::vector<std::string> expected = {
        "    a  b  c  d  e  f  g  h",
        " 8  r  n  b  q  k  b  n  r  8    Move 1, Black to move",
        " 7  p  p  p  p  p  p  p  p  7    Last move: 1.e4",
        " 6  .  .  .  .  .  .  .  .  6    Static eval: " + WhiteViewPawns(engine) +
            " (pawns, White's view)",
        " 5  .  .  .  .  .  .  .  .  5    Hash: 128 MB, 0.0% full",
        " 4  .  .  .  . [P] .  .  .  4    Pawn hash: 1408 kB, material hash: 320 kB",
        " 3  .  .  .  .  .  .  .  .  3",
        " 2  P  P  P  P [.] P  P  P  2",
        " 1  R  N  B  Q  K  B  N  R  1",
        "    a  b  c  d  e  f  g  h",
    };
    EXPECT_EQ(lines, expected);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
    // The large picture where it fits whole, with room for a prompt.
    EXPECT_FALSE(LargeBoardFits(24, 80));
    EXPECT_FALSE(LargeBoardFits(67, 200));
    EXPECT_TRUE(LargeBoardFits(68, 79));
    EXPECT_FALSE(LargeBoardFits(100, 78));
}

}  // namespace
