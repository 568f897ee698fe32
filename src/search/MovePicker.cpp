// The three staged move pickers: the main search's, quiescence's and ProbCut's.

#include "search/MovePicker.h"

#include <cassert>
#include <utility>

#include "search/SearchParams.h"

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
    // The numbers 3 to 5 also name killer and counter-move stages in Stage, so a picker advanced
    // by NextQuiescence cannot be continued with Next. The evasion stages 10 and 11 stay clear of
    // both ranges.
    StageGenerateChecks = 3,
    StageQuietChecks = 4,
    StageQuiescenceDone = 5,
};

// Splits evasion scores into bands with the quiets' history in the middle: a move with exchange
// value -200 scores -1048776, far below the history range, while a capture that does not lose is
// lifted far above it.
constexpr int GoodEvasionScore = 1048576;

}  // namespace

// Selection step: the best-scored remaining entry (the first on ties) moves to listIndex and is
// taken.
Move MovePicker::SelectBest() {
    // One pass per call sorts only as much of the list as the node asks for. Callers must first
    // check that listIndex < listCount.
    int best = listIndex;
    for (int i = best + 1; i < listCount; i++)
        if (list[i].score > list[best].score) best = i;
    std::swap(list[best], list[listIndex]);
    return list[listIndex++].move;
}

// The evasion stage of both pickers: sorted evasions, the hash move skipped.
Move MovePicker::NextEvasion(Move ttMove) {
    // The hash move was already returned in StageTTMove. At the end listIndex stays at listCount,
    // so further calls keep giving 0.
    while (listIndex < listCount) {
        Move m = SelectBest();
        if (m != ttMove) return m;
    }
    return 0;
}

int MovePicker::CaptureScore(Move m) const {
    // The victim's value dominates: pawn takes queen gives 16 * 1227 - 86 = 19546, queen takes
    // pawn 16 * 86 - 1227 = 149. A move to an empty square, such as en passant, counts its victim
    // as 0.
    const int order = MvvLva[pos.board[ToSquare(m)] + 6][PieceOf(m) + 6];
    return order + history.CaptureEntry(pos, m) / Param::CaptureHistoryDiv;
}

void MovePicker::GenerateScoredCaptures() {
    listCount = GenerateCaptures(pos, 0, pos.byColour[pos.sideToMove ^ 1], list);
    for (int i = 0; i < listCount; i++) list[i].score = CaptureScore(list[i].move);
    listIndex = 0;
}

void MovePicker::GenerateScoredEvasions() {
    listCount = GenerateEvasions(pos, 0, list);
    // A lone evasion needs no score, since SelectBest has nothing to compare it with.
    if (listCount > 1)
        for (int i = 0; i < listCount; i++) {
            Move m = list[i].move;
            int see = SeeSign(pos, m);
            if (see < 0)
                list[i].score = see - GoodEvasionScore;
            else if (IsCapture(m))
                list[i].score = CaptureScore(m) + GoodEvasionScore;
            else
                list[i].score = history.butterfly[PieceOf(m) + 6][ToSquare(m)];
        }
    listIndex = 0;
}

bool MovePicker::UsableRefutation(Move m) const {
    // Killers and counter moves come from other nodes and may not fit this board. With the target
    // now occupied, the move would be a capture, which the capture stages already cover.
    return pos.board[ToSquare(m)] == 0 && IsPseudoLegal(pos, m);
}

