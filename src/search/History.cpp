// Move-ordering statistics with their gravity updates, the search stack, the root move
// reordering and the three staged move pickers.

#include "search/History.h"

#include <cassert>
#include <cstring>
#include <utility>

#include "search/Search.h"

SearchStackEntry SearchStackStorage[SearchStackHigh - SearchStackLow + 1];
int32_t History[13][64];
Move CounterMoves[13][64];
ContRow ContHistory[13][64];
Move Killers[MaxPly + 1][2];
int32_t MvvLva[13][13];
int32_t HistoryBonus[MaxPly + 1];

namespace {

// Picker stages; the evasion stages are shared by the main and the quiescence picker.
enum Stage : int32_t {
    StageTTMove = 0,
    StageGenerateCaptures = 1,
    StageGoodCaptures = 2,
    StageKiller1 = 3,
    StageKiller2 = 4,
    StageCounterMove = 5,
    StageGenerateQuiets = 6,
    StageSortedQuiets = 7,
    StageRemainingQuiets = 8,
    StageBadCaptures = 9,
    StageGenerateEvasions = 10,
    StageEvasions = 11,
};

// Quiescence stages after the captures.
enum QuiescenceStage : int32_t {
    StageGenerateChecks = 3,
    StageQuietChecks = 4,
    StageQuiescenceDone = 5,
};

constexpr int GoodEvasionScore = 1048576;

// Gravity divisors: the bound that history and continuation entries approach.
constexpr int HistoryLimit = 16384;
constexpr int ContinuationLimit = 49152;

void GravityUpdate(int32_t& value, int bonus, int divisor) {
    value -= value * (bonus < 0 ? -bonus : bonus) / divisor;
    value += bonus;
}

int PieceOf(Move m) { return Position.board[FromSquare(m)]; }

// Selection step: the best-scored remaining entry (the first on ties) moves to listIndex and is taken.
Move SelectBest(MoveEntry* list, SearchStackEntry& ss) {
    int best = ss.listIndex;
    for (int i = best + 1; i < ss.listCount; i++)
        if (list[i].score > list[best].score) best = i;
    std::swap(list[best], list[ss.listIndex]);
    return list[ss.listIndex++].move;
}

// Capture ordering score: most valuable victim first, then least valuable attacker.
int CaptureScore(Move m) { return MvvLva[Position.board[ToSquare(m)] + 6][PieceOf(m) + 6]; }

void GenerateScoredCaptures(MoveEntry* list, SearchStackEntry& ss) {
    const PositionRecord& p = Position;
    ss.listCount = GenerateCaptures(0, p.byColour[p.sideToMove ^ 1], list);
    for (int i = 0; i < ss.listCount; i++) list[i].score = CaptureScore(list[i].move);
    ss.listIndex = 0;
}

void GenerateScoredEvasions(MoveEntry* list, SearchStackEntry& ss) {
    ss.listCount = GenerateEvasions(0, list);
    if (ss.listCount > 1)
        for (int i = 0; i < ss.listCount; i++) {
            Move m = list[i].move;
            int see = SeeSign(m);
            if (see < 0) list[i].score = see - GoodEvasionScore;
            else if (IsCapture(m)) list[i].score = CaptureScore(m) + GoodEvasionScore;
            else list[i].score = History[PieceOf(m) + 6][ToSquare(m)];
        }
    ss.listIndex = 0;
}

// The evasion stage of both pickers: sorted evasions, the hash move skipped.
Move NextEvasion(MoveEntry* list, SearchStackEntry& ss, Move ttMove) {
    while (ss.listIndex < ss.listCount) {
        Move m = SelectBest(list, ss);
        if (m != ttMove) return m;
    }
    return 0;
}

// A killer or counter move is tried only as a quiet move onto an empty square that is playable here.
bool UsableRefutation(Move m) { return Position.board[ToSquare(m)] == 0 && IsPseudoLegal(m); }

}  // namespace

void InitHistoryTables() {
    for (int victim = -6; victim <= 6; victim++)
        for (int attacker = -6; attacker <= 6; attacker++)
            MvvLva[victim + 6][attacker + 6] =
                16 * PieceValue[victim < 0 ? -victim : victim] - PieceValue[attacker < 0 ? -attacker : attacker];
    for (int d = 0; d <= MaxPly; d++) {
        int capped = d < 20 ? d : 20;
        HistoryBonus[d] = 32 * capped * capped;
    }
}

