#pragma once
// One searcher: its position, stack, statistics and caches, alpha-beta and quiescence search,
// iterative deepening, and the reports it makes through a listener.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "eval/Evaluate.h"
#include "moves/MoveGen.h"
#include "search/History.h"
#include "search/MovePicker.h"
#include "search/RootMoves.h"
#include "search/SearchParams.h"
#include "search/TimeManager.h"
#include "search/TranspositionTable.h"
#include "search/WinRateModel.h"
#include "util/Clock.h"

// One report on the search's progress.
struct SearchInfo {
    int depth = 0;  // 0: the root has no legal move, score is the game's result (mated, or a draw)
    int selDepth = 0;
    int multiPV = 0;        // rank of the line among several (1..), 0 when one line is searched
    int score = 0;          // internal units, from the side to move's view
    int bound = InfoExact;  // InfoExact, InfoLower or InfoUpper
    uint64_t timeMs = 0;
    int64_t nodes = 0;
    int hashfull = -1;     // permill; -1 = not reported
    int64_t tbHits = 0;    // positions found in the local tablebases
    std::vector<Move> pv;  // the legal moves of the principal variation
};

// What the scores of a search need, besides themselves, to be shown: the root's material and the
// evaluation behind them (for the win/draw/loss model and the centipawns), and what the
// tablebases said of the root (their verdict then stands for the search's scores).
struct ScoreContext {
    int material = -1;        // MaterialCount of the root; -1 = unknown
    int nonPawnMaterial = 0;  // of both sides at the root
    ScoreScale scale = ScoreScale::Network;
    RootTableVerdict::Kind tables = RootTableVerdict::Kind::None;
    int tableScore = 0;  // Ranked: the tables' score of the root, internal units
    int mateMoves = 0;   // Answered: the online tablebase's distance to mate
};

// The context of the scores of a search of root whose evaluation has this scale.
ScoreContext ScoreContextOf(const Position& root, ScoreScale scale);

// What a search tells the outside, and how the outside can stop it.
class SearchListener {
  public:
    virtual ~SearchListener() = default;

    // Before the first info line of a search that has root moves: what its scores need to be
    // shown.
    virtual void OnScoring(const ScoreContext& context) { (void)context; }

    // An info line.
    virtual void OnInfo(const SearchInfo& info) = 0;

    // The root move now searched (number counts from 1) at an iteration depth.
    virtual void OnCurrentMove(int depth, Move move, int number) = 0;

    // The result (0 when the root has no legal move) and the expected reply (0 when unknown).
    virtual void OnBestMove(Move move, Move ponder) = 0;

    // A note in plain words (lower case, no full stop), for a GUI or a person to read.
    virtual void OnMessage(const std::string& text) = 0;

    // Whether every completed depth is reported at once (a GUI's analysis), not only those
    // finished after the minimum time to show them (a person at the console).
    virtual bool ReportsEveryDepth() const { return false; }

    // After each best line shown (not after lower bounds, nor the lines ranked after the best);
    // true stops the search (a test suite that has seen its solution).
    virtual bool SolutionShown() { return false; }
};

// How the search reports: the output thresholds (milliseconds; negative = always) and the number
// of principal variations; and how it uses the local tablebases.
struct SearchOptions {
    int minTimeToShowStats = 500;       // regular info lines only after this time
    int minTimeToShowMoveStats = 5000;  // current-move lines only after this time
    int multiPV = 1;                    // the best this many root moves get a line each
    int tbPieces = 0;          // positions of at most this many pieces are probed; 0 = none
    int tbProbeDepth = 1;      // the search probes at this remaining depth or more
    bool tb50MoveRule = true;  // cursed wins and blessed losses count as draws
    int levelElo = 0;          // limited strength: the playing level (UCI_Elo); 0 = full strength
    uint64_t levelSeed = 0;    // limited strength: the seed of the level's choice of move
};

