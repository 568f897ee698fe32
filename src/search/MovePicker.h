#pragma once
// The staged move pickers of one worker. Each node keeps its picker state in its stack entry.

#include "moves/MoveGen.h"
#include "search/History.h"

// Picks the moves of the nodes of one search in order: the hash move, good captures, killers,
// the counter move, quiets by history, bad captures; or evasions when in check.
class MovePicker {
  public:
    MovePicker(const Position& position, const History& statistics, SearchStack& searchStack)
        : pos(position), history(statistics), stack(searchStack) {}

    // Main picker: next move of the node at ply, or 0 when none is left. Special moves that turn
    // out unusable here are cleared.
    Move Next(MoveEntry* list, Move& ttMove, Move& killer1, Move& killer2, Move& counter, int ply, int depth,
              bool skipQuiets);

    // Quiescence picker; depth is the quiescence depth (0, -1, ...), prevMove the move into the node.
    Move NextQuiescence(MoveEntry* list, const CheckInfo& ci, Move& ttMove, int ply, int depth, Move prevMove);

    // ProbCut picker: captures whose exchange value reaches threshold.
    Move NextProbCut(MoveEntry* list, Move& ttMove, int ply, int threshold);

  private:
    int PieceOf(Move m) const { return pos.board[FromSquare(m)]; }
    int CaptureScore(Move m) const;
    void GenerateScoredCaptures(MoveEntry* list, SearchStackEntry& ss) const;
    void GenerateScoredEvasions(MoveEntry* list, SearchStackEntry& ss) const;
    bool UsableRefutation(Move m) const;

    const Position& pos;
    const History& history;
    SearchStack& stack;
};
