// The board view: a framed 54 x 78 picture of coloured squares with block-character
// piece glyphs, followed by the statistics table; on a small terminal, a compact board of
// letters with the same facts beside it.

#include "ui/BoardView.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "ui/Console.h"
#include "ui/ConsoleSearchOutput.h"
#include "ui/Table.h"
#include "util/Platform.h"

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
        case 'L':
            return char(0xDC);
        case 'F':
            return char(0xDB);
        case 'M':
            return char(0xB2);
        case 'U':
            return char(0xDF);
        case 'o':
            return 'o';
        case 'X':
            return char(0xCE);
        case '=':
            return char(0xCD);
        case '+':
            return char(0xC5);
        default:
            return ' ';
    }
}

// The colour index of a square: its shade and the colour of the piece on it, or the colours of
// the last move's squares.
int SquareColour(int code, bool light, bool marked) {
    if (marked) return code < 0 ? 7 : 6;
    return code < 0 ? (light ? 4 : 3) : (light ? 2 : 1);
}

// The squares of lastMove as a mask (0 for none).
Bitboard MoveSquares(Move lastMove) {
    return lastMove ? SquareBB(FromSquare(lastMove)) | SquareBB(ToSquare(lastMove)) : 0;
}

// The last move of the game with its number ("1...e5"), "-" when none was played.
std::string LastMoveText(const Engine& engine) {
    if (engine.Record().empty()) return "-";
    const GameRecordEntry& last = engine.Record().back();
    Position before = engine.GetPosition();
    before.UnmakeMove(last.move, last.undo);
    return LineSan(before, {last.move});
}

// The statistics of the game position: label, value and unit.
std::vector<std::vector<std::string>> Statistics(Engine& engine) {
    const Position& pos = engine.GetPosition();
    const Settings& settings = engine.settings;
    const int fill = engine.HashFullPermill();
    return {
        {"Move", std::to_string(std::max(1, pos.gamePly / 2)), ""},
        {"Side to move", pos.sideToMove == White ? "White" : "Black",
         pos.checkers ? "in check" : ""},
        {"Last move", LastMoveText(engine), ""},
        {"Static Eval", WhiteScoreText(engine.StaticEval(), false, pos.sideToMove),
         "pawns, White's view"},
        {"Hash", std::to_string(settings.hashSizeMb), "MB"},
        {"Pawn Hash", std::to_string(int64_t(settings.pawnHashEntries) * 44 / 1024), "kB"},
        {"Material Hash", std::to_string(int64_t(settings.materialHashEntries) * 20 / 1024), "kB"},
        {"Hash full", std::to_string(fill / 10) + "." + std::to_string(fill % 10), "%"},
    };
}

// Writes rows of cells, a colour sequence wherever the colour changes.
template <typename Rows>
void WriteCells(const Rows& rows) {
    for (const auto& row : rows) {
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
        if (current != NormalColour) SetTextColour(NormalColour);
        WriteTextLine("");
    }
}

// The compact board as rows of cells (see CompactBoardLines).
std::vector<std::vector<BoardCell>> CompactBoardCells(Engine& engine) {
    const Position& pos = engine.GetPosition();
    const Bitboard marked = MoveSquares(engine.Record().empty() ? 0 : engine.Record().back().move);
    std::vector<std::vector<BoardCell>> rows;
    auto text = [](std::vector<BoardCell>& row, const std::string& t) {
        for (char c : t) row.push_back({c, NormalColour});
    };
    const std::string files = "    a  b  c  d  e  f  g  h";
    rows.emplace_back();
    text(rows.back(), files);
    for (int rank = 7; rank >= 0; rank--) {
        std::vector<BoardCell> row;
        text(row, " " + std::to_string(rank + 1) + " ");
        for (int file = 0; file < 8; file++) {
            const Square s = rank * 8 + file;
            const int code = pos.board[s];
            const bool mark = (marked & SquareBB(s)) != 0;
            const int colour = SquareColour(code, (rank + file) % 2 == 1, mark);
            row.push_back({mark ? '[' : ' ', colour});
            row.push_back({code ? PieceChars[code + 6] : '.', colour});
            row.push_back({mark ? ']' : ' ', colour});
        }
        text(row, " " + std::to_string(rank + 1));
        rows.push_back(row);
    }
    rows.emplace_back();
    text(rows.back(), files);

    const auto stats = Statistics(engine);
    const std::string beside[] = {
        "Move " + stats[0][1] + ", " + stats[1][1] + " to move" +
            (pos.checkers ? ", in check" : ""),
        "Last move: " + stats[2][1],
        "Static eval: " + stats[3][1] + " (pawns, White's view)",
        "Hash: " + stats[4][1] + " MB, " + stats[7][1] + "% full",
        "Pawn hash: " + stats[5][1] + " kB, material hash: " + stats[6][1] + " kB",
    };
    for (size_t i = 0; i < std::size(beside); i++) text(rows[i + 1], "    " + beside[i]);
    return rows;
}

}  // namespace

