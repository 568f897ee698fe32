// Alpha-beta and quiescence search with their pruning, reduction and extension rules,
// the search tables built at start-up, iterative deepening and the search reports.

#include "search/Worker.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "search/PlayingLevel.h"
#include "search/Tablebases.h"
#include "search/WinRateModel.h"

int32_t ReverseFutilityMargin[2][17];
int32_t FutilityMargin[17];
int32_t MoveCountLimit[2][18];
int32_t ReductionLog[65];
int32_t Reductions[2][128][256];

// clang-format off
// Index order: piece code -6 (black king) .. 6 (white king).
const int32_t DeltaValue[13] = {
    0,  1287,  715,  419,  413,  100,    0,  100,  413,  419,  715, 1287,    0,
};
// clang-format on

namespace {

// Nodes at this ply or deeper are not searched; they return the static evaluation.
constexpr int PlyLimit = 126;

// Integer division x / d (x >= 0, d > 0) rounded to the nearest integer, halves to the even
// neighbour.
int RoundDiv(int x, int d) {
    int q = x / d, r = x % d;
    if (2 * r > d || (2 * r == d && (q & 1))) q++;
    return q;
}

// Key under which a search that leaves out the excluded move stores its result.
uint64_t ExcludedKey(uint64_t key, Move excluded) {
    int32_t term = int32_t(uint32_t(excluded) << 16);
    return key ^ uint64_t(int64_t(term));
}

bool HasLegalMove(const Position& pos) {
    MoveList list;
    return GenerateLegal(pos, 0, list) > 0;
}

// What the transposition table holds for a key, with the score converted to this ply.
struct TTProbe {
    bool found = false;
    Move move = 0;
    int score = NoScore, bound = 0, depth = -127, eval = NoScore;
};

// A stored mate further away than the fifty-move counter allows here (rule50 plies since the last
// capture or pawn move) gives no score and no bound: it was found where the counter stood lower,
// and the same moves may now end in a draw before the mate.
TTProbe ReadTT(TranspositionTable& table, uint64_t key, int ply, int rule50) {
    TTProbe t;
    HashEntry e;
    if (table.Probe(key, e)) {
        t = {true, e.move, ScoreFromTT(e.score, ply), e.boundAge & 3, e.depth, e.eval};
        if (t.score != NoScore && std::abs(t.score) >= MateThreshold &&
            MateScore - std::abs(e.score) > 100 - rule50) {
            t.score = NoScore;
            t.bound = 0;
        }
    }
    return t;
}

// Whether the stored result, searched to at least depth, already decides the node: a lower
// bound at or above beta, or an upper bound at or below alpha.
bool TTCutsOff(const TTProbe& tt, int depth, int alpha, int beta) {
    return tt.depth >= depth && tt.score != NoScore &&
           (((tt.bound & BoundLower) && tt.score >= beta) ||
            ((tt.bound & BoundUpper) && tt.score <= alpha));
}

// The static evaluation, or the stored score where its bound shows the evaluation is off on that
// side.
int EvalWithTTBound(int staticEval, const TTProbe& tt) {
    if (tt.score != NoScore && (((tt.bound & BoundUpper) && tt.score < staticEval) ||
                                ((tt.bound & BoundLower) && tt.score > staticEval)))
        return tt.score;
    return staticEval;
}

}  // namespace

Worker::Worker(TranspositionTable& sharedTable, SearchSignals& searchSignals)
    : table(sharedTable), signals(searchSignals) {
    Clear();
}

void Worker::Clear() {
    history.Clear();
    correction.Clear();
    stack.Clear(history.EmptyRow());
}

void Worker::MakeMove(Move move, UndoInfo& undo, bool givesCheck) {
    if (caches.network.Active()) caches.network.Push(pos, move);
    pos.MakeMove(move, undo, givesCheck);
    table.Prefetch(pos.key);
    if (++searchPly > selDepth) selDepth = searchPly;
}

void Worker::UnmakeMove(Move move, const UndoInfo& undo) {
    pos.UnmakeMove(move, undo);
    if (caches.network.Active()) caches.network.Pop();
    searchPly--;
}

void Worker::MakeNullMove(UndoInfo& undo) {
    if (caches.network.Active()) caches.network.PushNull(pos);
    pos.MakeNullMove(undo);
}

void Worker::UnmakeNullMove(const UndoInfo& undo) {
    pos.UnmakeNullMove(undo);
    if (caches.network.Active()) caches.network.Pop();
}

// Draw by the fifty-move rule (unless the side to move is mated) or by repetition on the search
// path.
bool Worker::IsDrawn(int ply, bool inCheck) {
    const Position& p = pos;
    if (p.IsDeadDraw()) return true;
    if (p.rule50 >= 100 && (!inCheck || HasLegalMove(p))) return true;
    // The search path back to the last capture, pawn move or null move, continued into the game.
    int reach = ply - std::min(p.rule50, p.pliesFromNull);
    for (int i = ply - 2; i >= reach; i -= 2) {
        if (i >= 1) {
            if (stack[i].positionKey == p.key) return true;
            continue;
        }
        const int before =
            int(gameKeys.size()) - 1 + i;  // ply 0: the position before the root's last move
        if (before < 0) break;
        if (gameKeys[size_t(before)] == p.key) return true;
    }
    return false;
}

// A pawn move into the opponent's half (ranks 5..8 for White, 1..4 for Black).
bool Worker::IsAdvancedPawnMove(Move m) const {
    int piece = pos.board[FromSquare(m)];
    int rank = RankOf(ToSquare(m));
    return pos.sideToMove == White ? piece == Pawn && rank >= 5 : piece == -Pawn && rank <= 4;
}

// After a quiet move by piece has been made: whether the piece, not a pawn or king, left a square
// where it stood to lose material (moving it back would lose the exchange).
bool Worker::EscapedCapture(int piece, Move m) const {
    const int type = std::abs(piece);
    return type != Pawn && type != King && See(pos, MakeMoveCode(ToSquare(m), FromSquare(m))) < 0;
}

// 1 for a move that gives a safe check (a discovered check, or one that loses no material), else 0.
int Worker::CheckExtension(Move m, const CheckInfo& ci, bool givesCheck) const {
    if (!givesCheck) return 0;
    return (ci.dcCandidates & SquareBB(FromSquare(m))) || SeeSign(pos, m) >= 0 ? 1 : 0;
}

