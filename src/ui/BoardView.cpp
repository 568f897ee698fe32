// The board view: a framed 54 x 78 picture of coloured squares with block-character
// piece glyphs, followed by the statistics table.

#include "ui/BoardView.h"

#include <string>

#include "ui/Console.h"
#include "ui/Table.h"

namespace {

constexpr int NormalColour = 5;

// Piece glyphs, [type 1..6][row] of 9 cells: '.' leaves the square as it is; L lower half
// block, F full block, M medium shade, U upper half block; o, X (double cross), = (double
// line) and + (cross) are detail cells drawn in the piece's detail colour.
// clang-format off
const char* const Glyphs[7][6] = {
    {},
    {".........", "....L....", "...MFM...", "...FFF...", "..MFFFM..", "..UUUUU.."},  // pawn
    {"..L......", "..oFF....", ".FFFFF...", ".FF.FFF..", "....FFF..", "...UUUUU."},  // knight
    {"....L....", "...FFF...", "..FFXFF..", "...FFF...", "...MMM...", ".UUU.UUU."},  // bishop
    {".L.LLL.L.", ".=======.", "...===...", "...===...", "..=====..", ".UUUUUUU."},  // rook
    {".L..L..L.", "..F.F.F..", "..FFFFF..", "..=====..", "...===...", "..UUUUU.."},  // queen
    {"....+....", "..FLFLF..", ".FFFFFFF.", "..=====..", "...===...", "..UUUUU.."},  // king
};
// clang-format on

// Code page 437 byte of a glyph cell, and whether it takes the detail colour.
char GlyphByte(char code, bool& detail) {
    detail = code == 'o' || code == 'X' || code == '=' || code == '+';
    switch (code) {
        case 'L': return char(0xDC);
        case 'F': return char(0xDB);
        case 'M': return char(0xB2);
        case 'U': return char(0xDF);
        case 'o': return 'o';
        case 'X': return char(0xCE);
        case '=': return char(0xCD);
        case '+': return char(0xC5);
        default: return ' ';
    }
}

// Evaluation in pawns with at most two decimals and no trailing zeros: 0.35, -1.2, 0.
std::string FormatEval(int value) {
    std::string sign = value < 0 ? "-" : "";
    int a = value < 0 ? -value : value;
    std::string text = sign + std::to_string(a / 100);
    int cents = a % 100;
    if (cents) {
        text += "." + std::string(cents < 10 ? "0" : "") + std::to_string(cents);
        if (text.back() == '0') text.pop_back();
    }
    return text;
}

}  // namespace

void DrawBoard(const Position& pos, BoardCell (&canvas)[BoardRows][BoardColumns]) {
    for (auto& row : canvas)
        for (BoardCell& c : row) c = {' ', NormalColour};

    for (int j = 0; j < 8; j++)
        for (int k = 0; k < 8; k++) {
            int code = pos.board[(7 - j) * 8 + k];
            bool light = (j + k) % 2 == 0;
            int colour = code < 0 ? (light ? 4 : 3) : (light ? 2 : 1);
            int top = 3 + 6 * j, left = 3 + 9 * k;
            for (int r = 0; r < 6; r++)
                for (int c = 0; c < 9; c++) canvas[top + r][left + c] = {' ', colour};
            if (!code) continue;
            int type = code < 0 ? -code : code, detailColour = code < 0 ? 8 : 9;
            for (int r = 0; r < 6; r++)
                for (int c = 0; c < 9; c++) {
                    char g = Glyphs[type][r][c];
                    if (g == '.') continue;
                    bool detail;
                    canvas[top + r][left + c] = {GlyphByte(g, detail), detail ? detailColour : colour};
                }
        }

    auto put = [&canvas](int r, int c, char ch) { canvas[r][c] = {ch, NormalColour}; };
    // A single-line frame with its corners on these rows and columns.
    auto frame = [&put](int top, int left, int bottom, int right) {
        put(top, left, Box::TopLeft);
        put(top, right, Box::TopRight);
        put(bottom, left, Box::BottomLeft);
        put(bottom, right, Box::BottomRight);
        for (int c = left + 1; c < right; c++) put(top, c, Box::Horizontal), put(bottom, c, Box::Horizontal);
        for (int r = top + 1; r < bottom; r++) put(r, left, Box::Vertical), put(r, right, Box::Vertical);
    };
    frame(0, 0, 53, 77);  // the picture
    frame(2, 2, 51, 75);  // the board, inside the coordinates
    const std::string files = "      a        b        c        d        e        f        g        h     ";
    const std::string ranks = "    8     7     6     5     4     3     2     1    ";
    for (int c = 1; c <= 75; c++) put(1, c, files[size_t(c - 1)]), put(52, c, files[size_t(c - 1)]);
    put(1, 76, ' ');
    put(52, 76, ' ');
    for (int r = 1; r <= 51; r++) put(r, 1, ranks[size_t(r - 1)]), put(r, 76, ranks[size_t(r - 1)]);
    put(52, 1, ' ');
}

void ShowBoard(Engine& engine) {
    const Position& pos = engine.GetPosition();
    BoardCell canvas[BoardRows][BoardColumns];
    DrawBoard(pos, canvas);
    for (const auto& row : canvas) {
        int current = NormalColour;
        std::string run;
        for (const BoardCell& cell : row) {
            if (cell.colour != current) {
                WriteRaw(run);
                run.clear();
                SetTextColour(cell.colour);
                current = cell.colour;
            }
            run.push_back(cell.ch);
        }
        WriteRaw(run);
        WriteTextLine("");
    }

    const Settings& settings = engine.settings;
    Table stats("Stats", {false, true, true});
    stats.AddRow({"Ply", std::to_string(pos.gamePly), "#"});
    stats.AddRow({"Static Eval", FormatEval(engine.StaticEval()), "cp"});
    stats.AddRow({"Hash", std::to_string(settings.hashSizeMb), "MB"});
    stats.AddRow({"Pawn Hash", std::to_string(int64_t(settings.pawnHashEntries) * 44 / 1024), "kB"});
    stats.AddRow({"Material Hash", std::to_string(int64_t(settings.materialHashEntries) * 20 / 1024), "kB"});
    stats.AddRow({"Hash full", std::to_string(engine.HashFullPermill()), "%."});
    stats.Print();
}
