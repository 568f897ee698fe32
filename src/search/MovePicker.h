#pragma once
// The staged move picker of one node: it lives in the node's stack frame with its move list.

#include "moves/MoveGen.h"
#include "search/History.h"

// Picks the moves of one node in order: the hash move, good captures, killers, the counter move,
// quiets by history, bad captures; or evasions when in check. One picker serves one node and one
// of the three kinds of move loops (main, quiescence or ProbCut) from its first move on.
class MovePicker {
  public:
    // A picker for the node at ply of the position; history and stack give the quiet scores.
    MovePicker(const Position& position, const History& statistics, const SearchStack& searchStack,
               int ply)
        : pos(position), history(statistics), stack(searchStack), nodePly(ply) {}
    MovePicker(const MovePicker&) = delete;
    MovePicker& operator=(const MovePicker&) = delete;

    // Main picker: next move, or 0 when none is left. Special moves that turn out unusable here
    // are cleared.
    Move Next(Move& ttMove, Move& killer1, Move& killer2, Move& counter, int depth,
              bool skipQuiets);

    // Quiescence picker; depth is the quiescence depth (0, -1, ...), prevMove the move into the
    // node.
    Move NextQuiescence(const CheckInfo& ci, Move& ttMove, int depth, Move prevMove);

    // ProbCut picker: captures whose exchange value reaches threshold.
    Move NextProbCut(Move& ttMove, int threshold);

  private:
    int PieceOf(Move m) const { return pos.board[FromSquare(m)]; }
    int CaptureScore(Move m) const;
    void GenerateScoredCaptures();
    void GenerateScoredEvasions();
    bool UsableRefutation(Move m) const;
    Move SelectBest();
    Move NextEvasion(Move ttMove);

    const Position& pos;
    const History& history;
    const SearchStack& stack;
    const int nodePly;
    int32_t stage = 0;           // the stage reached
    int32_t listCount = 0;       // moves generated in the current stage
    int32_t listIndex = 0;       // next list position to examine
    int32_t badCaptures = 0;     // losing captures set aside at the list's top end
    int32_t lastQuietScore = 0;  // score of the last sorted quiet taken
    MoveList list;
};