// The reduction of a late quiet move by piece from the table: less on a PV node or under an exact
// hash entry, more after a noisy hash move and at an expected cut node, less for a piece that
// escaped a capture.
int Worker::QuietReduction(bool improving, int depth, int moveNumber, bool pvOrExact, bool ttNoisy,
                           bool cutNode, int piece, Move m) const {
    int r = Reductions[improving][depth][moveNumber];
    if (pvOrExact) r -= 2;
    if (ttNoisy) r += 1;
    if (cutNode)
        r += 2;
    else if (EscapedCapture(piece, m))
        r -= 2;
    return r;
}

// Static evaluation of a node not in check: from the hash entry, from the parent's after its
// null move, from the stack cache, or computed.
int Worker::NodeStaticEval(int ply, int ttEval) {
    SearchStackEntry& ss = stack[ply];
    int staticEval;
    if (ttEval != NoScore)
        staticEval = ttEval;
    else if (ply > 1 && stack[ply - 1].currentMove == 0 && !caches.network.Active())
        // After a null move the hand-written evaluation changes by its tempo alone; the net is
        // asked again.
        staticEval = -stack[ply - 1].staticEval + 24;
    else if (ss.evalKey == pos.key)
        staticEval = ss.staticEval;
    else
        staticEval = Evaluate();
    ss.staticEval = staticEval;
    ss.evalKey = pos.key;
    return staticEval;
}

// A static evaluation corrected by what the search found in positions alike.
int Worker::CorrectedEval(int rawEval) const {
    return std::clamp(rawEval + correction.Correction(pos), -TbWinThreshold + 1,
                      TbWinThreshold - 1);
}

void InitSearchTables() {
    for (int d = 0; d <= 16; d++) {
        ReverseFutilityMargin[0][d] = Param::RfpMargin * d;
        ReverseFutilityMargin[1][d] = Param::RfpMargin * (d - 1);
        FutilityMargin[d] = Param::FutilityPerDepth * d + Param::FutilityBase;
    }
    for (int d = 0; d <= 17; d++) {
        MoveCountLimit[0][d] = (d * d + Param::LmpBase) / 2;
        MoveCountLimit[1][d] = d * d + Param::LmpBase;
    }
    ReductionLog[0] = 0;
    for (int n = 1; n <= 64; n++)
        ReductionLog[n] = int(28.0 * std::log(n + 0.4 * std::log(double(n))));
    for (int improving = 0; improving <= 1; improving++)
        for (int d = 0; d < 128; d++)
            for (int m = 0; m < 256; m++) {
                if (d == 0 || m == 0) {
                    Reductions[improving][d][m] = 0;
                    continue;
                }
                int c = ReductionLog[std::min(d, 63)] * ReductionLog[std::min(m, 63)];
                int b = improving == 0 && c > 950 ? 1 : 0;
                Reductions[improving][d][m] =
                    RoundDiv(c + Param::LmrBase + Param::LmrDivisor * b, Param::LmrDivisor);
            }
    InitHistoryBonus(Param::HistoryBonusMul, Param::HistoryBonusSub, Param::HistoryBonusCap);
}

void AppendPV(Move move, PVLine& dst, const PVLine& src) {
    int length = src.length >= 0 && src.length <= 126 ? src.length : 0;
    dst.moves[1] = move;
    for (int i = 1; i <= length; i++) dst.moves[i + 1] = src.moves[i];
    dst.length = length + 1;
}

