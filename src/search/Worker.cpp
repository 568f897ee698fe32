// Alpha-beta and quiescence search with their pruning, reduction and extension rules,
// the search tables built at start-up, iterative deepening and the search reports.

#include "search/Worker.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "search/Tablebases.h"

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

// Centipawns shown for a position the tablebases call won.
constexpr int TbWinCp = 20000;

// Integer division x / 1024 rounded to the nearest integer, halves to the even neighbour.
int RoundDiv1024(int x) {
    int q = x / 1024, r = x % 1024;
    if (r > 512 || (r == 512 && (q & 1))) q++;
    return q;
}

int Abs(int x) { return x < 0 ? -x : x; }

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

TTProbe ReadTT(TranspositionTable& table, uint64_t key, int ply) {
    TTProbe t;
    HashEntry e;
    if (table.Probe(key, e)) t = {true, e.move, ScoreFromTT(e.score, ply), e.boundAge & 3, e.depth, e.eval};
    return t;
}

// Whether the stored result, searched to at least depth, already decides the node: a lower
// bound at or above beta, or an upper bound at or below alpha.
bool TTCutsOff(const TTProbe& tt, int depth, int alpha, int beta) {
    return tt.depth >= depth && tt.score != NoScore &&
           (((tt.bound & BoundLower) && tt.score >= beta) || ((tt.bound & BoundUpper) && tt.score <= alpha));
}

// The static evaluation, or the stored score where its bound shows the evaluation is off on that side.
int EvalWithTTBound(int staticEval, const TTProbe& tt) {
    if (tt.score != NoScore && (((tt.bound & BoundUpper) && tt.score < staticEval) ||
                                ((tt.bound & BoundLower) && tt.score > staticEval)))
        return tt.score;
    return staticEval;
}

}  // namespace

Worker::Worker(TranspositionTable& sharedTable, SearchSignals& searchSignals)
    : table(sharedTable), signals(searchSignals), picker(pos, history, stack) {
    Clear();
}

void Worker::Clear() {
    history.Clear();
    stack.Clear(history.EmptyRow());
}

void Worker::MakeMove(Move move, UndoInfo& undo, bool givesCheck) {
    pos.MakeMove(move, undo, givesCheck);
    if (++searchPly > selDepth) selDepth = searchPly;
}

void Worker::UnmakeMove(Move move, const UndoInfo& undo) {
    pos.UnmakeMove(move, undo);
    searchPly--;
}