// Flags the engine sets while its workers search.
struct SearchSignals {
    std::atomic<bool> stop{false};       // every worker returns at once
    std::atomic<bool> pondering{false};  // the time budget waits for the ponder hit
};

// Pruning and reduction tables, built by InitSearchTables.
extern int32_t ReverseFutilityMargin[2][17];  // [improving][depth]
extern int32_t FutilityMargin[17];            // [depth]
extern int32_t MoveCountLimit[2][18];    // [improving][depth]; depth 17 follows the same formula
extern int32_t ReductionLog[65];         // [n 1..64]
extern int32_t Reductions[2][128][256];  // [improving][depth 1..127][move number 1..255]

// Value of a captured piece for delta pruning, DeltaValue[piece code + 6].
extern const int32_t DeltaValue[13];

// Builds the pruning and reduction tables.
void InitSearchTables();

// dst := move followed by src (a source whose length is outside 0..126 counts as empty).
void AppendPV(Move move, PVLine& dst, const PVLine& src);

// The legal prefix of a variation from pos.
std::vector<Move> LegalPrefix(const Position& pos, const PVLine& pv);

// Kinds of alpha-beta and quiescence nodes: on the principal variation (an open window whose
// line is kept) or off it (a null window, no line); the root is a PV node with rules of its own.
enum NodeType { PV, NonPV, Root };

// What an alpha-beta node is asked besides its window and depth.
struct NodeFlags {
    bool noNull = false;   // no null move (after a null move, in a verification or singular search)
    Move excluded = 0;     // the move left out (a singular search), 0 = none
    bool cutNode = false;  // expected to fail high
    int line = 0;          // the root: its moves from this one on are searched (the line's)
};

// A searcher. The statistics, stack and caches last for a game; the rest is set for each search.
class Worker {
  public:
    Worker(TranspositionTable& table, SearchSignals& searchSignals);
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // A new game: zeroes the statistics and the stack.
    void Clear();

    // Sizes the pawn and material caches (entry counts, powers of two).
    void ResizeCaches(int pawnEntries, int materialEntries) {
        caches.Resize(pawnEntries, materialEntries);
    }

    // Evaluates with this net from now on (null: the hand-written evaluation), its accumulators
    // updated along the moves searched or (incremental false, a check) refreshed at every
    // evaluation.
    void UseNetwork(std::shared_ptr<const NetWeights> net, bool incremental = true) {
        caches.network.SetNetwork(std::move(net));
        caches.network.SetIncremental(incremental);
    }

    // Full refreshes of the network's accumulators so far (the other evaluations were updates).
    int64_t NetworkRefreshes() const { return caches.network.Refreshes(); }

    // Sets up a search of root with these limits: counters, clock, poll interval, the root moves
    // (those of searchMoves only, if any of them is legal). gameHistory holds the keys of the
    // game's positions before root, the last one just before it; repetitions of them count as
    // draws. The caller starts the table's new generation.
    void Prepare(const Position& root, const std::vector<uint64_t>& gameHistory,
                 const SearchLimits& searchLimits, const SearchOptions& searchOptions);

    // Sets up a helper's search of the main worker's prepared root: the same position, root moves
    // and limits. A helper reports nothing and leaves the clock to the main worker.
    void PrepareHelper(const Worker& main);

    // The workers searching together, the main one first: their nodes count against the node
    // limit, and in the main worker's reports. Null: this worker alone.
    void SetTeam(const std::vector<std::unique_ptr<Worker>>* workers) { team = workers; }

    // After Prepare: follows the tablebases' verdict on the root (its note to the listener), and
    // returns true when it answered the root without a search (its line reported to listener,
    // BestMove set). Otherwise the root moves are those the verdict keeps, for the budget and with
    // the scores it gives.
    bool FollowTables(const RootTableVerdict& verdict, SearchListener& listener);

    // Restarts the search's clock (after work before the search that should not count).
    void RestartClock() { timeManager.RestartClock(); }