void ClearHistory() {
    std::memset(History, 0, sizeof(History));
    std::memset(CounterMoves, 0, sizeof(CounterMoves));
    std::memset(Killers, 0, sizeof(Killers));
    std::memset(ContHistory, 0, sizeof(ContHistory));
    std::memset(SearchStackStorage, 0, sizeof(SearchStackStorage));
    for (SearchStackEntry& e : SearchStackStorage) e.contRow = EmptyContRow;
}

void UpdateHistory(int piece, Square to, int bonus) { GravityUpdate(History[piece + 6][to], bonus, HistoryLimit); }

void UpdateContinuationAt(int ply, int piece, Square to, int bonus) {
    GravityUpdate(ContEntry(SearchStack[ply].contRow, piece, to), bonus, ContinuationLimit);
}

void UpdateContinuation(int ply, int piece, Square to, int bonus) {
    assert(ply - 4 >= SearchStackLow && ply <= SearchStackHigh);
    for (int k : {1, 2, 4})
        if (SearchStack[ply - k].currentMove != 0)
            GravityUpdate(ContEntry(SearchStack[ply - k].contRow, piece, to), bonus, ContinuationLimit);
}

int QuietScore(int ply, int piece, Square to) {
    return History[piece + 6][to] + ContEntry(SearchStack[ply - 1].contRow, piece, to) +
           ContEntry(SearchStack[ply - 2].contRow, piece, to) + ContEntry(SearchStack[ply - 4].contRow, piece, to);
}

void UpdateQuietStats(Move best, Move prevMove, int depth, int ply, int count, const Move* quiets, int delta) {
    assert(ply >= 1 && ply <= MaxPly && depth >= 0 && depth < MaxPly);
    if (Killers[ply][0] != best) {
        Killers[ply][1] = Killers[ply][0];
        Killers[ply][0] = best;
    }
    int bonus = delta > 80 ? HistoryBonus[depth + 1] : HistoryBonus[depth];
    UpdateHistory(PieceOf(best), ToSquare(best), bonus);
    UpdateContinuation(ply, PieceOf(best), ToSquare(best), bonus);
    for (int i = 1; i <= count; i++) {
        Move m = quiets[i];
        if (m == best) continue;
        UpdateHistory(PieceOf(m), ToSquare(m), -bonus);
        UpdateContinuation(ply, PieceOf(m), ToSquare(m), -bonus);
    }
    if (prevMove != 0) CounterMoves[Position.board[ToSquare(prevMove)] + 6][ToSquare(prevMove)] = best;
}

void OrderRootMoves(Move best, int first, int last) {
    for (int i = first; i <= last; i++) rootMoves[i].score = rootMoves[i].move == best ? 1048576 : 255 - i;
    for (int i = first + 1; i <= last; i++) {
        MoveEntry entry = rootMoves[i];
        int j = i - 1;
        for (; j >= first && rootMoves[j].score < entry.score; j--) rootMoves[j + 1] = rootMoves[j];
        rootMoves[j + 1] = entry;
    }
}

Move NextMove(MoveEntry* list, Move& ttMove, Move& killer1, Move& killer2, Move& counter, int ply, int depth,
              bool skipQuiets) {
    const PositionRecord& p = Position;
    SearchStackEntry& ss = SearchStack[ply];
    auto special = [&](Move m) { return m == ttMove || m == killer1 || m == killer2 || m == counter; };
    for (;;) {
        switch (ss.stage) {
        case StageTTMove:
            ss.stage = p.checkers ? StageGenerateEvasions : StageGenerateCaptures;
            if (ttMove != 0 && IsPseudoLegal(ttMove)) return ttMove;
            ttMove = 0;
            break;

        case StageGenerateCaptures:
            ss.stage = StageGoodCaptures;
            GenerateScoredCaptures(list, ss);
            ss.badCaptures = 0;
            break;

        case StageGoodCaptures:
            while (ss.listIndex < ss.listCount) {
                Move m = SelectBest(list, ss);
                if (m == ttMove) continue;
                if (SeeSign(m) >= 0) return m;
                // Losing captures wait at the top end of the list until the quiets are done.
                ss.badCaptures++;
                list[MaxMoves - 1 - ss.badCaptures].move = m;
            }
            ss.stage = StageKiller1;
            break;

        case StageKiller1:
            ss.stage = StageKiller2;
            if (killer1 != 0 && killer1 != ttMove && UsableRefutation(killer1)) return killer1;
            killer1 = 0;
            break;

        case StageKiller2:
            ss.stage = StageCounterMove;
            if (killer2 != 0 && killer2 != ttMove && killer2 != killer1 && UsableRefutation(killer2)) return killer2;
            killer2 = 0;
            break;

        case StageCounterMove:
            ss.stage = StageGenerateQuiets;
            if (counter != 0 && counter != ttMove && counter != killer1 && counter != killer2 &&
                UsableRefutation(counter))
                return counter;
            counter = 0;
            break;

        case StageGenerateQuiets:
            ss.stage = StageSortedQuiets;
            // Once move-count pruning has started, no quiet move will be taken: skip the work.
            ss.listCount = skipQuiets ? 0 : GenerateQuiets(0, ~p.occupied, list);
            for (int i = 0; i < ss.listCount; i++)
                list[i].score = QuietScore(ply, PieceOf(list[i].move), ToSquare(list[i].move));
            ss.listIndex = 0;
            ss.lastQuietScore = 1;
            break;

        case StageSortedQuiets:
            while (ss.lastQuietScore > -4000 * depth && !skipQuiets && ss.listIndex < ss.listCount) {
                Move m = SelectBest(list, ss);
                ss.lastQuietScore = list[ss.listIndex - 1].score;
                if (!special(m)) return m;
            }
            ss.stage = StageRemainingQuiets;
            break;

        case StageRemainingQuiets:
            while (ss.listIndex < ss.listCount && !skipQuiets) {
                Move m = list[ss.listIndex++].move;
                if (!special(m)) return m;
            }
            ss.stage = StageBadCaptures;
            break;

        case StageBadCaptures:
            if (ss.badCaptures > 0) return list[MaxMoves - 1 - ss.badCaptures--].move;
            return 0;

        case StageGenerateEvasions:
            ss.stage = StageEvasions;
            GenerateScoredEvasions(list, ss);
            break;

        case StageEvasions:
            return NextEvasion(list, ss, ttMove);

        default:
            assert(false);
            return 0;
        }
    }
}