// Draw by the fifty-move rule (unless the side to move is mated) or by repetition on the search path.
bool Worker::IsDrawn(int ply, bool inCheck) {
    const Position& p = pos;
    if (p.rule50 >= 100 && (!inCheck || HasLegalMove(p))) return true;
    // The search path back to the last capture, pawn move or null move, continued into the game.
    int reach = ply - Min(p.rule50, p.pliesFromNull);
    for (int i = ply - 2; i >= reach; i -= 2) {
        if (i >= 1) {
            if (stack[i].positionKey == p.key) return true;
            continue;
        }
        const int before = int(gameKeys.size()) - 1 + i;  // ply 0: the position before the root's last move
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
    const int type = Abs(piece);
    return type != Pawn && type != King && See(pos, MakeMoveCode(ToSquare(m), FromSquare(m))) < 0;
}

// Static evaluation of a node not in check: from the hash entry, from the parent's after its
// null move, from the stack cache, or computed.
int Worker::NodeStaticEval(int ply, int ttEval) {
    SearchStackEntry& ss = stack[ply];
    int staticEval;
    if (ttEval != NoScore) staticEval = ttEval;
    else if (ply > 1 && stack[ply - 1].currentMove == 0) staticEval = -stack[ply - 1].staticEval + 24;
    else if (ss.evalKey == pos.key) staticEval = ss.staticEval;
    else staticEval = Evaluate();
    ss.staticEval = staticEval;
    ss.evalKey = pos.key;
    return staticEval;
}

void InitSearchTables() {
    for (int d = 0; d <= 16; d++) {
        ReverseFutilityMargin[0][d] = 95 * d;
        ReverseFutilityMargin[1][d] = 100 * d;
        FutilityMargin[d] = 75 * d + 140;
    }
    for (int d = 0; d <= 17; d++) {
        MoveCountLimit[0][d] = (d * d + 5) / 2;
        MoveCountLimit[1][d] = d * d + 5;
    }
    ReductionLog[0] = 0;
    for (int n = 1; n <= 64; n++) ReductionLog[n] = int(28.0 * std::log(n + 0.4 * std::log(double(n))));
    for (int improving = 0; improving <= 1; improving++)
        for (int d = 0; d < 128; d++)
            for (int m = 0; m < 256; m++) {
                if (d == 0 || m == 0) {
                    Reductions[improving][d][m] = 0;
                    continue;
                }
                int c = ReductionLog[Min(d, 63)] * ReductionLog[Min(m, 63)];
                int b = improving == 0 && c > 950 ? 1 : 0;
                Reductions[improving][d][m] = RoundDiv1024(c + 1000 + 1024 * b);
            }
}

void AppendPV(Move move, PVLine& dst, const PVLine& src) {
    int length = src.length >= 0 && src.length <= 126 ? src.length : 0;
    dst.moves[1] = move;
    for (int i = 1; i <= length; i++) dst.moves[i + 1] = src.moves[i];
    dst.length = length + 1;
}

int Worker::AlphaBeta(bool pvNode, int alpha, int beta, int depth, int ply, PVLine& pvOut, bool noNull, Move excluded,
              bool cutNode) {
    // Step: quiescence at the horizon
    if (depth < 1) return Quiescence(pvNode, alpha, beta, 0, ply, pvOut);
    assert(ply >= 1 && ply <= PlyLimit && depth < 128);

        SearchStackEntry& ss = stack[ply];
    const int us = pos.sideToMove;

    // Step: node bookkeeping and the input poll
    pvOut.length = 0;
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
    const bool inCheck = pos.checkers != 0;
    if (Stopped()) return 0;
    if (ply >= PlyLimit) return inCheck ? 0 : Evaluate();
    if (IsDrawn(ply, inCheck)) return 0;

    // Step: mate-distance pruning; no line from here ends earlier than being mated now or
    // later than mating on the next move.
    alpha = Max(ply - MateScore, alpha);
    beta = Min(MateScore - ply - 1, beta);
    if (alpha >= beta) return alpha;

    // Step: transposition table
    const uint64_t ttKey = ExcludedKey(pos.key, excluded);
    TTProbe tt = ReadTT(table, ttKey, ply);
    Move ttMove = tt.move;  // cleared when the pickers find it unusable here
    const Move prev = stack[ply - 1].currentMove;

    // Step: hash cut-off, with the statistics the hash move would have earned
    if (!pvNode && TTCutsOff(tt, depth, alpha, beta)) {
        if (ttMove != 0 && tt.score >= beta) {
            if (IsQuiet(ttMove)) history.UpdateQuietStats(pos, stack, ttMove, prev, depth, ply, 0, nullptr, 0);
            if (stack[ply - 1].moveNumber < 3 && prev != 0 && IsQuiet(prev))
                UpdateContinuation(stack, ply - 1, pos.board[ToSquare(prev)], ToSquare(prev), -HistoryBonus[depth + 1]);
        }
        if (ttMove != 0 && IsQuiet(ttMove) && tt.score < beta) {
            int piece = pos.board[FromSquare(ttMove)];
            history.UpdateButterfly(piece, ToSquare(ttMove), -HistoryBonus[depth]);
            UpdateContinuationAt(stack, ply, piece, ToSquare(ttMove), -HistoryBonus[depth]);
        }
        return tt.score;
    }

    // Step: local tablebases, where a capture or pawn move has just reset the fifty-move counter.
    // A win or loss is a bound (a mate may come sooner); a bound that decides the node ends it,
    // else a PV node keeps it as a floor or a ceiling for its search.
    int tbFloor = -InfiniteScore, tbCeiling = InfiniteScore;
    if (pos.rule50 == 0 && options.tbPieces > 0 && excluded == 0 && depth >= options.tbProbeDepth &&
        pos.castling == 0 && PopCount(pos.occupied) <= options.tbPieces) {
        int wdl;
        if (ProbeWdl(pos, wdl)) {
            Count(tbHits);
            const int decisive = options.tb50MoveRule ? TbWin : TbCursedWin;
            const int value = wdl >= decisive ? TbWinScore - ply : wdl <= -decisive ? ply - TbWinScore : wdl;
            const int bound = wdl >= decisive ? BoundLower : wdl <= -decisive ? BoundUpper : BoundExact;
            if (bound == BoundExact || (bound == BoundLower ? value >= beta : value <= alpha)) {
                table.Store(ttKey, ScoreToTT(value, ply), Min(depth + 6, MaxSearchDepth), bound, 0, NoScore);
                return value;
            }
            if (pvNode && bound == BoundLower) {
                tbFloor = value;
                alpha = Max(alpha, value);
            } else if (pvNode) {
                tbCeiling = value;
            }
        }
    }

    // Step: static evaluation
    UndoInfo undo;
    MoveList list;
    PVLine childPV;
    childPV.length = 0;
    int staticEval = NoScore, eval = NoScore;
    bool improving = false;
    if (inCheck) {
        ss.staticEval = NoScore;
        ss.evalKey = pos.key;
    } else {
        staticEval = NodeStaticEval(ply, tt.eval);
        eval = EvalWithTTBound(staticEval, tt);
        improving = ss.staticEval >= stack[ply - 2].staticEval || ss.staticEval == NoScore ||
                    stack[ply - 2].staticEval == NoScore;
    }

    const bool mayPrune = !inCheck && !noNull && pos.nonPawnMaterial[us] > 0;
    if (mayPrune) {
        // Step: razoring
        if (depth < 3 && eval <= alpha - 260) return Quiescence(beta - alpha > 1, alpha, beta, 0, ply, pvOut);

        // Step: reverse futility pruning
        if (!pvNode && depth < 9 && eval - ReverseFutilityMargin[improving][depth] >= beta) return eval;

        // Step: null move, verified at high depth
        if (!pvNode && excluded == 0 && eval >= beta && eval >= staticEval && staticEval >= beta - 28 * depth + 90 &&
            (ply >= nmpMinPly || nmpColor != us)) {
            int r = (77 * depth + 737) / 246 + Min((eval - beta) / 192, 3) + Min(2, (eval - beta) / 86);
            int nullDepth = depth - r;
            pos.MakeNullMove(undo);  // the node's move fields are still clear: the child sees a null move
            int v = nullDepth > 0 ? -AlphaBeta(false, -beta, -alpha, nullDepth, ply + 1, childPV, true, 0, !cutNode)
                                  : -Quiescence(false, -beta, -alpha, 0, ply + 1, childPV);
            pos.UnmakeNullMove(undo);
            if (Stopped()) return 0;
            if (v >= beta) {
                if (v >= TbWinThreshold) v = beta;  // an unproven mate or table win is not returned
                if (depth < 13 || nmpMinPly != 0) return v;
                nmpMinPly = ply + (3 * nullDepth) / 4;
                nmpColor = us;
                int w = nullDepth > 0 ? AlphaBeta(false, alpha, beta, nullDepth, ply, childPV, true, 0, false)
                                      : Quiescence(false, alpha, beta, 0, ply, childPV);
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
        int rbeta = beta - 32 * improving + 256;
        if (!pvNode && depth >= 7 && Abs(beta) < MateThreshold) {
            rbeta = Min(rbeta, MateScore);
            ss.stage = 0;
            // The picker clears a hash move that is no good capture here; the node then goes on without it.
            int searched = 0, limit = cutNode ? 4 : 2;
            Move m;
            while (searched < limit && (m = picker.NextProbCut(list, ttMove, ply, rbeta - staticEval)) != 0) {
                if (m == excluded || !pos.IsLegal(m, ci.pinned)) continue;
                searched++;
                bool givesCheck = pos.GivesCheck(m, ci);
                MakeMove(m, undo, givesCheck);
                ss.currentMove = m;
                ss.contRow = &history.contHistory[pos.board[ToSquare(m)] + 6][ToSquare(m)];
                ss.moveNumber = 0;
                int v = -Quiescence(false, -rbeta, -rbeta + 1, 0, ply + 1, childPV);
                if (v >= rbeta)
                    v = -AlphaBeta(false, -rbeta, -rbeta + 1, depth - 6, ply + 1, childPV, false, 0, !cutNode);
                UnmakeMove(m, undo);
                if (Stopped()) return 0;
                if (v >= rbeta) return v;
            }
        }

        // Step: internal iterative deepening
        if (pvNode && depth >= 6 && ttMove == 0) depth -= 2;
        if (depth >= 11 && ttMove == 0) {
            int v = AlphaBeta(pvNode, alpha, beta, depth - 10, ply, pvOut, true, excluded, cutNode);
            if (Stopped()) return 0;
            if (v != NoScore) {
                TTProbe again = ReadTT(table, ttKey, ply);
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
    ss.stage = 0;
    Move best = 0;
    int moveCount = 0, quietCount = 0, bestScore = NoScore;
    Move quiets[MaxMoves + 1];  // [1..quietCount]
    const bool singularCandidate = depth >= 10 && ttMove != 0 && Abs(tt.score) < MateThreshold && excluded == 0 &&
                                   (tt.bound & BoundLower) && tt.depth >= depth - 3;
    Move killer1 = history.killers[ply][0], killer2 = history.killers[ply][1];
    Move counter = prev != 0 ? history.counterMoves[pos.board[ToSquare(prev)] + 6][ToSquare(prev)] : 0;
    const bool ttNoisy = ttMove != 0 && !IsQuiet(ttMove);
    const bool ttPvExact = tt.bound == BoundExact || pvNode;
    bool singularQuiet = false, skipQuiets = false, lmpFlag = false;

    Move m;
    while ((m = picker.Next(list, ttMove, killer1, killer2, counter, ply, depth, skipQuiets)) != 0) {
        if (m == excluded || !pos.IsLegal(m, ci.pinned)) continue;
        moveCount++;
        const bool givesCheck = pos.GivesCheck(m, ci);
        const bool quiet = IsQuiet(m);
        const int piece = pos.board[FromSquare(m)];
        const Square to = ToSquare(m);
        int ext = 0;
        int newDepth = depth - 1;

        // Step: shallow pruning by move count, history, futility and exchange value
        if (bestScore > -MateThreshold && pos.nonPawnMaterial[us] > 0) {
            lmpFlag = depth < 18 && moveCount >= MoveCountLimit[improving][depth];
            if (quiet && !givesCheck) {
                if (lmpFlag) {
                    skipQuiets = true;
                    continue;
                }
                int lmrDepth = Max(newDepth - Reductions[improving][depth][moveCount], 0);
                if (lmrDepth < 6 && ContEntry(stack[ply - 1].contRow, piece, to) < 0 &&
                    ContEntry(stack[ply - 2].contRow, piece, to) < 0)
                    continue;
                if (lmrDepth < 9 && !inCheck && staticEval + FutilityMargin[lmrDepth] <= alpha) continue;
            } else if (SeeSign(pos, m) < -100 * depth) {
                continue;
            }
        }

        // Step: extensions (singular hash move, safe checks)
        if (singularCandidate && m == ttMove) {
            int sBeta = tt.score - 2 * depth + 100;
            int savedStage = ss.stage;
            int v = AlphaBeta(false, sBeta - 1, sBeta, depth / 2, ply, childPV, true, m, cutNode);
            ss.stage = savedStage;
            if (Stopped()) return 0;
            if (v < sBeta) {
                ext = 1;
                singularQuiet = !ttNoisy;
            } else if (sBeta > beta) {
                return sBeta;
            }
        } else if (givesCheck && ((ci.dcCandidates & SquareBB(FromSquare(m))) || SeeSign(pos, m) >= 0)) {
            ext = 1;
        }
        newDepth = depth + ext - 1;

        // Step: make the move and search it, reduced where it is late and unpromising
        MakeMove(m, undo, givesCheck);
        ss.currentMove = m;
        ss.contRow = &history.contHistory[pos.board[to] + 6][to];
        ss.moveNumber = moveCount;
        int score = NoScore;
        if (pvNode && moveCount == 1) {
            score = -AlphaBeta(true, -beta, -alpha, newDepth, ply + 1, childPV, false, 0, false);
        } else {
            bool doFull = true;
            if (depth >= 3 && moveCount > 1 && (quiet || lmpFlag)) {
                int r = Reductions[improving][depth][moveCount];
                if (ttPvExact) r -= 2;
                if (singularQuiet) r -= 1;
                if (stack[ply - 1].moveNumber > 15) r -= 1;
                if (!quiet) {
                    r = givesCheck ? 0 : 1;
                } else {
                    if (ttNoisy) r += 1;
                    if (cutNode) r += 2;
                    else if (EscapedCapture(piece, m)) r -= 2;
                    int s = history.QuietScore(stack, ply, piece, to) - 4096;
                    r -= std::clamp(s / 16384, -2, 2);
                }
                if (r > 0) {
                    score = -AlphaBeta(false, -alpha - 1, -alpha, Max(newDepth - r, 1), ply + 1, childPV, false, 0,
                                       true);
                    doFull = score > alpha;
                }
            }
            if (doFull) {
                score = -AlphaBeta(false, -alpha - 1, -alpha, newDepth, ply + 1, childPV, false, 0, !cutNode);
                if (pvNode && score > alpha && score < beta)
                    score = -AlphaBeta(true, -beta, -alpha, newDepth, ply + 1, childPV, false, 0, false);
            }
        }
        UnmakeMove(m, undo);
        if (Stopped()) break;

        // Step: new best move
        if (score > bestScore) {
            bestScore = score;
            if (score > alpha) {
                best = m;
                if (pvNode) AppendPV(m, pvOut, childPV);
                if (!pvNode || score >= beta) break;
                alpha = score;
            }
        }
        if (quiet && m != best) quiets[++quietCount] = m;
    }

    // Step: result, statistics and the hash store
    if (Stopped()) return 0;
    if (moveCount == 0) {
        bestScore = excluded != 0 ? alpha : inCheck ? ply - MateScore : 0;
    } else if (best != 0) {
        if (IsQuiet(best)) history.UpdateQuietStats(pos, stack, best, prev, depth, ply, quietCount, quiets, bestScore - beta);
        if (stack[ply - 1].moveNumber == 1 && prev != 0 && IsQuiet(prev))
            UpdateContinuation(stack, ply - 1, pos.board[ToSquare(prev)], ToSquare(prev), -HistoryBonus[depth + 1]);
    } else if ((depth >= 3 || pvNode) && prev != 0 && IsQuiet(prev)) {
        UpdateContinuation(stack, ply - 1, pos.board[ToSquare(prev)], ToSquare(prev), HistoryBonus[depth]);
    }
    // The tables' verdict bounds what the search found below it.
    bestScore = std::clamp(bestScore, tbFloor, tbCeiling);
    if (excluded == 0) {
        int bound = bestScore >= beta ? BoundLower : pvNode && best != 0 ? BoundExact : BoundUpper;
        table.Store(ttKey, ScoreToTT(bestScore, ply), depth, bound, best, staticEval);
    }
    return bestScore;
}

int Worker::Quiescence(bool pvNode, int alpha, int beta, int qdepth, int ply, PVLine& pvOut) {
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
    const TTProbe tt = ReadTT(table, pos.key, ply);
    Move ttMove = tt.move;
    if (!pvNode && TTCutsOff(tt, ttDepthQ, alpha, beta)) return tt.score;

    // Step: stand pat
    int staticEval = NoScore, bestScore = NoScore, futilityBase = NoScore;
    if (!inCheck) {
        staticEval = NodeStaticEval(ply, tt.eval);
        bestScore = EvalWithTTBound(staticEval, tt);
        if (bestScore > alpha) {
            if (bestScore >= beta) return bestScore;
            alpha = bestScore;
        }
        futilityBase = bestScore + 220;
    } else {
        ss.staticEval = NoScore;
        ss.evalKey = pos.key;
    }

    // Step: captures, early quiet checks or evasions
    const CheckInfo ci = pos.CheckFacts();
    UndoInfo undo;
    MoveList list;
    ss.stage = 0;
    Move best = 0;
    const Move prev = stack[ply - 1].currentMove;
    Move m;
    while ((m = picker.NextQuiescence(list, ci, ttMove, ply, qdepth, prev)) != 0) {
        const bool givesCheck = pos.GivesCheck(m, ci);

        // Step: delta pruning
        if (!inCheck && !givesCheck && futilityBase > -MateThreshold && !IsAdvancedPawnMove(m) &&
            pos.nonPawnMaterial[us] > 0) {
            int fv = futilityBase + DeltaValue[pos.board[ToSquare(m)] + 6];
            if (pos.board[ToSquare(m)] == 0 && IsCapture(m)) fv += 2 * DeltaValue[Pawn + 6];
            if (fv <= alpha) {
                bestScore = Max(bestScore, fv);
                continue;
            }
            if (futilityBase <= alpha && See(pos, m) <= 0) {
                bestScore = Max(bestScore, futilityBase);
                continue;
            }
        }
        if (!inCheck && SeeSign(pos, m) < 0) continue;
        if (!pos.IsLegal(m, ci.pinned)) continue;

        MakeMove(m, undo, givesCheck);
        ss.currentMove = m;
        int score = -Quiescence(pvNode, -beta, -alpha, qdepth - 1, ply + 1, childPV);
        UnmakeMove(m, undo);

        if (score > bestScore) {
            bestScore = score;
            if (score > alpha) {
                if (pvNode) AppendPV(m, pvOut, childPV);
                if (pvNode && score < beta) {
                    best = m;
                    alpha = score;
                } else {
                    table.Store(pos.key, ScoreToTT(score, ply), ttDepthQ, BoundLower, m, staticEval);
                    return score;
                }
            }
        }
    }

    // Step: checkmate, or store the result
    if (inCheck && bestScore == NoScore) return ply - MateScore;
    int bound = pvNode && bestScore > oldAlpha ? BoundExact : BoundUpper;
    table.Store(pos.key, ScoreToTT(bestScore, ply), ttDepthQ, bound, best, staticEval);
    return bestScore;
}

// ---------------------------------------------------------------- root, iterative deepening and reports

void Worker::OrderRootMoves(Move best, int first, int last) {
    for (int i = first; i <= last; i++) rootMoves[i].score = rootMoves[i].move == best ? 1048576 : 255 - i;
    for (int i = first + 1; i <= last; i++) {
        MoveEntry entry = rootMoves[i];
        int j = i - 1;
        for (; j >= first && rootMoves[j].score < entry.score; j--) rootMoves[j + 1] = rootMoves[j];
        rootMoves[j + 1] = entry;
    }
}

uint64_t Worker::BudgetMs() const { return limits.ponder ? 0 : ElapsedMs() - uint64_t(budgetStartMs); }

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
        if (TeamNodes() >= limits.nodeLimit) Stop();
        return;
    }
    // The ponder hit starts the time budget.
    if (limits.ponder && !signals.pondering.load(std::memory_order_relaxed)) {
        limits.ponder = false;
        budgetStartMs = int64_t(ElapsedMs());
    }
    if (!limits.ponder && (limits.timeLimit < 0 || BudgetMs() >= uint64_t(limits.timeLimit))) Stop();
    if (TeamNodes() >= limits.nodeLimit) Stop();
}

bool Worker::MateLimitReached(int score) const {
    return limits.mate > 0 && score > MateThreshold && (MateScore - score) / 2 <= limits.mate;
}

int Worker::RootSearch(int alpha, int beta, int depth, Move& m, int first) {
    PVLine childPV;
    Move quiets[MaxMoves];
    int quietCount = 0;
    rootPV.length = 0;
    childPV.length = 0;
    stack[1].positionKey = pos.key;
    nmpMinPly = 0;
    nmpColor = -1;
    const CheckInfo ci = pos.CheckFacts();
    UndoInfo undo;
    int bestScore = NoScore;
    m = 0;
    stack[-1].staticEval = stack[0].staticEval = NoScore;
    stack[1].staticEval = pos.checkers ? NoScore : Evaluate();
    bool firstNoisy = !IsQuiet(rootMoves[first].move);

    for (int i = first; i < rootMoveCount; i++) {
        const int n = i - first;  // moves searched before this one
        Move move = rootMoves[i].move;
        int p = pos.board[FromSquare(move)], t = ToSquare(move);
        if (listener &&
            (options.minTimeToShowMoveStats < 0 || ElapsedMs() >= uint64_t(options.minTimeToShowMoveStats)))
            listener->OnCurrentMove(iterationDepth, move, n + 1);
        bool givesCheck = pos.GivesCheck(move, ci);
        int ext = givesCheck && ((ci.dcCandidates & SquareBB(FromSquare(move))) || SeeSign(pos, move) >= 0) ? 1 : 0;
        int newDepth = depth + ext - 1;
        searchPly = 0;
        MakeMove(move, undo, givesCheck);
        stack[1].currentMove = move;
        stack[1].moveNumber = n + 1;
        stack[1].contRow = &history.contHistory[p + 6][t];

        int score;
        if (n == 0) {
            score = -AlphaBeta(true, -beta, -alpha, newDepth, 2, childPV, false, 0, false);
        } else {
            bool doFull = true;
            if (depth >= 3 && n > 2 && IsQuiet(move)) {
                int r = Reductions[1][depth][n + 1] - 2 + (firstNoisy ? 1 : 0);
                if (EscapedCapture(p, move)) r -= 2;
                if (r > 0) {
                    score = -AlphaBeta(false, -alpha - 1, -alpha, Max(newDepth - r, 1), 2, childPV, false, 0, true);
                    doFull = score > alpha;
                }
            }
            if (doFull) {
                score = -AlphaBeta(false, -alpha - 1, -alpha, newDepth, 2, childPV, false, 0, true);
                if (score > alpha) {
                    limits.timeLimit = limits.extendedTime;
                    score = -AlphaBeta(true, -beta, -alpha, newDepth, 2, childPV, false, 0, false);
                }
            }
        }
        UnmakeMove(move, undo);
        if (Stopped()) break;
        if (n == 0 || score > alpha) {
            // Only the first line's search decides the best move; later lines just report.
            if (first == 0) {
                iterationScore = score;
                bestMove = move;
            }
            rootPV.length = 1;
            rootPV.moves[1] = move;
        }
        if (score > bestScore) {
            bestScore = score;
            if (score > alpha) {
                m = move;
                AppendPV(move, rootPV, childPV);
                if (score >= beta) break;
                alpha = score;
            }
        }
        if (IsQuiet(move) && move != m) quiets[++quietCount] = move;
    }
    if (Stopped()) return 0;
    if (m != 0 && IsQuiet(m))
        history.UpdateQuietStats(pos, stack, m, 0, depth, 1, quietCount, quiets, bestScore - beta);
    return bestScore;
}

void Worker::IterativeDeepening() {
    bestMove = 0;
    iterationScore = NoScore;
    iterationDepth = 0;
    const int lines = Min(options.multiPV, rootMoveCount);
    if (lines > 1) {
        SearchLines(lines);
        return;
    }
    Move prevBest = 0;
    int score = NoScore, alpha = -InfiniteScore, beta = InfiniteScore, delta = 10;
    while (iterationDepth < limits.depthLimit) {
        iterationDepth++;
        firstIteration = iterationDepth == 1;
        if (iterationDepth >= 4) {
            delta = 32;
            alpha = Max(score - 32, -InfiniteScore);
            beta = Min(score + 32, InfiniteScore);
        }
        int failHighs = 0;
        bool pendingUpper = false;
        Move m = 0;
        for (;;) {
            int d = Max(iterationDepth - failHighs, 1);
            if (pendingUpper) {
                PrintInfo(score, rootPV, InfoUpper);
                pendingUpper = false;
            }
            score = RootSearch(alpha, beta, d, m);
            if (Stopped()) return;
            if (m != 0) {
                bestMove = m;
                bestPV = rootPV;
                OrderRootMoves(m, 0, rootMoveCount - 1);
                iterationScore = score;
            }
            if (score <= alpha) {
                failHighs = 0;
                pendingUpper = true;
                beta = (alpha + beta) / 2;
                alpha = Max(score - delta, -InfiniteScore);
                limits.timeLimit = limits.extendedTime;
            } else if (score >= beta) {
                failHighs++;
                PrintInfo(score, rootPV, InfoLower);
                beta = Min(score + delta, InfiniteScore);
                limits.timeLimit = limits.extendedTime;
            } else {
                break;
            }
            delta += delta / 4 + 5;
        }
        PrintInfo(score, rootPV, InfoExact);
        iterationScore = score;
        bestPV = rootPV;
        limits.timeLimit = m == prevBest ? limits.stableTime : limits.extendedTime;
        prevBest = m;
        if (limits.timeLimit != limits.extendedTime && BudgetMs() > 0.7 * limits.timeLimit) return;
        if (MateLimitReached(score)) return;
        // Short mates end the search: a mate in two, a mate in one already shown with this move,
        // and being mated in one (as the info line counts moves). Analysis goes on.
        const Move first = rootPV.length > 0 ? rootPV.moves[1] : 0;
        const bool mateInTwo = score >= MateScore - 5 && score <= MateScore - 4;
        const bool mateInOne = score >= MateScore - 3 && score <= MateScore - 2;
        if (!limits.infinite && (mateInTwo || (mateInOne && first == lastPrintedMove) || score <= 3 - MateScore))
            return;
    }
}

void Worker::SearchLines(int lines) {
    std::vector<int> scores(size_t(lines), NoScore);  // each line's score at the last iteration
    std::vector<PVLine> pvs(static_cast<size_t>(lines));
    lineScores.clear();
    linePVs.clear();
    Move prevBest = 0;
    while (iterationDepth < limits.depthLimit) {
        iterationDepth++;
        firstIteration = iterationDepth == 1;
        for (int line = 0; line < lines && !Stopped(); line++) {
            // Each line has its own aspiration window around its last score.
            int score = scores[size_t(line)], alpha = -InfiniteScore, beta = InfiniteScore, delta = 10;
            if (iterationDepth >= 4 && score != NoScore) {
                delta = 32;
                alpha = Max(score - 32, -InfiniteScore);
                beta = Min(score + 32, InfiniteScore);
            }
            int failHighs = 0;
            for (;;) {
                Move m = 0;
                score = RootSearch(alpha, beta, Max(iterationDepth - failHighs, 1), m, line);
                if (Stopped()) break;
                if (m != 0) OrderRootMoves(m, line, rootMoveCount - 1);
                if (score <= alpha) {
                    failHighs = 0;
                    beta = (alpha + beta) / 2;
                    alpha = Max(score - delta, -InfiniteScore);
                } else if (score >= beta) {
                    failHighs++;
                    beta = Min(score + delta, InfiniteScore);
                } else {
                    break;
                }
                limits.timeLimit = limits.extendedTime;
                delta += delta / 4 + 5;
            }
            if (Stopped()) break;
            scores[size_t(line)] = score;
            pvs[size_t(line)] = rootPV;
        }
        if (Stopped()) return;  // only whole iterations are reported

        // The lines ranked by score; the root moves follow, so the next iteration starts with the best.
        for (int i = 1; i < lines; i++)
            for (int j = i; j > 0 && scores[size_t(j)] > scores[size_t(j - 1)]; j--) {
                std::swap(scores[size_t(j)], scores[size_t(j - 1)]);
                std::swap(pvs[size_t(j)], pvs[size_t(j - 1)]);
                std::swap(rootMoves[j], rootMoves[j - 1]);
            }
        bestMove = rootMoves[0].move;
        iterationScore = scores[0];
        rootPV = bestPV = pvs[0];
        lineScores = scores;
        linePVs = pvs;
        for (int line = 0; line < lines; line++) PrintInfo(scores[size_t(line)], pvs[size_t(line)], InfoExact, line + 1);

        limits.timeLimit = bestMove == prevBest ? limits.stableTime : limits.extendedTime;
        prevBest = bestMove;
        if (limits.timeLimit != limits.extendedTime && BudgetMs() > 0.7 * limits.timeLimit) return;
        if (MateLimitReached(scores[0])) return;
    }
}

int Worker::ScoreToCp(int score) const {
    if (tablebaseDraw) return 0;
    // Table wins and losses: 20000 centipawns less one per ply to the table position.
    if (score >= TbWinThreshold) return TbWinCp - (TbWinScore - score);
    if (score <= -TbWinThreshold) return -TbWinCp + (TbWinScore + score);
    double f = (pos.nonPawnMaterial[White] + pos.nonPawnMaterial[Black]) / 3820.0 + 0.5;
    double x = score / f;
    return int(std::nearbyint(score > 0 ? x * 1.15 : x / 1.25));
}

std::vector<Move> LegalPrefix(const Position& root, const PVLine& pv) {
    Position p = root;
    std::vector<Move> moves;
    for (int i = 1; i <= pv.length; i++) {
        MoveList list;
        int n = GenerateLegal(p, 0, list);
        Move found = 0;
        for (int k = 0; k < n && !found; k++)
            if ((list[k].move & 0xFFFF) == (pv.moves[i] & 0xFFFF)) found = list[k].move;
        if (!found) break;
        moves.push_back(found);
        UndoInfo undo;
        p.MakeMove(found, undo);
    }
    return moves;
}

void Worker::PrintInfo(int score, const PVLine& pv, int kind, int line) {
    if (score > MateThreshold || score < -MateThreshold) kind = InfoMate;
    uint64_t elapsed = ElapsedMs();
    if (kind != InfoMate && kind != InfoFinal && options.minTimeToShowStats >= 0 &&
        elapsed < uint64_t(options.minTimeToShowStats))
        return;
    // The record of the line shown, and the solved check, follow the best line only.
    if (line <= 1) {
        Move first = pv.length > 0 ? pv.moves[1] : 0;
        if (iterationDepth == lastPrintedDepth && first == lastPrintedMove && score == lastPrintedScore &&
            kind != InfoFinal)
            return;
        if (kind != InfoLower && kind != InfoUpper) {
            lastPrintedDepth = iterationDepth;
            lastPrintedMove = first;
            lastPrintedScore = score;
        }
    }
    if (!listener) return;
    if (line <= 1 && kind != InfoLower && listener->SolutionShown(lastPrintedDepth, lastPrintedMove)) Stop();
    SearchInfo info;
    info.depth = iterationDepth;
    info.selDepth = selDepth;
    info.multiPV = line;
    info.mate = score > MateThreshold || score < -MateThreshold;
    // With the root in the local tablebases, their verdict stands for scores that are neither
    // mates nor table results.
    const int shown = rootTableScore != NoScore && Abs(score) < TbWinThreshold ? rootTableScore : score;
    info.value = score < -MateThreshold  ? -((score + MateScore) / 2)
                 : score > MateThreshold ? (MateScore - score) / 2
                                         : ScoreToCp(shown);
    info.bound = kind == InfoLower ? InfoLower : kind == InfoUpper ? InfoUpper : InfoExact;
    info.timeMs = elapsed;
    info.nodes = TeamNodes();
    info.hashfull = table.FillPermill();
    info.tbHits = TeamTbHits();
    info.pv = LegalPrefix(pos, pv);
    listener->OnInfo(info);
}

void Worker::Prepare(const Position& root, const std::vector<uint64_t>& gameHistory, const SearchLimits& searchLimits,
                     const SearchOptions& searchOptions) {
    pos = root;
    limits = searchLimits;
    options = searchOptions;
    nodes = 0;
    budgetStartMs = 0;
    helper = false;
    clock.Restart();
    pollInterval = int32_t(limits.nodeLimit & 32767);
    // Poll at least every 1024 nodes: at the start of a search and on a loaded machine 32767
    // nodes can take tens of milliseconds, too long for short time budgets.
    if (pollInterval == 0 || pollInterval > 1024) pollInterval = 1024;
    pollCountdown = pollInterval;
    selDepth = 0;
    // A new search starts its own record of printed lines, so its first lines are never taken
    // for repeats of the previous search's.
    lastPrintedDepth = lastPrintedMove = lastPrintedScore = 0;
    rootMoveCount = GenerateLegal(pos, 0, rootMoves);
    int kept = 0;
    for (int i = 0; i < rootMoveCount; i++)
        if (std::find(limits.searchMoves.begin(), limits.searchMoves.end(), rootMoves[i].move) != limits.searchMoves.end())
            rootMoves[kept++] = rootMoves[i];
    if (kept > 0) rootMoveCount = kept;
    iterationDepth = 0;
    tablebaseDraw = false;
    rootTableScore = NoScore;
    tbHits = 0;
    bestMove = 0;
    rootPV.length = 0;
    gameKeys = gameHistory;
    stack[1].positionKey = pos.key;
    stack[-1].staticEval = stack[0].staticEval = NoScore;
    if (rootMoveCount == 1) limits.timeLimit = limits.extendedTime = limits.stableTime = 0;
}

void Worker::PrepareHelper(const Worker& main) {
    pos = main.pos;
    limits = main.limits;
    options = main.options;
    nodes = 0;
    helper = true;
    pollInterval = pollCountdown = 1024;
    selDepth = 0;
    lastPrintedDepth = lastPrintedMove = lastPrintedScore = 0;
    rootMoveCount = main.rootMoveCount;
    std::copy(main.rootMoves, main.rootMoves + rootMoveCount, rootMoves);
    iterationDepth = 0;
    tablebaseDraw = main.tablebaseDraw;
    rootTableScore = main.rootTableScore;
    tbHits = 0;
    bestMove = 0;
    rootPV.length = 0;
    gameKeys = main.gameKeys;
    stack[1].positionKey = main.stack[1].positionKey;
    stack[-1].staticEval = stack[0].staticEval = NoScore;
}

void Worker::SearchAsHelper() {
    listener = nullptr;
    bestPV.length = 0;
    IterativeDeepening();
    firstIteration = false;
}

bool Worker::RankRootMovesByTables(bool hasRepeated) {
    if (rootMoveCount == 0 || options.tbPieces <= 0 || pos.castling != 0 || PopCount(pos.occupied) > options.tbPieces)
        return false;
    std::vector<TableRootMove> ranked;
    if (!RankRootMoves(pos, hasRepeated, options.tb50MoveRule, ranked)) return false;
    // Each root move's rank; a root move the tables do not list leaves the root unranked.
    int ranks[MaxMoves], wdls[MaxMoves], bestRank = 0;
    for (int i = 0; i < rootMoveCount; i++) {
        auto found = std::find_if(ranked.begin(), ranked.end(),
                                  [&](const TableRootMove& r) { return r.move == (rootMoves[i].move & 0x7FFF); });
        if (found == ranked.end()) return false;
        ranks[i] = found->rank;
        wdls[i] = found->wdl;
        if (i == 0 || ranks[i] > bestRank) bestRank = ranks[i];
    }
    int kept = 0, wdl = TbDraw;
    for (int i = 0; i < rootMoveCount; i++)
        if (ranks[i] == bestRank) {
            wdl = wdls[i];
            rootMoves[kept++] = rootMoves[i];
        }
    rootMoveCount = kept;
    Count(tbHits);
    rootTableScore = wdl == TbWin ? TbWinScore - 1 : wdl == TbLoss ? 1 - TbWinScore : wdl;
    if (rootMoveCount == 1) limits.timeLimit = limits.extendedTime = limits.stableTime = 0;
    return true;
}

void Worker::Search(SearchListener& searchListener) {
    listener = &searchListener;
    bestPV.length = 0;
    IterativeDeepening();
    firstIteration = false;
    if (bestMove == 0) bestMove = rootMoves[0].move;
}

void Worker::ReportFinal() {
    if (!listener) return;
    if (Min(options.multiPV, rootMoveCount) > 1 && !linePVs.empty()) {
        // Every line of the last whole iteration.
        for (size_t line = 0; line < linePVs.size(); line++)
            PrintInfo(lineScores[line], linePVs[line], InfoFinal, int(line) + 1);
    } else {
        // A stop inside the first root move of a search leaves no line of its own: show the line
        // of the best move.
        PrintInfo(iterationScore, rootPV.length > 0 ? rootPV : bestPV, InfoFinal);
    }
    listener = nullptr;
}