template <NodeType Type>
int Worker::AlphaBeta(int alpha, int beta, int depth, int ply, PVLine& pvOut, NodeFlags flags) {
    constexpr bool rootNode = Type == Root;
    constexpr bool pvNode = Type != NonPV;
    const bool noNull = flags.noNull, cutNode = flags.cutNode;
    const Move excluded = flags.excluded;

    // Step: quiescence at the horizon
    if constexpr (!rootNode)
        if (depth < 1) return Quiescence<Type>(alpha, beta, 0, ply, pvOut);
    assert(ply >= 1 && ply <= PlyLimit && depth < 128 && (!rootNode || (ply == 1 && depth >= 1)));

    SearchStackEntry& ss = stack[ply];
    const int us = pos.sideToMove;
    const bool inCheck = pos.checkers != 0;
    pvOut.length = 0;

    if constexpr (rootNode) {
        // Step: the root, which is never cut off, pruned or polled: the null-move verification
        // ends, and the static evaluation is the plain one.
        ss.positionKey = pos.key;
        nmpMinPly = 0;
        nmpColor = -1;
        stack[-1].staticEval = stack[0].staticEval = NoScore;
        ss.staticEval = inCheck ? NoScore : Evaluate();
    } else {
        // Step: node bookkeeping and the input poll
        CountNode();
        pollCountdown--;
        ss.currentMove = 0;
        ss.contRow = history.EmptyRow();
        ss.moveNumber = 0;
        ss.positionKey = pos.key;
        history.killers[ply + 2][0] = history.killers[ply + 2][1] = 0;
        if (pollCountdown <= 0) {
            pollCountdown = pollInterval;
            Poll();
        }

        // Step: stop, ply limit and draws
        if (Stopped()) return 0;
        if (ply >= PlyLimit) return inCheck ? 0 : Evaluate();
        if (IsDrawn(ply, inCheck)) return 0;

        // Step: mate-distance pruning; no line from here ends earlier than being mated now or
        // later than mating on the next move.
        alpha = std::max(ply - MateScore, alpha);
        beta = std::min(MateScore - ply - 1, beta);
        if (alpha >= beta) return alpha;
    }

    // Step: transposition table (not at the root, whose moves come in the root moves' order)
    const uint64_t ttKey = ExcludedKey(pos.key, excluded);
    TTProbe tt = rootNode ? TTProbe{} : ReadTT(table, ttKey, ply, pos.rule50);
    Move ttMove = tt.move;  // cleared when the pickers find it unusable here
    const Move prev = rootNode ? 0 : stack[ply - 1].currentMove;

    // Step: hash cut-off, with the statistics the hash move would have earned
    if (!pvNode && TTCutsOff(tt, depth, alpha, beta)) {
        if (ttMove != 0 && tt.score >= beta) {
            if (IsQuiet(ttMove))
                history.UpdateQuietStats(pos, stack, ttMove, prev, depth, ply, 0, nullptr, 0);
            if (stack[ply - 1].moveNumber < 3 && prev != 0 && IsQuiet(prev))
                UpdateContinuation(stack, ply - 1, pos.board[ToSquare(prev)], ToSquare(prev),
                                   -HistoryBonus[depth + 1]);
        }
        if (ttMove != 0 && IsQuiet(ttMove) && tt.score < beta) {
            int piece = pos.board[FromSquare(ttMove)];
            history.UpdateButterfly(piece, ToSquare(ttMove), -HistoryBonus[depth]);
            UpdateContinuation(stack, ply, piece, ToSquare(ttMove), -HistoryBonus[depth]);
        }
        return tt.score;
    }

    // Step: local tablebases, where a capture or pawn move has just reset the fifty-move counter.
    // A win or loss is a bound (a mate may come sooner); a bound that decides the node ends it,
    // else a PV node keeps it as a floor or a ceiling for its search.
    int tbFloor = -InfiniteScore, tbCeiling = InfiniteScore;
    if (!rootNode && pos.rule50 == 0 && options.tbPieces > 0 && excluded == 0 &&
        depth >= options.tbProbeDepth && pos.castling == 0 &&
        PopCount(pos.occupied) <= options.tbPieces) {
        int wdl;
        if (ProbeWdl(pos, wdl)) {
            Count(tbHits);
            const int decisive = options.tb50MoveRule ? TbWin : TbCursedWin;
            const int value = wdl >= decisive    ? TbWinScore - ply
                              : wdl <= -decisive ? ply - TbWinScore
                                                 : wdl;
            const int bound = wdl >= decisive    ? BoundLower
                              : wdl <= -decisive ? BoundUpper
                                                 : BoundExact;
            if (bound == BoundExact || (bound == BoundLower ? value >= beta : value <= alpha)) {
                table.Store(ttKey, ScoreToTT(value, ply), std::min(depth + 6, MaxSearchDepth),
                            bound, 0, NoScore);
                return value;
            }
            if (pvNode && bound == BoundLower) {
                tbFloor = value;
                alpha = std::max(alpha, value);
            } else if (pvNode) {
                tbCeiling = value;
            }
        }
    }

    // Step: static evaluation
    UndoInfo undo;
    PVLine childPV;
    childPV.length = 0;
    int rawEval = NoScore, staticEval = NoScore, eval = NoScore;
    bool improving = false;
    if (rootNode) {
        improving = true;  // the root counts as improving
    } else if (inCheck) {
        ss.staticEval = NoScore;
        ss.evalKey = pos.key;
    } else {
        rawEval = NodeStaticEval(ply, tt.eval);
        staticEval = CorrectedEval(rawEval);
        eval = EvalWithTTBound(staticEval, tt);
        improving = ss.staticEval >= stack[ply - 2].staticEval || ss.staticEval == NoScore ||
                    stack[ply - 2].staticEval == NoScore;
    }

    const bool mayPrune = !rootNode && !inCheck && !noNull && pos.nonPawnMaterial[us] > 0;
    if (mayPrune) {
        // Step: razoring
        if (depth < 3 && eval <= alpha - Param::RazorMargin)
            return beta - alpha > 1 ? Quiescence<PV>(alpha, beta, 0, ply, pvOut)
                                    : Quiescence<NonPV>(alpha, beta, 0, ply, pvOut);

        // Step: reverse futility pruning
        if (!pvNode && depth < Param::RfpDepth &&
            eval - ReverseFutilityMargin[improving][depth] >= beta)
            return eval;

        // Step: null move, verified at high depth
        if (!pvNode && excluded == 0 && eval >= beta && eval >= staticEval &&
            staticEval >= beta - Param::NmpMarginPerDepth * depth + Param::NmpMarginBase &&
            (ply >= nmpMinPly || nmpColor != us)) {
            int r = (Param::NmpDepthMul * depth + Param::NmpBase) / 246 +
                    std::min((eval - beta) / Param::NmpEvalDiv, 3) +
                    std::min(2, (eval - beta) / Param::NmpEvalDiv2);
            int nullDepth = depth - r;
            MakeNullMove(
                undo);  // the node's move fields are still clear: the child sees a null move
            int v = nullDepth > 0 ? -AlphaBeta<NonPV>(-beta, -alpha, nullDepth, ply + 1, childPV,
                                                      {.noNull = true, .cutNode = !cutNode})
                                  : -Quiescence<NonPV>(-beta, -alpha, 0, ply + 1, childPV);
            UnmakeNullMove(undo);
            if (Stopped()) return 0;
            if (v >= beta) {
                if (v >= TbWinThreshold) v = beta;  // an unproven mate or table win is not returned
                if (depth < 13 || nmpMinPly != 0) return v;
                nmpMinPly = ply + (3 * nullDepth) / 4;
                nmpColor = us;
                int w = nullDepth > 0 ? AlphaBeta<NonPV>(alpha, beta, nullDepth, ply, childPV,
                                                         {.noNull = true})
                                      : Quiescence<NonPV>(alpha, beta, 0, ply, childPV);
                nmpMinPly = 0;
                nmpColor = -1;
                if (Stopped()) return 0;
                if (w >= beta) return v;
            }
        }
    }

    // The check facts, needed from here on; nodes cut off above do without them.
    const CheckInfo ci = pos.CheckFacts();

    if (mayPrune) {
        // Step: ProbCut
        int rbeta = beta - Param::ProbCutImproving * improving + Param::ProbCutMargin;
        if (!pvNode && depth >= 7 && std::abs(beta) < MateThreshold) {
            rbeta = std::min(rbeta, MateScore);
            // The picker clears its copy of the hash move when it is no good capture here; the
            // node's own hash move stays for the move loop.
            MovePicker picker(pos, history, stack, ply);
            int searched = 0, limit = cutNode ? 4 : 2;
            Move probCutTTMove = ttMove;
            // The captures must win what the evaluation lacks, in the exchange's material units:
            // the net's scores are flatter than the hand-written ones, which those units follow.
            int threshold = rbeta - staticEval;
            if (caches.network.Active())
                threshold = int(std::lround(threshold * HandWrittenPerNetCp(MaterialCount(pos))));
            Move m;
            while (searched < limit && (m = picker.NextProbCut(probCutTTMove, threshold)) != 0) {
                if (m == excluded || !pos.IsLegal(m, ci.pinned)) continue;
                searched++;
                bool givesCheck = pos.GivesCheck(m, ci);
                MakeMove(m, undo, givesCheck);
                ss.currentMove = m;
                ss.contRow = &history.contHistory[pos.board[ToSquare(m)] + 6][ToSquare(m)];
                ss.moveNumber = 0;
                int v = -Quiescence<NonPV>(-rbeta, -rbeta + 1, 0, ply + 1, childPV);
                if (v >= rbeta)
                    v = -AlphaBeta<NonPV>(-rbeta, -rbeta + 1, depth - 6, ply + 1, childPV,
                                          {.cutNode = !cutNode});
                UnmakeMove(m, undo);
                if (Stopped()) return 0;
                if (v >= rbeta) return v;
            }
        }

        // Step: internal iterative deepening
        if (pvNode && depth >= 6 && ttMove == 0) depth -= 2;
        if (Param::CutNodeIir && cutNode && depth >= 7 && ttMove == 0) depth -= 1;
        if (depth >= 11 && ttMove == 0) {
            int v = AlphaBeta<Type>(alpha, beta, depth - 10, ply, pvOut,
                                    {.noNull = true, .excluded = excluded, .cutNode = cutNode});
            if (Stopped()) return 0;
            if (v != NoScore) {
                TTProbe again = ReadTT(table, ttKey, ply, pos.rule50);
                if (again.found) {
                    tt = again;
                    ttMove = again.move;
                }
            }
        }
    }

    // Step: move loop set-up
    pvOut.length = 0;
    childPV.length = 0;
    Move best = 0;
    int moveCount = 0, quietCount = 0, bestScore = NoScore;
    Move quiets[MaxMoves + 1];  // [1..quietCount]
    Move noisy[MaxMoves + 1];   // [1..noisyCount]: captures and promotions tried
    int noisyCount = 0;
    const bool singularCandidate = depth >= 10 && ttMove != 0 &&
                                   std::abs(tt.score) < MateThreshold && excluded == 0 &&
                                   (tt.bound & BoundLower) && tt.depth >= depth - 3;
    Move killer1 = history.killers[ply][0], killer2 = history.killers[ply][1];
    Move counter =
        prev != 0 ? history.counterMoves[pos.board[ToSquare(prev)] + 6][ToSquare(prev)] : 0;
    // At the root the first move searched stands where the hash move would (its lines are the
    // root moves from flags.line on, the best first).
    const bool ttNoisy =
        rootNode ? !IsQuiet(rootMoves[flags.line].move) : ttMove != 0 && !IsQuiet(ttMove);
    const bool ttPvExact = tt.bound == BoundExact || pvNode;
    bool singularQuiet = false, skipQuiets = false, lmpFlag = false;

    MovePicker picker(pos, history, stack, ply);
    int rootIndex = flags.line - 1;  // the root move searched
    const auto nextMove = [&]() -> Move {
        if constexpr (rootNode)
            return ++rootIndex < rootMoves.Count() ? rootMoves[rootIndex].move : 0;
        else
            return picker.Next(ttMove, killer1, killer2, counter, depth, skipQuiets);
    };
    Move m;
    while ((m = nextMove()) != 0) {
        if (!rootNode && (m == excluded || !pos.IsLegal(m, ci.pinned))) continue;
        moveCount++;
        if (rootNode && listener &&
            (options.minTimeToShowMoveStats < 0 ||
             ElapsedMs() >= uint64_t(options.minTimeToShowMoveStats))) {
            listener->OnCurrentMove(iterationDepth, m, moveCount);
            iterationShown = false;
        }
        const bool givesCheck = pos.GivesCheck(m, ci);
        const bool quiet = IsQuiet(m);
        const int piece = pos.board[FromSquare(m)];
        const Square to = ToSquare(m);
        int ext = 0;
        int newDepth = depth - 1;

        // Step: shallow pruning by move count, history, futility and exchange value
        if (!rootNode && bestScore > -MateThreshold && pos.nonPawnMaterial[us] > 0) {
            lmpFlag = depth < 18 && moveCount >= MoveCountLimit[improving][depth];
            if (quiet && !givesCheck) {
                if (lmpFlag) {
                    skipQuiets = true;
                    continue;
                }
                int lmrDepth = std::max(newDepth - Reductions[improving][depth][moveCount], 0);
                if (lmrDepth < Param::HistPruneDepth &&
                    history.QuietScore(stack, ply, piece, to) < -Param::HistPrunePerDepth * depth)
                    continue;
                if (lmrDepth < 9 && !inCheck && staticEval + FutilityMargin[lmrDepth] <= alpha)
                    continue;
            } else if (SeeSign(pos, m) < -Param::SeeNoisyPerDepth * depth) {
                continue;
            }
        }

        // Step: extensions (singular hash move, safe checks)
        if (singularCandidate && m == ttMove) {
            int sBeta = tt.score - Param::SingularPerDepth * depth / 8 + Param::SingularBase;
            int v = AlphaBeta<NonPV>(sBeta - 1, sBeta, depth / 2, ply, childPV,
                                     {.noNull = true, .excluded = m, .cutNode = cutNode});
            if (Stopped()) return 0;
            if (v < sBeta) {
                ext = 1;
                singularQuiet = !ttNoisy;
            } else if (sBeta > beta) {
                return sBeta;
            }
        } else {
            ext = CheckExtension(m, ci, givesCheck);
        }
        newDepth = depth + ext - 1;

        // Step: make the move and search it, reduced where it is late and unpromising
        if (rootNode) searchPly = 0;
        const int64_t nodesBefore = rootNode ? Nodes() : 0;
        MakeMove(m, undo, givesCheck);
        ss.currentMove = m;
        // The root's row is the moving piece's, a promotion's too.
        ss.contRow = &history.contHistory[(rootNode ? piece : pos.board[to]) + 6][to];
        ss.moveNumber = moveCount;
        int score = NoScore;
        if (pvNode && moveCount == 1) {
            score = -AlphaBeta<PV>(-beta, -alpha, newDepth, ply + 1, childPV);
        } else {
            bool doFull = true;
            // At the root the first three moves, and every noisy one, go unreduced.
            const bool late =
                rootNode ? moveCount > 3 && quiet : moveCount > 1 && (quiet || lmpFlag);
            if (depth >= 3 && late) {
                int r;
                if (!quiet) {
                    r = givesCheck ? 0 : 1;
                } else {
                    r = QuietReduction(improving, depth, moveCount, ttPvExact, ttNoisy, cutNode,
                                       piece, m);
                    if (!rootNode) {
                        if (singularQuiet) r -= 1;
                        if (stack[ply - 1].moveNumber > 15) r -= 1;
                        int s = history.QuietScore(stack, ply, piece, to) - Param::LmrHistoryOffset;
                        r -= std::clamp(s / Param::LmrHistoryDiv, -2, 2);
                    }
                }
                if (r > 0) {
                    const int reducedDepth = std::max(newDepth - r, 1);
                    score = -AlphaBeta<NonPV>(-alpha - 1, -alpha, reducedDepth, ply + 1, childPV,
                                              {.cutNode = true});
                    doFull = score > alpha;
                    // A reduced search that beat alpha by a wide margin earns a ply more on
                    // the re-search; one that barely beat the best so far, a ply less.
                    if (!rootNode && doFull && reducedDepth < newDepth)
                        newDepth += (score > bestScore + Param::DeeperMargin + 2 * newDepth) -
                                    (score < bestScore + Param::ShallowerMargin);
                }
            }
            if (doFull) {
                score = -AlphaBeta<NonPV>(-alpha - 1, -alpha, newDepth, ply + 1, childPV,
                                          {.cutNode = !cutNode});
                // The root searches a move that beat alpha in full, even beyond beta.
                if (pvNode && score > alpha && (rootNode || score < beta))
                    score = -AlphaBeta<PV>(-beta, -alpha, newDepth, ply + 1, childPV);
            }
        }
        UnmakeMove(m, undo);
        if (rootNode) rootMoves[rootIndex].nodes += Nodes() - nodesBefore;
        if (Stopped()) break;

        // Step: new best move (the root's line is its first move's until one beats alpha)
        if (rootNode && (moveCount == 1 || score > alpha)) {
            pvOut.length = 1;
            pvOut.moves[1] = m;
        }
        if (score > bestScore) {
            bestScore = score;
            if (score > alpha) {
                best = m;
                if (pvNode) AppendPV(m, pvOut, childPV);
                // Only the best line's search finds new best moves; later lines just report.
                if (rootNode && flags.line == 0)
                    NewBestLine(rootMoves[rootIndex], score, score >= beta ? InfoLower : InfoExact,
                                pvOut);
                if (!pvNode || score >= beta) break;
                alpha = score;
            }
        }
        if (quiet && m != best) quiets[++quietCount] = m;
        if (!quiet && m != best) noisy[++noisyCount] = m;
    }

    // Step: result, statistics and the hash store
    if (Stopped()) return 0;
    if (moveCount == 0) {
        bestScore = excluded != 0 ? alpha : inCheck ? ply - MateScore : 0;
    } else if (best != 0) {
        if (IsQuiet(best))
            history.UpdateQuietStats(pos, stack, best, prev, depth, ply, quietCount, quiets,
                                     bestScore - beta);
        if (bestScore >= beta) history.UpdateCaptureStats(pos, best, depth, noisyCount, noisy);
        if (stack[ply - 1].moveNumber == 1 && prev != 0 && IsQuiet(prev))
            UpdateContinuation(stack, ply - 1, pos.board[ToSquare(prev)], ToSquare(prev),
                               -HistoryBonus[depth + 1]);
    } else if ((depth >= 3 || pvNode) && prev != 0 && IsQuiet(prev)) {
        UpdateContinuation(stack, ply - 1, pos.board[ToSquare(prev)], ToSquare(prev),
                           HistoryBonus[depth]);
    }
    // The tables' verdict bounds what the search found below it.
    bestScore = std::clamp(bestScore, tbFloor, tbCeiling);
    if (!rootNode && excluded == 0) {
        int bound = bestScore >= beta ? BoundLower : pvNode && best != 0 ? BoundExact : BoundUpper;
        table.Store(ttKey, ScoreToTT(bestScore, ply), depth, bound, best, rawEval);
        // A quiet or no best move teaches the correction tables how far the evaluation missed,
        // where the bound says which way.
        if (!inCheck && (best == 0 || IsQuiet(best)) && std::abs(bestScore) < TbWinThreshold &&
            !(bound == BoundLower && bestScore <= staticEval) &&
            !(bound == BoundUpper && bestScore >= staticEval))
            correction.Update(pos, depth, bestScore - staticEval);
    }
    return bestScore;
}