Move NextQuiescenceMove(MoveEntry* list, const CheckInfo& ci, Move& ttMove, int ply, int depth, Move prevMove) {
    const PositionRecord& p = Position;
    SearchStackEntry& ss = SearchStack[ply];
    const bool inCheck = p.checkers != 0;
    // Deep in the quiescence search only recaptures on the square of the last move are tried.
    auto allowed = [&](Move m) { return depth >= -4 || ToSquare(m) == ToSquare(prevMove); };
    for (;;) {
        switch (ss.stage) {
        case StageTTMove:
            ss.stage = inCheck ? StageGenerateEvasions : StageGenerateCaptures;
            if (ttMove != 0 && IsPseudoLegal(ttMove) && (inCheck || allowed(ttMove))) return ttMove;
            ttMove = 0;
            break;

        case StageGenerateCaptures:
            ss.stage = StageGoodCaptures;
            GenerateScoredCaptures(list, ss);
            break;

        case StageGoodCaptures:
            while (ss.listIndex < ss.listCount) {
                Move m = SelectBest(list, ss);
                if (m != ttMove && allowed(m)) return m;
            }
            ss.stage = StageGenerateChecks;
            break;

        case StageGenerateChecks:
            if (depth < 0 || inCheck) return 0;
            ss.stage = StageQuietChecks;
            ss.listCount = GenerateQuietChecks(0, ~p.occupied, ci, list);
            ss.listIndex = 0;
            break;

        case StageQuietChecks:
            while (ss.listIndex < ss.listCount) {
                Move m = list[ss.listIndex++].move;
                if (m != ttMove) return m;
            }
            ss.stage = StageQuiescenceDone;
            return 0;

        case StageQuiescenceDone:
            return 0;

        case StageGenerateEvasions:
            ss.stage = StageEvasions;
            GenerateScoredEvasions(list, ss);
            break;

        case StageEvasions:
            return NextEvasion(list, ss, ttMove);

        default:
            assert(false);
            return 0;
        }
    }
}

Move NextProbCutMove(MoveEntry* list, Move& ttMove, int ply, int threshold) {
    SearchStackEntry& ss = SearchStack[ply];
    for (;;) {
        switch (ss.stage) {
        case StageTTMove:
            ss.stage = StageGenerateCaptures;
            if (ttMove != 0 && IsCapture(ttMove) && IsPseudoLegal(ttMove) && See(ttMove) >= threshold) return ttMove;
            ttMove = 0;
            break;

        case StageGenerateCaptures:
            ss.stage = StageGoodCaptures;
            GenerateScoredCaptures(list, ss);
            break;

        case StageGoodCaptures:
            while (ss.listIndex < ss.listCount) {
                Move m = SelectBest(list, ss);
                if (m != ttMove && See(m) >= threshold) return m;
            }
            return 0;

        default:
            assert(false);
            return 0;
        }
    }
}
