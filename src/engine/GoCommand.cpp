// The "go" command: its words turned into search limits.

#include "engine/GoCommand.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "moves/Notation.h"
#include "util/Text.h"

namespace {

// Lower-case words that end a searchmoves list. A word of the command that is not listed here
// would be tried as a move when it follows searchmoves.
constexpr const char* Keywords[] = {"wtime",     "btime",    "winc",   "binc",
                                    "movestogo", "movetime", "depth",  "nodes",
                                    "mate",      "infinite", "ponder", "searchmoves"};

bool IsKeyword(const std::string& word) {
    return std::find(std::begin(Keywords), std::end(Keywords), word) != std::end(Keywords);
}

// A whole decimal number, brought into lo..hi (a number too long for 64 bits counts as the bound on
// its side); false when the word is no number.
bool ReadNumber(const std::string& word, int64_t lo, int64_t hi, int64_t& value) {
    std::string_view text = word;
    const bool negative = !text.empty() && text[0] == '-';
    // The unsigned from_chars below accepts no sign, so it is taken off first: "+5" reads as 5,
    // while "-" alone leaves nothing and is refused.
    if (!text.empty() && (text[0] == '+' || negative)) text.remove_prefix(1);
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    (void)end;
    // On overflow from_chars leaves magnitude at 0, so the error has to be tested as well as the
    // size. Capping at INT64_MAX also keeps the negation below from overflowing.
    if (error != std::errc() || magnitude > uint64_t(INT64_MAX)) magnitude = uint64_t(INT64_MAX);
    const int64_t signedValue = negative ? -int64_t(magnitude) : int64_t(magnitude);
    value = std::clamp(signedValue, lo, hi);
    return true;
}

}  // namespace

SearchLimits ParseGoCommand(const std::string& words, const Position& pos, const Settings& settings,
                            std::string* passedOver) {
    auto passOver = [passedOver](const std::string& word) {
        if (passedOver) *passedOver += (passedOver->empty() ? "" : " ") + word;
    };
    SearchLimits limits;
    const std::vector<std::string> tokens = SplitTokens(words, ' ');

    // Clock values are only collected in the loop and turned into a budget after it, because the
    // words may come in any order. The flags tell "movetime 0" from no movetime.
    int64_t time[2] = {0, 0}, inc[2] = {0, 0}, movesToGo = 0, moveTime = 0;
    bool clockGiven = false, moveTimeGiven = false;
    for (size_t i = 0; i < tokens.size(); i++) {
        const std::string word = ToLower(tokens[i]);
        int64_t n = 0;
        // Takes the next token only if it is a number. Otherwise i stays put, the keyword falls
        // through to the final else, and the next token is read as a word of its own: "depth
        // infinite" passes over "depth" and still sets infinite.
        auto number = [&](int64_t lo, int64_t hi) {
            if (i + 1 < tokens.size() && ReadNumber(tokens[i + 1], lo, hi, n)) return ++i, true;
            return false;
        };
        if (word == "infinite")
            limits.infinite = true;
        else if (word == "ponder")
            limits.ponder = true;
        else if ((word == "wtime" || word == "btime") && number(INT32_MIN, INT32_MAX))
            time[word == "btime"] = n, clockGiven = true;
        else if ((word == "winc" || word == "binc") && number(INT32_MIN, INT32_MAX))
            inc[word == "binc"] = n;
        else if (word == "movestogo" && number(0, INT32_MAX))
            movesToGo = n;
        else if (word == "movetime" && number(INT32_MIN, INT32_MAX))
            moveTime = n, moveTimeGiven = true;
        else if (word == "depth" && number(INT64_MIN, INT64_MAX))
            limits.depthLimit = int(std::clamp<int64_t>(n, 1, MaxSearchDepth));
        else if (word == "nodes" && number(0, INT64_MAX))
            limits.nodeLimit = n > 0 ? std::optional<int64_t>(n) : std::nullopt;  // 0: none
        else if (word == "mate" && number(1, 1000))
            limits.mate = int(n);
        else if (word == "searchmoves") {
            while (i + 1 < tokens.size() && !IsKeyword(ToLower(tokens[i + 1]))) {
                // The token goes in with its own case, since in SAN "B" is a bishop and "b" a
                // file.
                const Move m = FindMoveText(pos, tokens[++i]);
                if (m != 0)
                    limits.searchMoves.push_back(m);
                else
                    passOver(tokens[i]);
            }
        } else {
            passOver(tokens[i]);
        }
    }

    // Index into time and inc, where slot 0 holds the wtime and winc values and slot 1 those of
    // btime and binc.
    const int us = pos.sideToMove;
    if (moveTimeGiven) {
        // A move time takes precedence over the clock and applies even with infinite; a negative
        // one counts as 0. With a move overhead of 100, "movetime 50" gives a budget of 50, which
        // the check further down turns into 0.
        const int ms = int(std::max<int64_t>(moveTime, 0));
        limits.clockTime = ms;
        limits.time = TimeBudget{ms, ms};
    } else if (clockGiven && !limits.infinite) {
        // The casts to int lose nothing, as the numbers were clamped to 32 bits when read. An
        // increment without any clock time does not get here and sets no budget.
        limits.clockTime = int(time[us]);
        AllocateTimeBudget(limits, int(time[us]), int(inc[us]), int(movesToGo), pos.gamePly,
                           settings.moveOverhead);
    }
    // A budget below the move overhead: play after the first iteration.
    if (limits.time && limits.time->hard < settings.moveOverhead) limits.time = TimeBudget{0, 0};
    // "go" alone searches until told to stop.
    if (tokens.empty()) limits.infinite = true;
    return limits;
}