template <NodeType Type>
int Worker::Quiescence(int alpha, int beta, int qdepth, int ply, PVLine& pvOut) {
    constexpr bool pvNode = Type == PV;
    assert(ply >= 1 && ply <= PlyLimit);
    SearchStackEntry& ss = stack[ply];
    const int us = pos.sideToMove;

    // Step: node bookkeeping (the next alpha-beta node polls)
    CountNode();
    pollCountdown--;
    ss.positionKey = pos.key;
    ss.currentMove = 0;
    PVLine childPV;
    childPV.length = 0;
    int oldAlpha = alpha;
    if (pvNode) pvOut.length = 0;

    // Step: ply limit and draws
    const bool inCheck = pos.checkers != 0;
    if (ply >= PlyLimit) return inCheck ? 0 : Evaluate();
    if (IsDrawn(ply, inCheck)) return 0;

    // Step: transposition table
    const int ttDepthQ = inCheck || qdepth >= 0 ? 0 : -1;
    const TTProbe tt = ReadTT(table, pos.key, ply, pos.rule50);
    Move ttMove = tt.move;
    if (!pvNode && TTCutsOff(tt, ttDepthQ, alpha, beta)) return tt.score;

    // Step: stand pat
    int rawEval = NoScore, staticEval = NoScore, bestScore = NoScore, futilityBase = NoScore;
    if (!inCheck) {
        rawEval = NodeStaticEval(ply, tt.eval);
        staticEval = CorrectedEval(rawEval);
        // A stored mate or table win is no standing pat on a PV node: the line to it is searched,
        // so that the line shown reaches the mate.
        bestScore = pvNode && std::abs(tt.score) >= TbWinThreshold && tt.score != NoScore
                        ? staticEval
                        : EvalWithTTBound(staticEval, tt);
        if (bestScore > alpha) {
            if (bestScore >= beta) return bestScore;
            alpha = bestScore;
        }
        futilityBase = bestScore + Param::QsFutilityMargin;
    } else {
        ss.staticEval = NoScore;
        ss.evalKey = pos.key;
    }

    // Step: captures, early quiet checks or evasions
    const CheckInfo ci = pos.CheckFacts();
    UndoInfo undo;
    MovePicker picker(pos, history, stack, ply);
    Move best = 0;
    const Move prev = stack[ply - 1].currentMove;
    Move m;
    while ((m = picker.NextQuiescence(ci, ttMove, qdepth, prev)) != 0) {
        const bool givesCheck = pos.GivesCheck(m, ci);

        // Step: delta pruning
        if (!inCheck && !givesCheck && futilityBase > -MateThreshold && !IsAdvancedPawnMove(m) &&
            pos.nonPawnMaterial[us] > 0) {
            int fv = futilityBase + DeltaValue[pos.board[ToSquare(m)] + 6];
            if (pos.board[ToSquare(m)] == 0 && IsCapture(m)) fv += 2 * DeltaValue[Pawn + 6];
            if (fv <= alpha) {
                bestScore = std::max(bestScore, fv);
                continue;
            }
            if (futilityBase <= alpha && See(pos, m) <= 0) {
                bestScore = std::max(bestScore, futilityBase);
                continue;
            }
        }
        if (!inCheck && SeeSign(pos, m) < 0) continue;
        if (!pos.IsLegal(m, ci.pinned)) continue;

        MakeMove(m, undo, givesCheck);
        ss.currentMove = m;
        int score = -Quiescence<Type>(-beta, -alpha, qdepth - 1, ply + 1, childPV);
        UnmakeMove(m, undo);

        if (score > bestScore) {
            bestScore = score;
            if (score > alpha) {
                if (pvNode) AppendPV(m, pvOut, childPV);
                if (pvNode && score < beta) {
                    best = m;
                    alpha = score;
                } else {
                    table.Store(pos.key, ScoreToTT(score, ply), ttDepthQ, BoundLower, m, rawEval);
                    return score;
                }
            }
        }
    }

    // Step: checkmate, or store the result
    if (inCheck && bestScore == NoScore) return ply - MateScore;
    int bound = pvNode && bestScore > oldAlpha ? BoundExact : BoundUpper;
    table.Store(pos.key, ScoreToTT(bestScore, ply), ttDepthQ, bound, best, rawEval);
    return bestScore;
}

