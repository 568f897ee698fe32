// KPK bitbase: the documented entries, and every verdict against a brute-force solver.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "board/PieceSquare.h"
#include "board/Position.h"
#include "eval/Endgames.h"
#include "eval/EvalTestSupport.h"
#include "eval/Evaluate.h"
#include "eval/Kpk.h"

namespace {

// ------------------------------------------------------------ independent solver
// Plays KPK by the rules of chess (pawn on any file, White owns it), promoting to a queen or
// a rook. After a promotion the lone king moves: it draws by taking the new piece or by
// being stalemated, and otherwise loses (KQK and KRK are always won). Win sets grow to a
// fixed point; what never joins is a draw.

int FileIdx(int s) { return s & 7; }
int RankIdx(int s) { return s >> 3; }
bool Adjacent(int a, int b) {
    int df = FileIdx(a) - FileIdx(b), dr = RankIdx(a) - RankIdx(b);
    return a != b && df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}
bool OnBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }
// Squares a white pawn on p attacks.
bool PawnHits(int p, int s) {
    return RankIdx(s) == RankIdx(p) + 1 &&
           (FileIdx(s) - FileIdx(p) == 1 || FileIdx(p) - FileIdx(s) == 1);
}

// Whether a slider of the given kind on q attacks s, the black king removed from the board
// and the white king blocking.
bool SliderHits(bool queen, int q, int s, int whiteKing) {
    int df = FileIdx(s) - FileIdx(q), dr = RankIdx(s) - RankIdx(q);
    if (s == q) return false;
    bool straight = df == 0 || dr == 0, diagonal = df == dr || df == -dr;
    if (!straight && !(queen && diagonal)) return false;
    int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = FileIdx(q) + sf, r = RankIdx(q) + sr; f != FileIdx(s) || r != RankIdx(s);
         f += sf, r += sr)
        if (r * 8 + f == whiteKing) return false;
    return true;
}

// Lone king to move after promoting on q: true when White wins.
bool PromotionWins(bool queen, int q, int whiteKing, int blackKing) {
    bool anyMove = false;
    for (int df = -1; df <= 1; df++)
        for (int dr = -1; dr <= 1; dr++) {
            if (!df && !dr) continue;
            int f = FileIdx(blackKing) + df, r = RankIdx(blackKing) + dr;
            if (!OnBoard(f, r)) continue;
            int to = r * 8 + f;
            if (to == whiteKing || Adjacent(to, whiteKing)) continue;
            if (to == q) return false;  // takes the undefended new piece
            if (SliderHits(queen, q, to, whiteKing)) continue;
            anyMove = true;
        }
    if (anyMove) return true;
    return SliderHits(queen, q, blackKing, whiteKing);  // mate wins, stalemate draws
}

struct Solver {
    // win[stm][pawn][whiteKing][blackKing]: 1 when White wins.
    std::vector<uint8_t> win = std::vector<uint8_t>(2 * 64 * 64 * 64, 0);
    static int Index(int stm, int p, int wk, int bk) {
        return ((stm * 64 + p) * 64 + wk) * 64 + bk;
    }
    static bool Legal(int stm, int p, int wk, int bk) {
        if (RankIdx(p) < 1 || RankIdx(p) > 6 || p == wk || p == bk || wk == bk || Adjacent(wk, bk))
            return false;
        return stm == 1 || !PawnHits(p, bk);
    }

    bool WhiteWins(int p, int wk, int bk) const {
        for (int df = -1; df <= 1; df++)
            for (int dr = -1; dr <= 1; dr++) {
                int f = FileIdx(wk) + df, r = RankIdx(wk) + dr;
                if ((!df && !dr) || !OnBoard(f, r)) continue;
                int to = r * 8 + f;
                if (to == p || Adjacent(to, bk)) continue;
                if (win[Index(1, p, to, bk)]) return true;
            }
        int one = p + 8;
        if (one == wk || one == bk) return false;
        if (RankIdx(one) == 7)
            return PromotionWins(true, one, wk, bk) || PromotionWins(false, one, wk, bk);
        if (win[Index(1, one, wk, bk)]) return true;
        int two = p + 16;
        return RankIdx(p) == 1 && two != wk && two != bk && win[Index(1, two, wk, bk)];
    }

    bool BlackLoses(int p, int wk, int bk) const {
        bool anyMove = false;
        for (int df = -1; df <= 1; df++)
            for (int dr = -1; dr <= 1; dr++) {
                int f = FileIdx(bk) + df, r = RankIdx(bk) + dr;
                if ((!df && !dr) || !OnBoard(f, r)) continue;
                int to = r * 8 + f;
                if (Adjacent(to, wk) || PawnHits(p, to)) continue;
                if (to == p) return false;  // takes the undefended pawn
                anyMove = true;
                if (!win[Index(0, p, wk, to)]) return false;
            }
        return anyMove ? true : PawnHits(p, bk);  // no move: mate would win, stalemate draws
    }

    void Solve() {
        bool changed = true;
        while (changed) {
            changed = false;
            for (int stm = 0; stm < 2; stm++)
                for (int p = 8; p < 56; p++)
                    for (int wk = 0; wk < 64; wk++)
                        for (int bk = 0; bk < 64; bk++) {
                            uint8_t& w = win[Index(stm, p, wk, bk)];
                            if (w || !Legal(stm, p, wk, bk)) continue;
                            if (stm == 0 ? WhiteWins(p, wk, bk) : BlackLoses(p, wk, bk))
                                w = 1, changed = true;
                        }
        }
    }
};

const Solver& SolvedKpk() {
    static const Solver* solver = [] {
        auto* s = new Solver;
        s->Solve();
        return s;
    }();
    return *solver;
}

// ------------------------------------------------------------ tests

