#pragma once
// The root moves of a search: the legal moves of the root in the order the search tries them.

#include <cstdint>
#include <string>
#include <vector>

#include "moves/MoveGen.h"

// One root move, its ordering score and the nodes searched under it in the current iteration.
struct RootMove {
    Move move = 0;
    int32_t score = 0;
    int64_t nodes = 0;
};

// The root moves in use, in search order.
class RootMoves {
  public:
    // The legal moves of pos in the generator's order, unscored.
    void Generate(const Position& pos) {
        MoveList list;
        count = GenerateLegal(pos, 0, list);
        for (int i = 0; i < count; i++) moves[i] = {list[i].move, 0, 0};
    }

    // Starts a new iteration's node counts.
    void ClearNodes() {
        for (int i = 0; i < count; i++) moves[i].nodes = 0;
    }

    int Count() const { return count; }
    RootMove& operator[](int i) { return moves[i]; }
    const RootMove& operator[](int i) const { return moves[i]; }
    const RootMove* begin() const { return moves; }
    const RootMove* end() const { return moves + count; }

    // Keeps the moves accept takes, in their order; when it takes none, all stay. Returns how many
    // it took.
    template <class Accept>
    int Keep(Accept accept) {
        int kept = 0;
        for (int i = 0; i < count; i++)
            if (accept(moves[i].move)) moves[kept++] = moves[i];
        if (kept > 0) count = kept;
        return kept;
    }

    // Moves best to the front of [first..last], keeping the others in order.
    void Order(Move best, int first, int last) {
        for (int i = first; i <= last; i++)
            moves[i].score = moves[i].move == best ? 1048576 : 255 - i;
        for (int i = first + 1; i <= last; i++) {
            RootMove entry = moves[i];
            int j = i - 1;
            for (; j >= first && moves[j].score < entry.score; j--) moves[j + 1] = moves[j];
            moves[j + 1] = entry;
        }
    }

  private:
    RootMove moves[MaxMoves];
    int count = 0;
};

// What the tablebases say about the root of a search, for the search to follow.
struct RootTableVerdict {
    enum class Kind {
        None,      // nothing known: the search runs as it would
        Ranked,    // the local tables rank the root moves: only moves (the best ranked) are
                   // searched, and score stands for the search's scores that are neither mates
                   // nor table results
        Drawn,     // the online tablebase calls the root a draw: only moves (the drawing ones)
                   // are searched, for budgetMs, their scores shown as a draw
        Answered,  // the online tablebase names the move of a won or lost root (moves[0]), to be
                   // played without a search, mateMoves from the mate (negative: being mated)
    };
    Kind kind = Kind::None;
    std::vector<Move> moves;  // root moves, in the root's order (Answered: the one to play)
    int score = 0;            // Ranked: the tables' score of the root, internal units
    int budgetMs = 0;         // Drawn: the search's time budget
    int mateMoves = 0;        // Answered: the distance to mate the online tablebase gives
    std::string note;         // a note for the user ("" for none), whatever the kind
};