template int Worker::AlphaBeta<Root>(int, int, int, int, PVLine&, NodeFlags);
template int Worker::AlphaBeta<PV>(int, int, int, int, PVLine&, NodeFlags);
template int Worker::AlphaBeta<NonPV>(int, int, int, int, PVLine&, NodeFlags);
template int Worker::Quiescence<PV>(int, int, int, int, PVLine&);
template int Worker::Quiescence<NonPV>(int, int, int, int, PVLine&);

// ---------------------------------------------------------------- root, iterative deepening and
// reports

int64_t Worker::TeamTotal(std::atomic<int64_t> Worker::*counter) const {
    if (!team) return (this->*counter).load(std::memory_order_relaxed);
    int64_t total = 0;
    for (const auto& w : *team) total += ((*w).*counter).load(std::memory_order_relaxed);
    return total;
}

int64_t Worker::TeamNodes() const { return TeamTotal(&Worker::nodes); }

int64_t Worker::TeamTbHits() const { return TeamTotal(&Worker::tbHits); }

void Worker::Poll() {
    if (helper) {
        // The main worker keeps the clock; the node limit counts the whole team, so each checks it.
        if (NodeLimitReached(limits, TeamNodes())) Stop();
        return;
    }
    if (timeManager.ShouldStop(signals.pondering.load(std::memory_order_relaxed))) Stop();
    if (NodeLimitReached(limits, TeamNodes())) Stop();
}