// Each call resumes at the saved stage and loops until a stage yields a move or the picker is
// done. The caller must pass the same four variables every time: a candidate that fails its test
// is set to 0, and special keeps those left from being returned again among the quiets.
Move MovePicker::Next(Move& ttMove, Move& killer1, Move& killer2, Move& counter, int depth,
                      bool skipQuiets) {
    const Position& p = pos;
    auto special = [&](Move m) {
        return m == ttMove || m == killer1 || m == killer2 || m == counter;
    };
    for (;;) {
        switch (stage) {
            case StageTTMove:
                // The stage advances before the return, so the next call goes on with generation
                // instead of offering the hash move again.
                stage = p.checkers ? StageGenerateEvasions : StageGenerateCaptures;
                if (ttMove != 0 && IsPseudoLegal(pos, ttMove)) return ttMove;
                ttMove = 0;
                break;

            case StageGenerateCaptures:
                stage = StageGoodCaptures;
                GenerateScoredCaptures();
                badCaptures = 0;
                break;

            case StageGoodCaptures:
                while (listIndex < listCount) {
                    Move m = SelectBest();
                    if (m == ttMove) continue;
                    // The exchange is evaluated only when a capture's turn comes, which spares the
                    // work if the node stops early.
                    if (SeeSign(pos, m) >= 0) return m;
                    // Losing captures wait at the top end of the list until the quiets are done.
                    badCaptures++;
                    // The first goes to index MaxMoves - 2, the next to MaxMoves - 3 and so on,
                    // while the quiets are written from index 0 up.
                    list[MaxMoves - 1 - badCaptures].move = m;
                }
                stage = StageKiller1;
                break;

            case StageKiller1:
                stage = StageKiller2;
                if (killer1 != 0 && killer1 != ttMove && UsableRefutation(killer1)) return killer1;
                killer1 = 0;
                break;

            case StageKiller2:
                stage = StageCounterMove;
                if (killer2 != 0 && killer2 != ttMove && killer2 != killer1 &&
                    UsableRefutation(killer2))
                    return killer2;
                killer2 = 0;
                break;

            case StageCounterMove:
                stage = StageGenerateQuiets;
                if (counter != 0 && counter != ttMove && counter != killer1 && counter != killer2 &&
                    UsableRefutation(counter))
                    return counter;
                counter = 0;
                break;

            case StageGenerateQuiets:
                stage = StageSortedQuiets;
                // Once move-count pruning has started, no quiet move will be taken: skip the work.
                listCount = skipQuiets ? 0 : GenerateQuiets(pos, 0, ~p.occupied, list);
                for (int i = 0; i < listCount; i++)
                    list[i].score = history.QuietScore(stack, nodePly, PieceOf(list[i].move),
                                                       ToSquare(list[i].move));
                listIndex = 0;
                // Starting at 1 lets the first selection through even at depth 0, where the bound
                // in the next stage is 0.
                lastQuietScore = 1;
                break;

            case StageSortedQuiets:
                // At depth 3 the bound is -12000: once a quiet with that score or less has been
                // taken, the rest go out without further sorting. Deeper nodes sort further down
                // the list.
                while (lastQuietScore > -4000 * depth && !skipQuiets && listIndex < listCount) {
                    Move m = SelectBest();
                    lastQuietScore = list[listIndex - 1].score;
                    if (!special(m)) return m;
                }
                stage = StageRemainingQuiets;
                break;

            case StageRemainingQuiets:
                while (listIndex < listCount && !skipQuiets) {
                    Move m = list[listIndex++].move;
                    if (!special(m)) return m;
                }
                stage = StageBadCaptures;
                break;

            case StageBadCaptures:
                // badCaptures is both count and position, so the move set aside last comes back
                // first, and at 0 each further call returns 0.
                if (badCaptures > 0) return list[MaxMoves - 1 - badCaptures--].move;
                return 0;

            case StageGenerateEvasions:
                stage = StageEvasions;
                GenerateScoredEvasions();
                break;

            case StageEvasions:
                return NextEvasion(ttMove);

            default:
                assert(false);
                return 0;
        }
    }
}

Move MovePicker::NextQuiescence(const CheckInfo& ci, Move& ttMove, int depth, Move prevMove) {
    const Position& p = pos;
    const bool inCheck = p.checkers != 0;
    // Deep in the quiescence search only recaptures on the square of the last move are tried.
    auto allowed = [&](Move m) { return depth >= -4 || ToSquare(m) == ToSquare(prevMove); };
    for (;;) {
        switch (stage) {
            case StageTTMove:
                stage = inCheck ? StageGenerateEvasions : StageGenerateCaptures;
                // In check the recapture limit is waived, so evasions are not cut down to one
                // square.
                if (ttMove != 0 && IsPseudoLegal(pos, ttMove) && (inCheck || allowed(ttMove)))
                    return ttMove;
                ttMove = 0;
                break;

            case StageGenerateCaptures:
                stage = StageGoodCaptures;
                GenerateScoredCaptures();
                break;

            case StageGoodCaptures:
                while (listIndex < listCount) {
                    Move m = SelectBest();
                    // There is no exchange test here: losing captures are returned too, in their
                    // score order.
                    if (m != ttMove && allowed(m)) return m;
                }
                stage = StageGenerateChecks;
                break;

            case StageGenerateChecks:
                // Below depth 0 the captures end the node. The stage stays as it is, so a further
                // call returns 0 again.
                if (depth < 0 || inCheck) return 0;
                stage = StageQuietChecks;
                listCount = GenerateQuietChecks(pos, 0, ~p.occupied, ci, list);
                listIndex = 0;
                break;

            case StageQuietChecks:
                while (listIndex < listCount) {
                    Move m = list[listIndex++].move;
                    if (m != ttMove) return m;
                }
                stage = StageQuiescenceDone;
                return 0;

            case StageQuiescenceDone:
                return 0;

            case StageGenerateEvasions:
                stage = StageEvasions;
                GenerateScoredEvasions();
                break;

            case StageEvasions:
                return NextEvasion(ttMove);

            default:
                assert(false);
                return 0;
        }
    }
}

Move MovePicker::NextProbCut(Move& ttMove, int threshold) {
    for (;;) {
        switch (stage) {
            case StageTTMove:
                stage = StageGenerateCaptures;
                if (ttMove != 0 && IsCapture(ttMove) && IsPseudoLegal(pos, ttMove) &&
                    See(pos, ttMove) >= threshold)
                    return ttMove;
                ttMove = 0;
                break;

            case StageGenerateCaptures:
                stage = StageGoodCaptures;
                GenerateScoredCaptures();
                break;

            case StageGoodCaptures:
                while (listIndex < listCount) {
                    Move m = SelectBest();
                    // SeeSign would not do here, as its shortcut value of 10000 says nothing about
                    // the size of the gain: a pawn taking a pawn guarded by a pawn has an exchange
                    // value of 0 and fails a threshold of 100, yet SeeSign gives 10000.
                    if (m != ttMove && See(pos, m) >= threshold) return m;
                }
                return 0;

            default:
                assert(false);
                return 0;
        }
    }
}