TEST(Kpk, DocumentedEntries) {
    // Pawn side to move with d6/d5 against d8: won in 5; lone king to move: lost in 4.
    EXPECT_EQ(ProbeKpk(0, D5, D6, D8), 5);
    EXPECT_EQ(ProbeKpk(1, D5, D6, D8), -4);
    // A pawn on a7 escorted from c7 promotes at once.
    EXPECT_EQ(ProbeKpk(0, A7, C7, H1), 1);
    // Lone king a8, pawn a7, strong king b6: stalemate with the lone king to move, and
    // undecided (a draw) with the pawn side to move.
    EXPECT_EQ(KpkEntry(1, A7, B6, A8), KpkNoMove);
    EXPECT_EQ(ProbeKpk(1, A7, B6, A8), 0);
    EXPECT_EQ(KpkEntry(0, A7, B6, A8), 0);
    EXPECT_EQ(ProbeKpk(0, A7, B6, A8), 0);
    // The lone king next to an undefended pawn takes it.
    EXPECT_EQ(KpkEntry(1, D4, H1, E5), KpkPawnCapture);
    EXPECT_EQ(ProbeKpk(1, D4, H1, E5), 0);
    // Lone king in the corner in front of a rook pawn: a draw for either side to move.
    EXPECT_EQ(ProbeKpk(0, A5, B3, A8), 0);
    EXPECT_EQ(ProbeKpk(1, A5, B3, A8), 0);
    // Impossible placements and squares without a pawn index.
    EXPECT_EQ(KpkEntry(0, D5, D6, D7), KpkImpossible);  // kings adjacent
    EXPECT_EQ(KpkEntry(0, D5, B1, E6), KpkImpossible);  // lone king in check, pawn side to move
    EXPECT_NE(KpkEntry(1, D5, B1, E6), KpkImpossible);
    EXPECT_EQ(KpkEntry(0, E5, B1, H8), KpkImpossible);
    EXPECT_EQ(ProbeKpk(0, D8, B1, H8), 0);
}

TEST(Kpk, BuildStopsAfterNineteenPasses) {
    EXPECT_EQ(KpkPasses(), 19);
    int highest[2] = {0, 0};
    for (int side = 0; side < 2; side++)
        for (int pawn = A2; pawn <= D7; pawn++)
            for (int strong = 0; strong < 64; strong++)
                for (int lone = 0; lone < 64; lone++) {
                    int v = KpkEntry(side, pawn, strong, lone);
                    if (v < KpkPawnCapture && v > highest[side]) highest[side] = v;
                }
    EXPECT_EQ(highest[0], 19);
    EXPECT_EQ(highest[1], 19);
}

TEST(Kpk, EveryVerdictMatchesBruteForce) {
    const Solver& solver = SolvedKpk();
    int checked = 0, mismatches = 0;
    for (int side = 0; side < 2; side++)
        for (int file = 0; file < 4; file++)
            for (int rank = 1; rank <= 6; rank++) {
                int pawn = rank * 8 + file;
                for (int strong = 0; strong < 64; strong++)
                    for (int lone = 0; lone < 64; lone++) {
                        if (!Solver::Legal(side, pawn, strong, lone)) continue;
                        bool truth = solver.win[Solver::Index(side, pawn, strong, lone)];
                        int v = ProbeKpk(side, pawn, strong, lone);
                        bool bitbase = side == 0 ? v > 0 : v < 0;
                        checked++;
                        if (truth != bitbase && ++mismatches <= 5)
                            ADD_FAILURE()
                                << "side " << side << " pawn " << SquareName[pawn] << " kings "
                                << SquareName[strong] << " " << SquareName[lone] << ": solver "
                                << truth << ", bitbase " << v;
                    }
            }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(checked, 150000);
}

// The king-and-pawn evaluator through Evaluate, pawn of either colour on any file: won
// positions score the known win, the pawn and less 5 x distance for the winner, draws 0.
TEST(Kpk, EvaluatorAgreesWithSolverOnRandomPositions) {
    Position pos;
    EvalCaches caches;
    const Solver& solver = SolvedKpk();
    std::mt19937 rng(20240611);
    int tested = 0;
    while (tested < 3000) {
        int pawn = 8 + int(rng() % 48), wk = int(rng() % 64), bk = int(rng() % 64),
            stm = int(rng() % 2);
        if (!Solver::Legal(stm, pawn, wk, bk)) continue;
        bool blackPawn = rng() % 2;
        // Board of the drawn placement, mirrored vertically with colours swapped for a black pawn.
        char board[64];
        for (char& c : board) c = '.';
        int m = blackPawn ? 56 : 0;
        board[pawn ^ m] = blackPawn ? 'p' : 'P';
        board[wk ^ m] = blackPawn ? 'k' : 'K';
        board[bk ^ m] = blackPawn ? 'K' : 'k';
        std::string fen = evaltest::PlacementOf(board);
        bool pawnSideToMove = stm == 0;
        bool whiteToMove = blackPawn ? !pawnSideToMove : pawnSideToMove;
        fen += whiteToMove ? " w - - 0 1" : " b - - 0 1";
        ASSERT_EQ(pos.SetFen(fen), "") << fen;
        int v = Evaluate(pos, caches);
        bool wins = solver.win[Solver::Index(stm, pawn, wk, bk)];
        // A win: the known win and the pawn's endgame value, less 5 x the distance (1..19).
        int rest = (pawnSideToMove ? v : -v) - KnownWin - PieceSquareEg[Pawn + 6][pawn];
        if (!wins)
            EXPECT_EQ(v, 0) << fen;
        else
            EXPECT_TRUE(rest < 0 && rest >= -5 * 19 && rest % 5 == 0) << fen << " " << v;
        tested++;
    }
}

}  // namespace