bool Worker::MateLimitReached(int score) const {
    return limits.mate > 0 && score > MateThreshold && (MateScore - score) / 2 <= limits.mate;
}

// One line's search at the iteration depth (line 0 the best; oneLine: it is the only one), its
// window widened until score falls inside, with its line in pv; false when the search was
// stopped.
bool Worker::AspirationSearch(int line, bool oneLine, int& score, PVLine& pv) {
    // The window: open at the first iterations, else around the line's score of the last one.
    int alpha = -InfiniteScore, beta = InfiniteScore, delta = 10;
    if (iterationDepth >= 4 && score != NoScore) {
        delta = Param::AspirationDelta;
        alpha = std::max(score - delta, -InfiniteScore);
        beta = std::min(score + delta, InfiniteScore);
    }
    int failHighs = 0;
    bool pendingUpper = false;
    for (;;) {
        const int depth = std::max(iterationDepth - failHighs, 1);
        if (pendingUpper) {
            if (ShowsNow(score)) ShowLine({iterationDepth, score, InfoUpper, pv}, 0);
            pendingUpper = false;
        }
        score = AlphaBeta<Root>(alpha, beta, depth, 1, pv, {.line = line});
        if (Stopped()) return false;
        // A move that beat alpha leads the line, and the root moves after the lines before it.
        if (score > alpha) rootMoves.Order(pv.moves[1], line, rootMoves.Count() - 1);
        // Bounds are shown only when one line is searched; an upper bound just before its
        // re-search.
        if (score <= alpha) {
            failHighs = 0;
            pendingUpper = oneLine;
            beta = (alpha + beta) / 2;
            alpha = std::max(score - delta, -InfiniteScore);
        } else if (score >= beta) {
            failHighs++;
            if (oneLine && ShowsNow(score)) ShowLine({iterationDepth, score, InfoLower, pv}, 0);
            beta = std::min(score + delta, InfiniteScore);
        } else {
            return true;
        }
        delta += delta / 4 + 5;
    }
}

// Whether a short mate ends the search: a mate in two or one, or being mated in one (as the info
// line counts moves). Analysis goes on.
// The best line's newest best move of the iteration under way, with its line: the only root move
// that holds a line of this iteration.
void Worker::NewBestLine(RootMove& best, int score, int bound, const PVLine& pv) {
    for (RootMove& r : rootMoves) r.score = NoScore;
    best.depth = iterationDepth;
    best.score = score;
    best.bound = bound;
    best.pv = pv;
}

// A whole iteration: its lines (scores and lines by rank, the root moves ranked alike) become the
// root moves' last whole lines, and no root move holds a line of an unfinished iteration.
void Worker::CompleteIteration(int lines, const std::vector<int>& scores,
                               const std::vector<PVLine>& pvs) {
    for (int i = 0; i < rootMoves.Count(); i++) {
        RootMove& r = rootMoves[i];
        r.score = NoScore;
        r.previousRank = i < lines ? i : -1;
        r.previousScore = i < lines ? scores[size_t(i)] : NoScore;
        if (i < lines) r.previousPv = pvs[size_t(i)];
    }
    completedDepth = iterationDepth;
}

bool Worker::ShortMateFound(int score) const {
    const bool mateInTwoOrOne = score >= MateScore - 5 && score <= MateScore - 2;
    const bool matedInOne = score <= 3 - MateScore;
    return !limits.infinite && (mateInTwoOrOne || matedInOne);
}

