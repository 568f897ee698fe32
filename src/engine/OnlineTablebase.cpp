// Online tablebase probe: one GET of the service for the root position, its reply read as plain
// text field by field, and the root step that answers wins and losses and narrows draws.

#include "engine/OnlineTablebase.h"

#include <algorithm>
#include <cstdint>

#include "board/Position.h"
#include "board/Bitboards.h"
#include "ui/Console.h"
#include "engine/HttpClient.h"
#include "app/Startup.h"
#include "app/CommandLoop.h"
#include "moves/MoveGen.h"
#include "search/Search.h"

namespace {

// The request blocks the search while its clock runs. The root step asks only when more than
// SyzygyMinTimeLeft seconds are budgeted, so a quarter of that, and at most 4 s, bounds the wait.
constexpr long MaxRequestMs = 4000;
constexpr size_t MaxReplyBytes = 1 << 20;
constexpr int MaxProbePieces = 7;
constexpr int DrawBudgetMs = 500;

HttpLimits RequestLimits() {
    const long total = std::min<long>(MaxRequestMs, long(SyzygyMinTimeLeft) * 1000 / 4);
    return HttpLimits{total / 2, total, MaxReplyBytes};
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The quoted value of a "uci": field.
std::string UciValue(const std::string& field) { return field.size() >= 8 ? field.substr(7, field.size() - 8) : ""; }

// Draw: every move object whose category field starts with the draw category adds its move.
TablebaseAnswer ReadDrawMoves(std::string& body) {
    TablebaseAnswer answer{"cp 0", "@"};
    std::string move;
    while (!body.empty()) {
        std::string object = ExtractToken(body, '{');
        while (!object.empty()) {
            std::string field = ExtractToken(object, ',');
            if (StartsWith(field, "\"uci\":")) move = UciValue(field);
            else if (StartsWith(field, "\"category\":\"draw\"")) answer.moveText += move + "@";
        }
    }
    return answer;
}

// Win or loss: the move of the first move object that has a distance to mate, and that distance.
// A win's moves lead to lost positions, whose distances are negative: the sign is dropped.
TablebaseAnswer ReadMateMove(std::string& body, bool win) {
    std::string move;
    while (!body.empty()) {
        std::string object = ExtractToken(body, '{');
        while (!object.empty()) {
            std::string field = ExtractToken(object, ',');
            if (StartsWith(field, "\"uci\":")) {
                move = UciValue(field);
            } else if (StartsWith(field, "\"dtm\":")) {
                std::string value = field.substr(win ? std::min<size_t>(7, field.size()) : 6);
                if (value.empty()) value = "0";
                else if (value == (win ? "ull" : "null")) value = "99";  // distance unknown
                return TablebaseAnswer{(win ? "mate " : "mate -") + value, move};
            }
        }
    }
    return TablebaseAnswer{};
}

// Root moves whose coordinate text is one of the "@"-separated words; marked[i] for each.
int MarkDrawingMoves(std::string moveText, bool marked[]) {
    std::fill(marked, marked + rootMoveCount, false);
    int count = 0;
    while (!moveText.empty()) {
        const std::string word = ExtractToken(moveText, '@');
        if (word.empty()) continue;
        for (int i = 0; i < rootMoveCount; i++) {
            if (marked[i] || MoveToText(rootMoves[i].move) != word) continue;
            marked[i] = true;
            count++;
        }
    }
    return count;
}

// Draw: keeps the drawing root moves in their order and gives the search a short budget.
// A draw that names none of the root moves is no usable answer: the search runs as usual.
void ApplyDraw(const std::string& moveText) {
    bool marked[MaxMoves];
    if (MarkDrawingMoves(moveText, marked) == 0) return;
    int kept = 0;
    for (int i = 0; i < rootMoveCount; i++)
        if (marked[i]) rootMoves[kept++] = rootMoves[i];
    rootMoveCount = kept;
    tablebaseDraw = true;
    const int budget = kept == 1 ? 0 : DrawBudgetMs;
    SearchLimits.timeLimit = SearchLimits.extendedTime = SearchLimits.stableTime = budget;
}

// Win or loss: plays the service's move without a search. A move that is not a legal root move
// is no usable answer (false: the search runs).
bool AnswerWithMove(const TablebaseAnswer& answer) {
    Move move = 0;
    for (int i = 0; i < rootMoveCount && !move; i++)
        if (MoveToText(rootMoves[i].move) == answer.moveText) move = rootMoves[i].move;
    if (!move) return false;
    bestMove = move;
    rootPV.length = 1;
    rootPV.moves[1] = move;
    const uint64_t t = ElapsedMs();
    const uint64_t nps = t == 0 ? 9999999 : 1000 / t;
    WriteRawLine("info depth 1 seldepth 1 score " + answer.scoreText + " time " + std::to_string(t) +
                 " nodes 1 nps " + std::to_string(nps) + " pv " + answer.moveText);
    WriteRawLine("bestmove " + answer.moveText);
    return true;
}

}  // namespace

TablebaseAnswer ProbeOnlineTablebase(const std::string& fen) {
    std::string url = SyzygyUrl;
    for (char c : fen) {
        if (c == ' ') url += "%20";
        else url.push_back(c);
    }
    std::string body, error;
    if (!HttpGet(url, RequestLimits(), body, error)) return TablebaseAnswer{};

    // The text before the first "{" (empty for a JSON object), then the top level up to the first move.
    std::string object = ExtractToken(body, '{');
    if (object.empty()) object = ExtractToken(body, '{');
    while (!object.empty()) {
        const std::string field = ExtractToken(object, ',');
        if (field == "\"category\":\"draw\"") return ReadDrawMoves(body);
        if (field == "\"category\":\"loss\"") {
            WriteTextLine("loss");
            return ReadMateMove(body, false);
        }
        if (field == "\"category\":\"win\"") return ReadMateMove(body, true);
    }
    return TablebaseAnswer{};
}

bool ProbeTablebaseAtRoot() {
    if (rootMoveCount == 0 || !OnlineSyzygy) return false;
    if (int64_t(SearchLimits.timeLimit) <= int64_t(SyzygyMinTimeLeft) * 1000) return false;
    if (PopCount(Position.occupied) > MaxProbePieces) return false;
    StartClock();
    const TablebaseAnswer answer = ProbeOnlineTablebase(PositionToFen());
    if (answer.scoreText.empty()) return false;
    if (StartsWith(answer.moveText, "@")) {
        ApplyDraw(answer.moveText);
        return false;
    }
    return AnswerWithMove(answer);
}
