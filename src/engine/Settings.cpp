// Settings: the lines of the configuration file.

#include "engine/Settings.h"

#include <cstdint>

#include "util/Text.h"

// Configuration lines are applied one at a time to a Settings object, with nothing remembered
// between calls, so a later valid line for the same key wins. Each line is split at "=", the key
// is matched in upper case, and the value is kept both as written and lowered, for the branch to
// pick from. Sizes that must be powers of two pass through the rounding function here, which the
// Hash option shares.
int FloorPowerOfTwo(int value) {
    // Testing against value / 2 before doubling keeps p from overflowing. For 100, p doubles up to
    // 32 (<= 50), becomes 64 and stops. A value below 1 gives 1.
    int p = 1;
    while (p <= value / 2) p *= 2;
    return p;
}

std::string ApplyConfigurationLine(Settings& settings, const std::string& rawLine) {
    std::string line = Trim(rawLine);
    // Blank lines and "#" comments leave before the split, so they never raise the message about a
    // missing value.
    if (line.empty() || line[0] == '#') return "";
    std::string rest = line;
    std::string key = ToUpper(ExtractToken(rest, '='));
    const std::string text = Trim(rest);  // as written, for paths
    std::string value = ToLower(text);
    // An empty SYZYGY_PATH switches the local tablebases off.
    std::string message =
        value.empty() && key != "SYZYGY_PATH" ? "Illegal ini null value for setting " + key : "";
    // Parsed once for all keys, as 64 bits, so that the range tests see the full number before it
    // is cast to int.
    int64_t number = ParseInteger(value, 0);
    auto inRange = [number](int64_t lo, int64_t hi) { return number >= lo && number <= hi; };
    // A check setting takes true or false; anything else leaves it.
    auto setCheck = [&value](bool& field) {
        if (value == "true" || value == "false") field = value == "true";
    };

    if (key == "HASH_SIZE") {
        if (inRange(1, 65536)) settings.hashSizeMb = FloorPowerOfTwo(int(number));
    } else if (key == "SYZYGY_MIN_TIME_LEFT") {
        if (inRange(1, 3600)) settings.syzygyMinTimeLeft = int(number);
    } else if (key == "ONLINE_SYZYGY") {
        setCheck(settings.onlineSyzygy);
    } else if (key == "MOVE_OVERHEAD") {
        if (inRange(0, 5000)) settings.moveOverhead = int(number);
    } else if (key == "PAWN_HASH_SIZE") {
        // The file counts in units of 1024 entries: 5 is rounded to 4 and stored as 4096, still a
        // power of two.
        if (inRange(1, 1024)) settings.pawnHashEntries = FloorPowerOfTwo(int(number)) * 1024;
    } else if (key == "MATERIAL_HASH_SIZE") {
        if (inRange(1, 1024)) settings.materialHashEntries = FloorPowerOfTwo(int(number)) * 1024;
    } else if (key == "DEFAULT_MOVE_TIME") {
        if (inRange(0, 3600)) settings.defaultMoveTime = int(number);
    } else if (key == "SYZYGY_URL") {
        settings.syzygyUrl = value;
    } else if (key == "MIN_TIME_TO_SHOW_STATS") {
        if (inRange(0, 3600000)) settings.minTimeToShowStats = int(number);
    } else if (key == "MIN_TIME_TO_SHOW_MOVE_STATS") {
        if (inRange(0, 3600000)) settings.minTimeToShowMoveStats = int(number);
    } else if (key == "THREADS") {
        if (inRange(1, 1024)) settings.threads = int(number);
    } else if (key == "TESTSUITE_ITERATIONS") {
        if (inRange(1, 10)) settings.testsuiteIterations = int(number);
    } else if (key == "SYZYGY_PATH") {
        // Both a blank value and "<empty>" clear the path; otherwise its letter case is kept.
        settings.syzygyPath = text == "<empty>" ? "" : text;
    } else if (key == "SYZYGY_PROBE_DEPTH") {
        if (inRange(1, 100)) settings.syzygyProbeDepth = int(number);
    } else if (key == "SYZYGY_PROBE_LIMIT") {
        if (inRange(0, 7)) settings.syzygyProbeLimit = int(number);
    } else if (key == "EVAL_FILE") {
        if (!text.empty()) settings.evalFile = text;
    } else if (key == "USE_NNUE") {
        setCheck(settings.useNnue);
    } else if (key == "UCI_CHESS960") {
        setCheck(settings.chess960);
    } else if (key == "UCI_LIMIT_STRENGTH") {
        setCheck(settings.limitStrength);
    } else if (key == "UCI_ELO") {
        if (inRange(MinLevelElo, MaxLevelElo)) settings.elo = int(number);
    } else if (key == "UCI_SHOW_WDL") {
        setCheck(settings.showWdl);
    } else if (key == "SYZYGY_50_MOVE_RULE") {
        setCheck(settings.syzygy50MoveRule);
    }
    // Reports a missing value only: an unknown key that has a value, or a number out of range,
    // passes silently.
    return message;
}
