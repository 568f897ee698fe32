// Online tablebase probe: one GET of the service for the root position, its reply read as plain
// text field by field, and the root step that answers wins and losses and narrows draws.

#include "engine/OnlineTablebase.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/HttpClient.h"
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
    TablebaseAnswer answer{"cp 0", "@"};
    std::string move;
    for (size_t i = first; i < objects.size(); i++) {
        for (const std::string& field : SplitTokens(objects[i], ',')) {
            if (StartsWith(field, "\"uci\":"))
                move = UciValue(field);
            else if (StartsWith(field, "\"category\":\"draw\""))
                answer.moveText += move + "@";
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
                return TablebaseAnswer{(win ? "mate " : "mate -") + value, move};
            }
        }
    }
    return TablebaseAnswer{};
}

// The root moves whose coordinate text is one of the "@"-separated words.
std::vector<Move> DrawingMoves(const Worker& worker, const std::string& moveText) {
    std::vector<Move> moves;
    for (const std::string& word : SplitTokens(moveText, '@')) {
        if (word.empty()) continue;
        for (const RootMove& r : worker.RootMoveList())
            if (MoveToText(r.move) == word) moves.push_back(r.move);
    }
    return moves;
}

// Draw: keeps the drawing root moves in their order and gives the search a short budget.
// A draw that names none of the root moves is no usable answer: the search runs as usual.
void ApplyDraw(Worker& worker, const std::string& moveText) {
    worker.SearchOnlyDrawingMoves(DrawingMoves(worker, moveText), DrawBudgetMs);
}

// Win or loss: plays the service's move without a search. A move that is not a legal root move
// is no usable answer (false: the search runs).
bool AnswerWithMove(Worker& worker, const TablebaseAnswer& answer, SearchListener& listener) {
    Move move = 0;
    for (const RootMove& r : worker.RootMoveList())
        if (!move && MoveToText(r.move) == answer.moveText) move = r.move;
    if (!move) return false;
    worker.PlayAnswer(move);
    SearchInfo info;
    info.depth = info.selDepth = 1;
    info.mate = true;
    // "mate N" or "mate -N"; the distance is 99 when the service gave none.
    info.value = ParseInt(answer.scoreText.substr(5), 99);
    info.timeMs = worker.ElapsedMs();
    info.nodes = 1;
    info.pv = {move};
    listener.OnInfo(info);
    return true;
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
            answer.loss = true;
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

bool ProbeTablebaseAtRoot(Worker& worker, const Settings& settings, TablebaseBackOff& backOff,
                          SearchListener& listener) {
    if (worker.RootMoveList().Count() == 0 || !settings.onlineSyzygy) return false;
    if (worker.Time().SoftTime() <= int64_t(settings.syzygyMinTimeLeft) * 1000) return false;
    const Position& root = worker.RootPosition();
    if (PopCount(root.occupied) > MaxProbePieces) return false;
    // The service knows castling rights in standard chess only, and writes castling the
    // standard way.
    if (root.castling && (root.chess960 || !root.HasStandardCastling())) return false;
    if (!backOff.MayAsk(settings.syzygyUrl, SteadyMs())) return false;
    worker.RestartClock();
    const TablebaseAnswer answer =
        ProbeOnlineTablebase(settings.syzygyUrl, root.Fen(), settings.syzygyMinTimeLeft);
    backOff.Record(settings.syzygyUrl, answer.failed, SteadyMs());
    return ApplyTablebaseAnswer(worker, answer, listener);
}

bool ApplyTablebaseAnswer(Worker& worker, const TablebaseAnswer& answer, SearchListener& listener) {
    if (answer.loss)
        listener.OnMessage("online tablebase: the side to move loses against best play");
    if (answer.scoreText.empty()) return false;
    if (StartsWith(answer.moveText, "@")) {
        ApplyDraw(worker, answer.moveText);
        return false;
    }
    return AnswerWithMove(worker, answer, listener);
}