void DrawBoard(const Position& pos, BoardCell (&canvas)[BoardRows][BoardColumns], Move lastMove) {
    const Bitboard marked = MoveSquares(lastMove);
    for (auto& row : canvas)
        for (BoardCell& c : row) c = {' ', NormalColour};

    for (int j = 0; j < 8; j++)
        for (int k = 0; k < 8; k++) {
            const Square square = (7 - j) * 8 + k;
            int code = pos.board[square];
            bool light = (j + k) % 2 == 0;
            int colour = SquareColour(code, light, (marked & SquareBB(square)) != 0);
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
                    canvas[top + r][left + c] = {GlyphByte(g, detail),
                                                 detail ? detailColour : colour};
                }
        }

    auto put = [&canvas](int r, int c, char ch) { canvas[r][c] = {ch, NormalColour}; };
    // A single-line frame with its corners on these rows and columns.
    auto frame = [&put](int top, int left, int bottom, int right) {
        put(top, left, Box::TopLeft);
        put(top, right, Box::TopRight);
        put(bottom, left, Box::BottomLeft);
        put(bottom, right, Box::BottomRight);
        for (int c = left + 1; c < right; c++)
            put(top, c, Box::Horizontal), put(bottom, c, Box::Horizontal);
        for (int r = top + 1; r < bottom; r++)
            put(r, left, Box::Vertical), put(r, right, Box::Vertical);
    };
    frame(0, 0, 53, 77);  // the picture
    frame(2, 2, 51, 75);  // the board, inside the coordinates
    const std::string files =
        "      a        b        c        d        e        f        g        h     ";
    const std::string ranks = "    8     7     6     5     4     3     2     1    ";
    for (int c = 1; c <= 75; c++) put(1, c, files[size_t(c - 1)]), put(52, c, files[size_t(c - 1)]);
    put(1, 76, ' ');
    put(52, 76, ' ');
    for (int r = 1; r <= 51; r++) put(r, 1, ranks[size_t(r - 1)]), put(r, 76, ranks[size_t(r - 1)]);
    put(52, 1, ' ');
}

std::vector<std::string> CompactBoardLines(Engine& engine) {
    std::vector<std::string> lines;
    for (const auto& row : CompactBoardCells(engine)) {
        lines.emplace_back();
        for (const BoardCell& cell : row) lines.back().push_back(cell.ch);
    }
    return lines;
}

bool LargeBoardFits(int rows, int columns) {
    return rows >= BoardRows + StatisticsRows + 2 && columns > BoardColumns;
}

void ShowBoard(Engine& engine) {
    int rows = 0, columns = 0;
    if (Platform::TerminalSize(rows, columns) && !LargeBoardFits(rows, columns)) {
        WriteCells(CompactBoardCells(engine));
        return;
    }
    BoardCell canvas[BoardRows][BoardColumns];
    DrawBoard(engine.GetPosition(), canvas,
              engine.Record().empty() ? 0 : engine.Record().back().move);
    WriteCells(canvas);

    Table stats("Stats", {false, true, false});
    for (const auto& row : Statistics(engine)) stats.AddRow(row);
    stats.Print();
}
