#pragma once
// The root moves of a search: the legal moves of the root in the order the search tries them, with
// what the search found for each, and the tablebases' verdict on them.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "moves/MoveGen.h"
#include "search/TranspositionTable.h"

// A principal variation: moves[1..length], at most 127 moves.
struct PVLine {
    static constexpr int Capacity = 127;
    int32_t length;
    Move moves[Capacity + 1];  // [0] unused
};

// Bounds of a score found at the root, and of an info line.
constexpr int InfoExact = 0;
constexpr int InfoLower = 1;
constexpr int InfoUpper = 2;

// A root move with what the search found for it, scores in internal units.
struct RootMove {
    Move move = 0;
    // Its line in the iteration under way while it is the best line's newest best move there (a
    // lower bound after a fail high), NoScore otherwise; after the search, its line in the result.
    int32_t depth = 0;
    int32_t score = NoScore;
    int32_t bound = InfoExact;
    PVLine pv{};
    // Its line at the last whole iteration, when it was one of the lines searched then: its rank
    // among them (0 the best, -1 when it was none), its exact score and principal variation.
    int32_t previousRank = -1;
    int32_t previousScore = NoScore;
    PVLine previousPv{};
    int32_t tbRank = 0;  // the local tables' rank of the move (0 when they did not rank the root)
    int64_t nodes = 0;   // nodes searched under it in the current iteration
};

// The root moves in use, in search order.
class RootMoves {
  public:
    // The legal moves of pos in the generator's order, without results.
    void Generate(const Position& pos) {
        MoveList list;
        count = GenerateLegal(pos, 0, list);
        for (int i = 0; i < count; i++) moves[i] = RootMove{.move = list[i].move};
    }

    // Starts a new iteration's node counts.
    void ClearNodes() {
        for (int i = 0; i < count; i++) moves[i].nodes = 0;
    }

    int Count() const { return count; }
    RootMove& operator[](int i) { return moves[i]; }
    const RootMove& operator[](int i) const { return moves[i]; }
    RootMove* begin() { return moves; }
    RootMove* end() { return moves + count; }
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
        RootMove* found = std::find_if(moves + first, moves + last + 1,
                                       [best](const RootMove& r) { return r.move == best; });
        if (found != moves + last + 1) std::rotate(moves + first, found, found + 1);
    }

  private:
    RootMove moves[MaxMoves];
    int count = 0;
};

// What the tablebases say about the root of a search, for the search to follow.
struct RootTableVerdict {
    enum class Kind {
        None,      // nothing known: the search runs as it would
        Ranked,    // the local tables rank the root moves: only moves (the best ranked, of rank
                   // rank) are searched, and score stands for the search's scores that are neither
                   // mates nor table results
        Drawn,     // the online tablebase calls the root a draw: only moves (the drawing ones)
                   // are searched, for budgetMs, their scores shown as a draw
        Answered,  // the online tablebase names the move of a won or lost root (moves[0]), to be
                   // played without a search, mateMoves from the mate (negative: being mated)
    };
    Kind kind = Kind::None;
    std::vector<Move> moves;  // root moves, in the root's order (Answered: the one to play)
    int score = 0;            // Ranked: the tables' score of the root, internal units
    int rank = 0;             // Ranked: the tables' rank of the moves kept
    int budgetMs = 0;         // Drawn: the search's time budget
    int mateMoves = 0;        // Answered: the distance to mate the online tablebase gives
    std::string note;         // a note for the user ("" for none), whatever the kind
};
