// The tablebase step at the root: the local tables' ranking of the root moves, the online
// service's reply read as plain text field by field, and the verdict either gives the search.

#include "engine/RootTablebase.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "search/Tablebases.h"
#include "util/HttpClient.h"
#include "util/Text.h"

namespace {

// The request blocks the search while its clock runs. The root step asks only when more than
// SyzygyMinTimeLeft seconds are budgeted, so a quarter of that, and at most 4 s, bounds the wait.
constexpr long MaxRequestMs = 4000;
constexpr size_t MaxReplyBytes = 1 << 20;
constexpr int MaxProbePieces = 7;
constexpr int DrawBudgetMs = 500;

HttpLimits RequestLimits(int minTimeLeftSeconds) {
    const long total = std::min<long>(MaxRequestMs, long(minTimeLeftSeconds) * 1000 / 4);
    return HttpLimits{total / 2, total, MaxReplyBytes};
}

// Milliseconds on the steady clock.
int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The quoted value of a "uci": field.
std::string UciValue(const std::string& field) {
    return field.size() >= 8 ? field.substr(7, field.size() - 8) : "";
}

// The body's texts between "{" (the move objects after the top level are read from first on).
using Objects = std::vector<std::string>;

// Draw: every move object whose category field starts with the draw category adds its move.
TablebaseAnswer ReadDrawMoves(const Objects& objects, size_t first) {
    TablebaseAnswer answer;
    answer.kind = TablebaseAnswer::Kind::Draw;
    std::string move;
    for (size_t i = first; i < objects.size(); i++) {
        for (const std::string& field : SplitTokens(objects[i], ',')) {
            if (StartsWith(field, "\"uci\":"))
                move = UciValue(field);
            else if (StartsWith(field, "\"category\":\"draw\""))
                answer.drawingMoves.push_back(move);
        }
    }
    return answer;
}

// Win or loss: the move of the first move object that has a distance to mate, and that distance.
// A win's moves lead to lost positions, whose distances are negative: the sign is dropped.
TablebaseAnswer ReadMateMove(const Objects& objects, size_t first, bool win) {
    std::string move;
    for (size_t i = first; i < objects.size(); i++) {
        for (const std::string& field : SplitTokens(objects[i], ',')) {
            if (StartsWith(field, "\"uci\":")) {
                move = UciValue(field);
            } else if (StartsWith(field, "\"dtm\":")) {
                std::string value = field.substr(win ? std::min<size_t>(7, field.size()) : 6);
                if (value.empty())
                    value = "0";
                else if (value == (win ? "ull" : "null"))
                    value = "99";  // distance unknown
                TablebaseAnswer answer;
                answer.kind = win ? TablebaseAnswer::Kind::Win : TablebaseAnswer::Kind::Loss;
                answer.move = move;
                answer.mateMoves = ParseInt(win ? value : "-" + value, 99);
                return answer;
            }
        }
    }
    return TablebaseAnswer{};
}

// The root moves among moves, in the root's order.
template <class Accept>
std::vector<Move> RootMovesWhere(const RootMoves& moves, Accept accept) {
    std::vector<Move> kept;
    for (const RootMove& r : moves)
        if (accept(r.move)) kept.push_back(r.move);
    return kept;
}

}  // namespace

TablebaseAnswer ProbeOnlineTablebase(const std::string& serviceUrl, const std::string& fen,
                                     int minTimeLeftSeconds) {
    std::string url = serviceUrl;
    for (char c : fen) {
        if (c == ' ')
            url += "%20";
        else
            url.push_back(c);
    }
    std::string body, error;
    if (!HttpGet(url, RequestLimits(minTimeLeftSeconds), body, error)) {
        TablebaseAnswer failure;
        failure.failed = true;
        return failure;
    }
    return ParseTablebaseReply(body);
}

TablebaseAnswer ParseTablebaseReply(const std::string& body) {
    // The text before the first "{" (empty for a JSON object), then the top level up to the first
    // move.
    const Objects objects = SplitTokens(body, '{');
    size_t top = 0;
    if (top < objects.size() && objects[top].empty()) top++;
    if (top >= objects.size()) return TablebaseAnswer{};
    for (const std::string& field : SplitTokens(objects[top], ',')) {
        if (field == "\"category\":\"draw\"") return ReadDrawMoves(objects, top + 1);
        if (field == "\"category\":\"loss\"") {
            TablebaseAnswer answer = ReadMateMove(objects, top + 1, false);
            answer.lost = true;
            return answer;
        }
        if (field == "\"category\":\"win\"") return ReadMateMove(objects, top + 1, true);
    }
    return TablebaseAnswer{};
}

bool TablebaseBackOff::MayAsk(const std::string& url, int64_t nowMs) const {
    return url != failedUrl || nowMs >= resumeMs;
}