// Iterative deepening over the root moves with one aspiration search per line and depth.
void Worker::IterativeDeepening() {
    iterationDepth = completedDepth = 0;
    // A limited strength with noise ranks at least LevelLines moves to choose from, but shows
    // only those asked for; without noise it plays the best line, and searches as the full
    // strength does.
    const int shownLines = std::min(options.multiPV, rootMoves.Count());
    const int lines = options.levelElo > 0 && LevelNoise(options.levelElo) > 0
                          ? std::min(std::max(options.multiPV, LevelLines), rootMoves.Count())
                          : shownLines;
    const bool oneLine = lines == 1;
    std::vector<int> scores(size_t(lines), NoScore);  // each line's score at the last iteration
    std::vector<PVLine> pvs(static_cast<size_t>(lines));
    while (iterationDepth < limits.depthLimit) {
        iterationDepth++;
        firstIteration = iterationDepth == 1;
        rootMoves.ClearNodes();
        // Each line searches the root moves after the lines before it, in its own window. With
        // several lines a stop is seen before each line too.
        for (int line = 0; line < lines; line++) {
            if (!oneLine && Stopped()) return;
            // Only whole iterations are reported.
            if (!AspirationSearch(line, oneLine, scores[size_t(line)], pvs[size_t(line)])) return;
        }

        // The lines ranked by score; the root moves follow, so the next iteration starts with the
        // best.
        for (int i = 1; i < lines; i++)
            for (int j = i; j > 0 && scores[size_t(j)] > scores[size_t(j - 1)]; j--) {
                std::swap(scores[size_t(j)], scores[size_t(j - 1)]);
                std::swap(pvs[size_t(j)], pvs[size_t(j - 1)]);
                std::swap(rootMoves[j], rootMoves[j - 1]);
            }
        CompleteIteration(lines, scores, pvs);
        // All lines shown or none, one line without a rank; a limited strength shows only the
        // lines asked for.
        bool show = false;
        for (int line = 0; line < shownLines; line++) show = show || ShowsNow(scores[size_t(line)]);
        for (int line = 0; show && line < shownLines; line++)
            ShowLine({iterationDepth, scores[size_t(line)], InfoExact, pvs[size_t(line)]},
                     shownLines == 1 ? 0 : line + 1);
        if (show) iterationShown = true;

        // Helpers search until the main worker stops them.
        if (!helper) {
            IterationResult result{iterationDepth, rootMoves[0].move, scores[0], rootMoves[0].nodes,
                                   0};
            for (const RootMove& r : rootMoves) result.nodes += r.nodes;
            if (timeManager.OnIterationDone(result)) return;
        }
        if (MateLimitReached(scores[0])) return;
        if (oneLine && ShortMateFound(scores[0])) return;
    }
}

ScoreContext ScoreContextOf(const Position& root, ScoreScale scale) {
    ScoreContext context;
    context.material = MaterialCount(root);
    context.nonPawnMaterial = root.nonPawnMaterial[White] + root.nonPawnMaterial[Black];
    context.scale = scale;
    return context;
}

std::vector<Move> LegalPrefix(const Position& root, const PVLine& pv) {
    Position p = root;
    std::vector<Move> moves;
    for (int i = 1; i <= pv.length; i++) {
        MoveList list;
        int n = GenerateLegal(p, 0, list);
        Move found = 0;
        for (int k = 0; k < n && !found; k++)
            if (MoveBits(list[k].move) == MoveBits(pv.moves[i])) found = list[k].move;
        if (!found) break;
        moves.push_back(found);
        UndoInfo undo;
        p.MakeMove(found, undo);
    }
    return moves;
}

// Whether an info line of this score is shown now: a listener that wants every depth sees it at
// once, others after the minimum time; mates are shown at once.
bool Worker::ShowsNow(int score) const {
    return listener &&
           (options.minTimeToShowStats < 0 || ElapsedMs() >= uint64_t(options.minTimeToShowStats) ||
            score > MateThreshold || score < -MateThreshold);
}

// One info line to the listener; rank among several lines, 0 when one line is searched.
void Worker::ShowLine(const ReportLine& line, int rank) {
    if (!listener) return;
    iterationShown = false;
    shownNodes = Nodes();
    SearchInfo info;
    info.depth = line.depth;
    info.selDepth = selDepth;
    info.multiPV = rank;
    info.score = line.score;
    info.bound = line.bound;
    info.timeMs = ElapsedMs();
    info.nodes = TeamNodes();
    info.hashfull = table.FillPermill();
    info.tbHits = TeamTbHits();
    info.pv = LegalPrefix(pos, line.pv);
    listener->OnInfo(info);
    // The solved check follows the best line only, and not its lower bounds.
    if (rank <= 1 && line.bound != InfoLower && listener->SolutionShown()) Stop();
}

// Puts the result first among the root moves, each line on its move: the last whole iteration's
// lines, as many as are shown; the unfinished iteration's new best move leads them, in place of
// its own older line or else of the last one. Returns how many lines.
int Worker::SettleResult() {
    const int shown = std::min(options.multiPV, rootMoves.Count());
    std::vector<RootMove*> lines(size_t(shown), nullptr);
    RootMove* newBest = nullptr;
    for (RootMove& r : rootMoves) {
        if (r.previousRank >= 0 && r.previousRank < shown) lines[size_t(r.previousRank)] = &r;
        if (r.score != NoScore) newBest = &r;
    }
    std::erase(lines, nullptr);
    for (RootMove* r : lines) {
        if (r == newBest) continue;
        r->depth = completedDepth;
        r->score = r->previousScore;
        r->bound = InfoExact;
        r->pv = r->previousPv;
    }
    if (newBest && !lines.empty() && lines[0] == newBest) {
        // The same move as the whole iteration's best: its whole line stands.
        newBest->depth = completedDepth;
        newBest->score = newBest->previousScore;
        newBest->bound = InfoExact;
        newBest->pv = newBest->previousPv;
    } else if (newBest) {
        auto same = std::find(lines.begin(), lines.end(), newBest);
        if (same != lines.end())
            lines.erase(same);
        else if (!lines.empty())
            lines.pop_back();
        lines.insert(lines.begin(), newBest);
    }
    // The lines' moves lead, in their order; the other root moves follow.
    std::vector<Move> order;
    for (const RootMove* r : lines) order.push_back(r->move);
    for (auto m = order.rbegin(); m != order.rend(); ++m)
        rootMoves.Order(*m, 0, rootMoves.Count() - 1);
    for (int i = int(order.size()); i < rootMoves.Count(); i++) rootMoves[i].score = NoScore;
    return int(order.size());
}