    // Iterative deepening over the root moves, reporting to listener. The result then leads the
    // root moves, each line of it on its move: the deepest whole iteration's lines, led by a new
    // best move the unfinished iteration found (with its own line and bound).
    void Search(SearchListener& listener);

    // The same without any report (self-play, which reads the result alone).
    void Search();

    // The result's lines to the listener of the last Search, unless its last info lines showed
    // them already.
    void ReportFinal();

    // A helper's iterative deepening: no reports, no time management, until stopped or done.
    void SearchAsHelper();

    // Whether the search has been told to stop; not during the first iteration, which always
    // finishes (a few dozen nodes) so that even a search stopped at once plays a searched move.
    bool Stopped() const { return !firstIteration && signals.stop.load(std::memory_order_relaxed); }

    // Tells the search to stop.
    void Stop() { signals.stop.store(true, std::memory_order_relaxed); }

    // Static evaluation of the worker's position, or of another one, with the worker's caches.
    int Evaluate() {
        const int value = ::Evaluate(pos, caches);
        if (Param::NetEvalScale == 100 || !caches.network.Active()) return value;
        return value * Param::NetEvalScale / 100;
    }
    int Evaluate(const Position& other) { return ::Evaluate(other, caches); }

    // ---- Read-only views of the search and its result.

    // The position searched (at the root between searches).
    const Position& RootPosition() const { return pos; }

    // The root moves in use, in the order of the last search.
    const RootMoves& RootMoveList() const { return rootMoves; }

    // After Search: the best root move (0 = none), its principal variation and score, and the
    // iteration depth reached. (The first root move's line, which the result puts first.)
    Move BestMove() const { return rootMoves.Count() > 0 ? rootMoves[0].move : 0; }
    const PVLine& RootPV() const { return rootMoves[0].pv; }
    int Score() const { return rootMoves.Count() > 0 ? rootMoves[0].score : NoScore; }
    int Depth() const { return iterationDepth; }

    // What the scores of the search need to be shown (the tablebases' verdict among it).
    const ScoreContext& Scoring() const { return context; }

    // The time policy of the search in progress or the last one.
    const TimeManager& Time() const { return timeManager; }

    // Milliseconds since the search started.
    uint64_t ElapsedMs() const { return timeManager.ElapsedMs(); }

    // Nodes this worker has searched in the current search.
    int64_t Nodes() const { return nodes.load(std::memory_order_relaxed); }

    // Nodes of the whole team (this worker alone without one).
    int64_t TeamNodes() const;

    // Positions this worker found in the local tablebases in the current search.
    int64_t TbHits() const { return tbHits.load(std::memory_order_relaxed); }

    // Tablebase hits of the whole team.
    int64_t TeamTbHits() const;

    // Nodes between polls of the clock and the node limit.
    int PollInterval() const { return pollInterval; }

    // The move-ordering statistics.
    const History& Statistics() const { return history; }

    // Whether a null-move verification search is in progress.
    bool VerifyingNullMove() const { return nmpMinPly != 0 || nmpColor != -1; }

  private:
    friend struct WorkerNodeAccess;  // the tests of the node searches

    // Principal-variation alpha-beta search of the position at ply (the root is ply 1, searched
    // with Type Root: its moves in the root moves' order, never cut off or pruned).
    template <NodeType Type>
    int AlphaBeta(int alpha, int beta, int depth, int ply, PVLine& pv, NodeFlags flags = {});

    // Quiescence search: captures, early quiet checks and check evasions; qdepth 0, -1, ...
    template <NodeType Type>
    int Quiescence(int alpha, int beta, int qdepth, int ply, PVLine& pv);

    // A line of a report: the depth it was searched to, its score and bound, its moves.
    struct ReportLine {
        int depth = 0;
        int score = NoScore;
        int bound = InfoExact;
        PVLine pv{};
    };