void TablebaseBackOff::Record(const std::string& url, bool failed, int64_t nowMs) {
    if (!failed) {
        failedUrl.clear();
        pauseMs = 0;
        return;
    }
    pauseMs = url == failedUrl ? std::min(2 * pauseMs, LongestPauseMs) : FirstPauseMs;
    failedUrl = url;
    resumeMs = nowMs + pauseMs;
}

RootTableVerdict RankRootByTables(const Position& root, const RootMoves& moves, bool hasRepeated,
                                  bool use50MoveRule, int tbPieces) {
    if (moves.Count() == 0 || tbPieces <= 0 || root.castling != 0 ||
        PopCount(root.occupied) > tbPieces)
        return {};
    std::vector<TableRootMove> ranked;
    if (!RankRootMoves(root, hasRepeated, use50MoveRule, ranked)) return {};
    auto entry = [&](Move m) {
        return std::find_if(ranked.begin(), ranked.end(), [&](const TableRootMove& r) {
            return r.move == WithoutCaptureFlag(m);
        });
    };
    // The best rank; a root move the tables do not list leaves the root unranked.
    int bestRank = 0;
    for (int i = 0; i < moves.Count(); i++) {
        auto found = entry(moves[i].move);
        if (found == ranked.end()) return {};
        if (i == 0 || found->rank > bestRank) bestRank = found->rank;
    }
    // The root's verdict: that of the last root move of the best rank.
    int wdl = TbDraw;
    for (const RootMove& r : moves)
        if (entry(r.move)->rank == bestRank) wdl = entry(r.move)->wdl;
    RootTableVerdict verdict;
    verdict.kind = RootTableVerdict::Kind::Ranked;
    verdict.moves = RootMovesWhere(moves, [&](Move m) { return entry(m)->rank == bestRank; });
    verdict.score = wdl == TbWin ? TbWinScore - 1 : wdl == TbLoss ? 1 - TbWinScore : wdl;
    return verdict;
}

RootTableVerdict VerdictOfAnswer(const TablebaseAnswer& answer, const RootMoves& moves) {
    RootTableVerdict verdict;
    if (answer.lost) verdict.note = "online tablebase: the side to move loses against best play";
    switch (answer.kind) {
        case TablebaseAnswer::Kind::None:
            break;
        case TablebaseAnswer::Kind::Draw:
            // A draw that names none of the root moves is no usable answer.
            verdict.moves = RootMovesWhere(moves, [&](Move m) {
                const std::vector<std::string>& drawing = answer.drawingMoves;
                return std::find(drawing.begin(), drawing.end(), MoveToText(m)) != drawing.end();
            });
            if (!verdict.moves.empty()) {
                verdict.kind = RootTableVerdict::Kind::Drawn;
                verdict.budgetMs = DrawBudgetMs;
            }
            break;
        case TablebaseAnswer::Kind::Win:
        case TablebaseAnswer::Kind::Loss:
            // A move that is not a legal root move is no usable answer.
            for (const RootMove& r : moves) {
                if (MoveToText(r.move) != answer.move) continue;
                verdict.kind = RootTableVerdict::Kind::Answered;
                verdict.moves = {r.move};
                verdict.mateMoves = answer.mateMoves;
                break;
            }
            break;
    }
    return verdict;
}

RootTableVerdict RootTablebase::Judge(Worker& worker, const Settings& settings, int tbPieces,
                                      bool hasRepeated) {
    const Position& root = worker.RootPosition();
    const RootMoves& moves = worker.RootMoveList();
    const RootTableVerdict local =
        RankRootByTables(root, moves, hasRepeated, settings.syzygy50MoveRule, tbPieces);
    if (local.kind != RootTableVerdict::Kind::None) return local;
    // The online service answers only for roots the local tables do not hold.
    if (moves.Count() == 0 || !settings.onlineSyzygy) return {};
    // A search without a time limit has time enough.
    const std::optional<TimeBudget>& budget = worker.Time().Budget();
    if (budget && budget->soft <= int64_t(settings.syzygyMinTimeLeft) * 1000) return {};
    if (PopCount(root.occupied) > MaxProbePieces) return {};
    // The service knows castling rights in standard chess only, and writes castling the
    // standard way.
    if (root.castling && (root.chess960 || !root.HasStandardCastling())) return {};
    if (!backOff.MayAsk(settings.syzygyUrl, SteadyMs())) return {};
    worker.RestartClock();
    const TablebaseAnswer answer =
        ProbeOnlineTablebase(settings.syzygyUrl, root.Fen(), settings.syzygyMinTimeLeft);
    backOff.Record(settings.syzygyUrl, answer.failed, SteadyMs());
    return VerdictOfAnswer(answer, moves);
}