void Worker::Reset(const Position& root, const std::vector<uint64_t>& keys,
                   const SearchLimits& searchLimits, const SearchOptions& searchOptions,
                   bool asHelper) {
    pos = root;
    caches.network.Reset();
    limits = searchLimits;
    options = searchOptions;
    nodes = 0;
    helper = asHelper;
    selDepth = 0;
    iterationDepth = completedDepth = 0;
    resultLines = 0;
    iterationShown = false;
    tbHits = 0;
    gameKeys = keys;
    stack[1].positionKey = pos.key;
    stack[-1].staticEval = stack[0].staticEval = NoScore;
}

void Worker::Prepare(const Position& root, const std::vector<uint64_t>& gameHistory,
                     const SearchLimits& searchLimits, const SearchOptions& searchOptions) {
    Reset(root, gameHistory, searchLimits, searchOptions, false);
    timeManager.Start(limits);
    pollInterval = limits.nodeLimit ? int32_t(*limits.nodeLimit & 32767) : 0;
    // Poll at least every 1024 nodes: at the start of a search and on a loaded machine 32767
    // nodes can take tens of milliseconds, too long for short time budgets.
    if (pollInterval == 0 || pollInterval > 1024) pollInterval = 1024;
    pollCountdown = pollInterval;
    context = ScoreContextOf(
        pos, caches.network.Active() ? ScoreScale::Network : ScoreScale::HandWritten);
    rootMoves.Generate(pos);
    if (rootMoves.Count() == 1) timeManager.SetBudgets(0);  // the only legal move: played at once
    // The moves of searchmoves are searched to the limits given, even one alone: it is asked for
    // to be analysed.
    const std::vector<Move>& only = limits.searchMoves;
    rootMoves.Keep([&](Move m) { return std::find(only.begin(), only.end(), m) != only.end(); });
}

void Worker::PrepareHelper(const Worker& main) {
    Reset(main.pos, main.gameKeys, main.limits, main.options, true);
    timeManager.FollowBudgets(main.timeManager);
    pollInterval = pollCountdown = 1024;
    rootMoves = main.rootMoves;
    context = main.context;
}

void Worker::SearchAsHelper() {
    listener = nullptr;
    IterativeDeepening();
    firstIteration = false;
}

// Keeps the root moves accept takes, in their order (all stay when it takes none); a single root
// move left is played at once. Returns how many it took.
template <class Accept>
int Worker::FilterRootMoves(Accept accept) {
    const int kept = rootMoves.Keep(accept);
    if (rootMoves.Count() == 1) timeManager.SetBudgets(0);
    return kept;
}

bool Worker::FollowTables(const RootTableVerdict& verdict, SearchListener& searchListener) {
    if (!verdict.note.empty()) searchListener.OnMessage(verdict.note);
    const auto kept = [&](Move m) {
        return std::find(verdict.moves.begin(), verdict.moves.end(), m) != verdict.moves.end();
    };
    context.tables = verdict.kind;
    switch (verdict.kind) {
        case RootTableVerdict::Kind::None:
            break;
        case RootTableVerdict::Kind::Ranked:
            FilterRootMoves(kept);
            for (RootMove& r : rootMoves) r.tbRank = verdict.rank;
            Count(tbHits);
            context.tableScore = verdict.score;
            break;
        case RootTableVerdict::Kind::Drawn:
            timeManager.SetBudgets(verdict.budgetMs);
            FilterRootMoves(kept);
            break;
        case RootTableVerdict::Kind::Answered: {
            // The move is the result, its line the move alone.
            rootMoves.Keep(kept);
            RootMove& answer = rootMoves[0];
            answer.depth = 1;
            answer.pv.length = 1;
            answer.pv.moves[1] = answer.move;
            context.mateMoves = verdict.mateMoves;
            searchListener.OnScoring(context);
            SearchInfo info;
            info.depth = info.selDepth = 1;
            info.timeMs = ElapsedMs();
            info.nodes = 1;
            info.pv = {answer.move};
            searchListener.OnInfo(info);
            return true;
        }
    }
    return false;
}

void Worker::Search(SearchListener& searchListener) { Run(&searchListener); }

void Worker::Search() { Run(nullptr); }

void Worker::Run(SearchListener* reportTo) {
    listener = reportTo;
    if (listener) listener->OnScoring(context);
    IterativeDeepening();
    firstIteration = false;
    int ranked = 0;
    for (const RootMove& r : rootMoves) ranked += r.previousRank >= 0;
    if (options.levelElo > 0 && ranked > 1) PlayLevelLine();
    resultLines = SettleResult();
}

// A limited strength plays the line its level chooses among those of the last whole iteration.
void Worker::PlayLevelLine() {
    Random random(options.levelSeed);
    // The lines by rank.
    std::vector<RootMove*> lines;
    for (RootMove& r : rootMoves)
        if (r.previousRank >= 0) lines.push_back(&r);
    std::sort(lines.begin(), lines.end(), [](const RootMove* a, const RootMove* b) {
        return a->previousRank < b->previousRank;
    });
    // The levels' noise is in the hand-written evaluation's units: the net's scores, flatter for
    // the same chances, are weighed on that scale.
    std::vector<int> weighed;
    for (const RootMove* r : lines) weighed.push_back(r->previousScore);
    if (caches.network.Active()) {
        const double factor = HandWrittenPerNetCp(MaterialCount(pos));
        for (int& score : weighed)
            if (std::abs(score) < TbWinThreshold)
                score = int(std::clamp(std::lround(score * factor), long(1 - TbWinThreshold),
                                       long(TbWinThreshold - 1)));
    }
    const int line = ChooseLevelLine(weighed, options.levelElo, random);
    // The chosen line leads the lines reported; a best move of an unfinished iteration is not
    // played.
    for (RootMove* r : lines) {
        if (r->previousRank < line) r->previousRank++;
        r->score = NoScore;
    }
    lines[size_t(line)]->previousRank = 0;
    for (RootMove& r : rootMoves) r.score = NoScore;
    if (line != 0) iterationShown = false;
}

void Worker::ReportFinal() {
    if (!listener) return;
    if (!iterationShown || Nodes() != shownNodes)
        for (int i = 0; i < resultLines; i++) {
            const RootMove& r = rootMoves[i];
            ShowLine({r.depth, r.score, r.bound, r.pv}, resultLines > 1 ? i + 1 : 0);
        }
    listener = nullptr;
}
