// The "go" command: its words turned into search limits.

#include "engine/GoCommand.h"

#include "util/Text.h"

namespace {

// The budget of a search without a time of its own: never reached.
constexpr int DefaultTime = 500000000;

}  // namespace

bool ParseGoCommand(std::string rest, const Position& pos, const Settings& settings, SearchLimits& limits,
                    bool& unlimited) {
    unlimited = false;
    rest = ToLower(rest);
    limits = FixedTimeLimits(DefaultTime);
    std::string word = ExtractToken(rest, ' ');
    if (word.empty() || word == "infinite") {
        unlimited = true;
        return true;
    }
    if (word == "depth") {
        int v = ParseInt(ExtractToken(rest, ' '), 0);
        if (v < 1) return false;
        limits.depthLimit = Min(v, MaxSearchDepth);
        return true;
    }
    if (word == "nodes") {
        int64_t v = ParseInteger(ExtractToken(rest, ' '), 0);
        if (v < 1) return false;
        limits.nodeLimit = v;
        return true;
    }
    int wtime = 0, btime = 0, winc = 0, binc = 0, movetime = 0, movestogo = 0;
    for (; !word.empty(); word = ExtractToken(rest, ' ')) {
        int* target = word == "wtime"       ? &wtime
                      : word == "btime"     ? &btime
                      : word == "winc"      ? &winc
                      : word == "binc"      ? &binc
                      : word == "movetime"  ? &movetime
                      : word == "movestogo" ? &movestogo
                                            : nullptr;
        if (target) *target = ParseInt(ExtractToken(rest, ' '), 0);
    }
    bool black = pos.sideToMove == Black;
    int time = black ? btime : wtime, inc = black ? binc : winc;
    limits.clockTime = time;
    if (movetime != 0) {
        limits.clockTime = limits.timeLimit = limits.extendedTime = movetime;
    } else {
        AllocateTimeBudget(limits, time, inc, movestogo, pos.gamePly, settings.moveOverhead);
    }
    if (limits.timeLimit < settings.moveOverhead) limits.timeLimit = 0;
    limits.extendedTime = Min(limits.extendedTime, limits.timeLimit);
    limits.stableTime = limits.timeLimit;
    return true;
}