    // Adds one to a counter of this worker (a plain increment: only its thread writes it).
    static void Count(std::atomic<int64_t>& counter) {
        counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    void CountNode() { Count(nodes); }

    // A counter summed over the whole team (this worker's alone without one).
    int64_t TeamTotal(std::atomic<int64_t> Worker::*counter) const;

    // Moves on the worker's position, with the network's accumulators following them.
    void MakeMove(Move move, UndoInfo& undo, bool givesCheck);
    void UnmakeMove(Move move, const UndoInfo& undo);
    void MakeNullMove(UndoInfo& undo);
    void UnmakeNullMove(const UndoInfo& undo);
    void Poll();
    bool IsDrawn(int ply, bool inCheck);
    bool IsAdvancedPawnMove(Move m) const;
    bool EscapedCapture(int piece, Move m) const;
    int CheckExtension(Move m, const CheckInfo& ci, bool givesCheck) const;
    int QuietReduction(bool improving, int depth, int moveNumber, bool pvOrExact, bool ttNoisy,
                       bool cutNode, int piece, Move m) const;
    int NodeStaticEval(int ply, int ttEval);
    int CorrectedEval(int rawEval) const;
    void Reset(const Position& root, const std::vector<uint64_t>& keys,
               const SearchLimits& searchLimits, const SearchOptions& searchOptions, bool asHelper);
    template <class Accept>
    int FilterRootMoves(Accept accept);
    void Run(SearchListener* reportTo);
    void IterativeDeepening();
    bool AspirationSearch(int line, bool oneLine, int& score, PVLine& pv);
    void NewBestLine(RootMove& best, int score, int bound, const PVLine& pv);
    void CompleteIteration(int lines, const std::vector<int>& scores,
                           const std::vector<PVLine>& pvs);
    bool ShortMateFound(int score) const;
    bool MateLimitReached(int score) const;
    bool ShowsNow(int score) const;
    void ShowLine(const ReportLine& line, int rank);
    int SettleResult();
    void PlayLevelLine();

    // The position searched (at the root between searches).
    Position pos;

    // Limits and counters of the search in progress.
    SearchLimits limits;
    SearchOptions options;
    TimeManager timeManager;        // the clock and the budget in force
    std::atomic<int64_t> nodes{0};  // written by this worker's thread only; read by the main one
    int32_t pollInterval = 1024;    // nodes between polls, 1..1024
    int32_t pollCountdown = 0;      // nodes left until the next poll
    int32_t selDepth = 0;  // plies made below the root, null moves not counted: highest value
    int32_t searchPly = 0;

    // The legal root moves in use, in search order.
    RootMoves rootMoves;

    // The iteration in progress and the last whole one (0 before the first).
    int32_t iterationDepth = 0;
    int32_t completedDepth = 0;
    bool firstIteration = false;  // the iterative deepening is at depth 1: stops wait

    // The lines of the result after Search: the first this many root moves.
    int32_t resultLines = 0;

    // What the scores need to be shown: the root's material, the evaluation, the tables' verdict.
    ScoreContext context;

    // Positions of the search found in the local tablebases (written by this worker's thread only).
    std::atomic<int64_t> tbHits{0};

    // Whether the listener's last lines were a whole iteration's, and this worker's nodes then: the
    // final report leaves out the lines the listener has just seen, when nothing was searched
    // since.
    bool iterationShown = false;
    int64_t shownNodes = 0;

    // Null-move verification in progress: the first ply where null moves are allowed again
    // (0 = no verification) and the side whose null moves are restricted (-1 = none).
    int32_t nmpMinPly = 0;
    int32_t nmpColor = -1;

    EvalCaches caches;
    History history;
    CorrectionHistory correction;
    SearchStack stack;
    std::vector<uint64_t>
        gameKeys;  // the game's positions before the root, the last one just before it

    TranspositionTable& table;
    SearchSignals& signals;
    SearchListener* listener = nullptr;
    const std::vector<std::unique_ptr<Worker>>* team = nullptr;
    bool helper = false;  // a helper: no reports, no time management
};
