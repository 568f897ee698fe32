// The piece-square tables carried in the program and the running sums kept in the position.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "board/PieceSquare.h"
#include "moves/MoveTestSupport.h"

using namespace movetest;

namespace {

// The grids of data/pst.txt by name ("white pawn mg"), indexed by square.
std::map<std::string, std::vector<int>> ReadGrids() {
    std::map<std::string, std::vector<int>> grids;
    std::ifstream file(std::string(NORVEX_TEST_DATA) + "/../../data/pst.txt");
    std::string line, name;
    int row = 0;
    while (std::getline(file, line)) {
        std::string text = Trim(line);
        if (text.empty() || text[0] == '#') continue;
        // A line starting with a letter names the next grid and restarts the row count. The cast
        // is needed because isalpha is undefined for negative char values.
        if (std::isalpha(static_cast<unsigned char>(text[0]))) {
            name = text;
            grids[name].assign(64, 0);
            row = 0;
            continue;
        }
        std::istringstream values(text);
        // Rows are listed from rank 8 down: row 0 fills squares 56 to 63 and row 7 fills 0 to 7,
        // so a grid may have at most eight rows.
        for (int f = 0; f < 8; f++) values >> grids[name][size_t((7 - row) * 8 + f)];
        row++;
    }
    return grids;
}

const char* const PieceNames[7] = {"", "pawn", "knight", "bishop", "rook", "queen", "king"};

}  // namespace

// The embedded block decodes to the source grids; Black's endgame rows are White's mirrored.
TEST(PieceSquareTables, MatchSourceGrids) {
    auto grids = ReadGrids();
    // Six pieces with three grids each. An unreadable file gives an empty map and must stop here,
    // since looking up a missing name below would create an empty vector and index past its end.
    ASSERT_EQ(grids.size(), 18u);
    for (int type = Pawn; type <= King; type++) {
        const std::string piece = PieceNames[type];
        const auto& whiteMg = grids["white " + piece + " mg"];
        const auto& whiteEg = grids["white " + piece + " eg"];
        const auto& blackMg = grids["black " + piece + " mg"];
        for (Square s = 0; s < 64; s++) {
            // The first index is the piece code plus 6, so Black's king is 0, an empty square 6
            // and White's pawn 7.
            EXPECT_EQ(PieceSquareMg[6 + type][s], whiteMg[size_t(s)])
                << piece << " " << SquareName[s];
            EXPECT_EQ(PieceSquareEg[6 + type][s], whiteEg[size_t(s)])
                << piece << " " << SquareName[s];
            EXPECT_EQ(PieceSquareMg[6 - type][s], blackMg[size_t(s)])
                << piece << " " << SquareName[s];
            // s ^ 56 flips the rank, a1 (0) to a8 (56), and the sign turns because Black's values
            // count against White.
            EXPECT_EQ(PieceSquareEg[6 - type][s], -whiteEg[size_t(s ^ 56)])
                << piece << " " << SquareName[s];
            int mirrored = -PieceSquareMg[6 + type][s ^ 56];
            // Black's middlegame rows have their own grid and may differ from White's mirrored
            // ones by up to 16.
            EXPECT_LE(std::abs(PieceSquareMg[6 - type][s] - mirrored), 16)
                << piece << " " << SquareName[s];
        }
    }
    EXPECT_EQ(PieceSquareMg[7][A1], 123);
    EXPECT_EQ(PieceSquareEg[7][A1], 206);
    EXPECT_EQ(PieceSquareMg[0][E8], -193);
    EXPECT_EQ(PieceSquareEg[0][E8], -76);
}

TEST(PieceSquareTables, StartPositionSums) {
    Position pos;
    SetFen(pos, StartFen);
    int mg = 0, eg = 0;
    for (Square s = 0; s < 64; s++)
        if (int code = pos.board[s]) {
            mg += PieceSquareMg[code + 6][s];
            eg += PieceSquareEg[code + 6][s];
        }
    EXPECT_EQ(pos.pstMg, mg);
    EXPECT_EQ(pos.pstEg, eg);
    EXPECT_NE(pos.pstMg, 0);  // the middlegame rows are not exact mirrors
    // Each white piece faces its black twin on s ^ 56, and the endgame values there are exact
    // negatives, so the pairs cancel.
    EXPECT_EQ(pos.pstEg, 0);
}

TEST(PieceSquareTables, PromotionUpdatesSums) {
    Position pos;
    SetFen(pos, "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1");
    const Position before = pos;
    // One quiet promotion and three that capture a knight, covering all four promotion pieces.
    for (const char* text : {"g2g1q", "g2h1n", "g2f1r", "g2f1b"}) {
        Move m = FindMove(pos, text);
        ASSERT_NE(m, 0) << text;
        UndoInfo undo;
        pos.MakeMove(m, undo);
        const Position fresh = FreshFromFen(pos.Fen());
        EXPECT_EQ(pos.pstMg, fresh.pstMg) << text;
        EXPECT_EQ(pos.pstEg, fresh.pstEg) << text;
        // Taking the move back also returns pos to the start for the next move text.
        pos.UnmakeMove(m, undo);
        EXPECT_EQ(pos.pstMg, before.pstMg) << text;
        EXPECT_EQ(pos.pstEg, before.pstEg) << text;
    }
}
