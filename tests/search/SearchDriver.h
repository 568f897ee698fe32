#pragma once
// Drives the tree search from the root with a plain iterative deepening, from a new game.

#include <gtest/gtest.h>

#include <cstdint>

#include "board/Position.h"
#include "eval/Evaluate.h"
#include "app/Startup.h"
#include "app/CommandLoop.h"
#include "search/TranspositionTable.h"
#include "search/History.h"
#include "search/Search.h"

namespace norvex_test {

// New game with a 16 MB table, the given position and limits, and the per-search reset.
inline void PrepareRoot(const char* fen, int64_t nodeLimit = 2147483647) {
    const int savedHash = HashSizeMb;
    HashSizeMb = 16;
    NewGame();
    HashSizeMb = savedHash;
    EXPECT_EQ(ParseFen(fen), "") << fen;
    SearchLimits.depthLimit = 127;
    SearchLimits.nodeLimit = nodeLimit;
    SearchLimits.timeLimit = SearchLimits.extendedTime = SearchLimits.stableTime = 500000000;
    PrepareSearch();
    nmpMinPly = 0;
    nmpColor = -1;
    SearchStack[-1].staticEval = SearchStack[0].staticEval = NoScore;
}

// One full-window iteration over rootMoves: like the engine's root, no move is pruned or reduced and
// checks that do not lose material are extended; the best move goes to the front of rootMoves.
inline int RootIteration(int depth, PVLine& pv) {
    CheckInfo ci;
    FillCheckInfo(ci);
    UndoInfo undo;
    SaveState(undo);
    SearchStack[1].positionKey = Position.key;
    SearchStack[1].staticEval = Position.checkers ? NoScore : Evaluate();
    nmpMinPly = 0;
    nmpColor = -1;
    PVLine childPV;
    childPV.length = 0;
    pv.length = 0;
    int alpha = -InfiniteScore, beta = InfiniteScore, bestScore = NoScore;
    Move best = 0;
    for (int i = 0; i < rootMoveCount; i++) {
        const Move m = rootMoves[i].move;
        const int piece = Position.board[FromSquare(m)];
        const bool givesCheck = GivesCheck(m, ci);
        const bool extend = givesCheck && ((ci.dcCandidates & SquareBB(FromSquare(m))) || SeeSign(m) >= 0);
        const int newDepth = depth - 1 + (extend ? 1 : 0);
        searchPly = 0;
        MakeMove(m, undo, givesCheck);
        SearchStack[1].currentMove = m;
        SearchStack[1].moveNumber = i + 1;
        SearchStack[1].contRow = &ContHistory[piece + 6][ToSquare(m)];
        int score;
        if (i == 0) {
            score = -AlphaBeta(true, -beta, -alpha, newDepth, 2, childPV, false, 0, false);
        } else {
            score = -AlphaBeta(false, -alpha - 1, -alpha, newDepth, 2, childPV, false, 0, true);
            if (score > alpha) score = -AlphaBeta(true, -beta, -alpha, newDepth, 2, childPV, false, 0, false);
        }
        UnmakeMove(m, undo);
        if (stopSearch) return 0;
        if (score > bestScore) {
            bestScore = score;
            if (score > alpha) {
                alpha = score;
                best = m;
                AppendPV(m, pv, childPV);
            }
        }
    }
    if (best != 0) OrderRootMoves(best, 0, rootMoveCount - 1);
    return bestScore;
}

// Iterations 1, 2, ..., depth of fen from a new game; returns the score of the last finished one
// (a position without legal moves is scored by AlphaBeta itself). Nodes of all the iterations are left
// in SearchLimits.nodes.
inline int SearchRoot(const char* fen, int depth, PVLine& pv, int64_t nodeLimit = 2147483647) {
    PrepareRoot(fen, nodeLimit);
    rootMoveCount = GenerateLegal(0, rootMoves);
    if (rootMoveCount == 0) return AlphaBeta(true, -InfiniteScore, InfiniteScore, depth, 1, pv, false, 0, false);
    int score = 0;
    for (int d = 1; d <= depth; d++) {
        PVLine line;
        int iterationScore = RootIteration(d, line);
        if (stopSearch) break;
        score = iterationScore;
        pv = line;
    }
    return score;
}

}  // namespace norvex_test
