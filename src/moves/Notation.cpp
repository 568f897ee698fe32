// Standard algebraic notation and moves named by text.

#include "moves/Notation.h"

#include "moves/MoveGen.h"
#include "util/Text.h"

namespace {

struct SanWork {
    char letter;  // upper-case piece letter, 'O' for castling
    Square from, to;
    std::string san;
};

// Whether some other move of the list with the same piece letter reaches the same square
// from a square for which same(from, other) holds.
bool Clashes(const std::vector<SanWork>& work, size_t i, bool (*same)(Square, Square)) {
    for (size_t j = 0; j < work.size(); j++)
        if (j != i && work[j].letter == work[i].letter && work[j].to == work[i].to &&
            same(work[i].from, work[j].from))
            return true;
    return false;
}

bool AnySquare(Square, Square) { return true; }
bool SameFile(Square a, Square b) { return FileOf(a) == FileOf(b); }
bool SameRank(Square a, Square b) { return RankOf(a) == RankOf(b); }

// Index of the move whose SAN or coordinate text equals text (the last such move), or -1.
int FindMove(const MoveEntry* list, const std::vector<std::string>& san, int n,
             const std::string& text, bool ignoreCase) {
    int found = -1;
    std::string wanted = ignoreCase ? ToLower(text) : text;
    for (int i = 0; i < n; i++) {
        std::string a = san[size_t(i)], b = MoveToText(list[i].move);
        if (ignoreCase) {
            a = ToLower(a);
            b = ToLower(b);
        }
        if (a == wanted || b == wanted) found = i;
    }
    return found;
}

// The other coordinate text of a castling move (king takes own rook for the king's two-file step,
// the king's destination for king takes own rook), or "" for any other move.
std::string OtherCastlingText(const Position& pos, Move move) {
    const Square from = FromSquare(move), to = ToSquare(move);
    if (TypeOf(pos.board[from]) != King || !pos.IsCastlingMove(move)) return "";
    const int index = CastlingIndex(pos.sideToMove, from, to);
    const Square other = pos.board[to] ? CastlingKingTo[index] : pos.castlingRook[index];
    return other == from || other == to ? "" : std::string(SquareName[from]) + SquareName[other];
}

}  // namespace

std::vector<std::string> SanForMoves(const Position& pos, const MoveEntry* list, int n) {
    Position p = pos;  // each move is made on a copy to find its check mark
    UndoInfo undo;
    std::vector<SanWork> work(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        Move m = list[i].move;
        SanWork& w = work[size_t(i)];
        w.from = FromSquare(m);
        w.to = ToSquare(m);
        const int piece = p.board[w.from];
        if (TypeOf(piece) == King && p.IsCastlingMove(m)) {
            w.letter = 'O';
            w.san = w.to > w.from ? "O-O" : "O-O-O";
        } else {
            w.letter = PieceChars[6 + (piece < 0 ? -piece : piece)];  // the White letter
            w.san = SquareName[w.to];
            if (IsCapture(m)) w.san = "x" + w.san;
            if (w.letter != 'P')
                w.san = w.letter + w.san;
            else if (IsCapture(m))
                w.san = SquareName[w.from][0] + w.san;
            if (PromotionType(m)) w.san += std::string("=") + PieceChars[6 + PromotionType(m)];
        }
        p.MakeMove(m, undo);
        if (p.checkers) {
            MoveList replies;
            w.san += GenerateLegal(p, 0, replies) == 0 ? "#" : "+";
        }
        p.UnmakeMove(m, undo);
    }
    for (size_t i = 0; i < work.size(); i++) {
        SanWork& w = work[i];
        if (w.letter != 'N' && w.letter != 'B' && w.letter != 'R' && w.letter != 'Q') continue;
        if (!Clashes(work, i, AnySquare)) continue;
        std::string from = SquareName[w.from];
        if (!Clashes(work, i, SameFile))
            w.san.insert(1, 1, from[0]);
        else if (!Clashes(work, i, SameRank))
            w.san.insert(1, 1, from[1]);
        else
            w.san.insert(1, from);
    }
    std::vector<std::string> san;
    san.reserve(work.size());
    for (SanWork& w : work) san.push_back(std::move(w.san));
    return san;
}

Move FindMoveText(const Position& pos, const std::string& text) {
    MoveList list;
    int n = GenerateLegal(pos, 0, list);
    if (n == 0) return 0;
    std::vector<std::string> san = SanForMoves(pos, list, n);
    int found = FindMove(list, san, n, text, false);
    if (found < 0) found = FindMove(list, san, n, text, true);
    for (int i = 0; i < n && found < 0 && !text.empty(); i++)
        if (OtherCastlingText(pos, list[i].move) == ToLower(text)) found = i;
    return found < 0 ? 0 : list[found].move;
}
