// Fuzz target: the lines of Norvex.ini, through ApplyConfigurationLine and Engine::Configure.
// Every setting stays within its range, a line changes at most one setting, a line reported as
// having no value sets at most its setting's empty value (0 or no text, as the configuration
// tests require), and the engine gives the same message and settings, its tables following the
// sizes set (sizes above the caps below are checked on the settings alone, to keep runs small).

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/Engine.h"

namespace {

constexpr size_t MaxLines = 16;
constexpr int MaxHashMb = 8;
constexpr int MaxCacheEntries = 64 * 1024;

bool PowerOfTwo(int64_t v) { return v > 0 && (v & (v - 1)) == 0; }

void CheckRanges(const Settings& s) {
    FUZZ_CHECK(PowerOfTwo(s.hashSizeMb) && s.hashSizeMb <= 65536);
    FUZZ_CHECK(s.syzygyMinTimeLeft >= 1 && s.syzygyMinTimeLeft <= 3600);
    FUZZ_CHECK(s.moveOverhead >= 0 && s.moveOverhead <= 5000);
    FUZZ_CHECK(PowerOfTwo(s.pawnHashEntries) && s.pawnHashEntries >= 1024 &&
               s.pawnHashEntries <= 1024 * 1024);
    FUZZ_CHECK(PowerOfTwo(s.materialHashEntries) && s.materialHashEntries >= 1024 &&
               s.materialHashEntries <= 1024 * 1024);
    FUZZ_CHECK(s.defaultMoveTime >= 0 && s.defaultMoveTime <= 3600);
    FUZZ_CHECK(s.minTimeToShowStats >= 0 && s.minTimeToShowStats <= 3600000);
    FUZZ_CHECK(s.minTimeToShowMoveStats >= 0 && s.minTimeToShowMoveStats <= 3600000);
    FUZZ_CHECK(s.testsuiteIterations >= 1 && s.testsuiteIterations <= 10);
}

// How many settings differ.
int Changes(const Settings& a, const Settings& b) {
    return (a.hashSizeMb != b.hashSizeMb) + (a.syzygyMinTimeLeft != b.syzygyMinTimeLeft) +
           (a.onlineSyzygy != b.onlineSyzygy) + (a.moveOverhead != b.moveOverhead) +
           (a.pawnHashEntries != b.pawnHashEntries) +
           (a.materialHashEntries != b.materialHashEntries) +
           (a.defaultMoveTime != b.defaultMoveTime) + (a.syzygyUrl != b.syzygyUrl) +
           (a.minTimeToShowStats != b.minTimeToShowStats) +
           (a.minTimeToShowMoveStats != b.minTimeToShowMoveStats) +
           (a.testsuiteIterations != b.testsuiteIterations) + (a.multiPV != b.multiPV) +
           (a.ponder != b.ponder);
}

// Whether every setting that differs has its empty value: 0, or no text.
bool OnlyEmptied(const Settings& a, const Settings& b) {
    return (a.moveOverhead == b.moveOverhead || a.moveOverhead == 0) &&
           (a.defaultMoveTime == b.defaultMoveTime || a.defaultMoveTime == 0) &&
           (a.minTimeToShowStats == b.minTimeToShowStats || a.minTimeToShowStats == 0) &&
           (a.minTimeToShowMoveStats == b.minTimeToShowMoveStats ||
            a.minTimeToShowMoveStats == 0) &&
           (a.syzygyUrl == b.syzygyUrl || a.syzygyUrl.empty()) && a.hashSizeMb == b.hashSizeMb &&
           a.syzygyMinTimeLeft == b.syzygyMinTimeLeft && a.onlineSyzygy == b.onlineSyzygy &&
           a.pawnHashEntries == b.pawnHashEntries &&
           a.materialHashEntries == b.materialHashEntries &&
           a.testsuiteIterations == b.testsuiteIterations;
}

Settings SmallSettings() {
    Settings s;
    s.hashSizeMb = 1;
    s.pawnHashEntries = s.materialHashEntries = 1024;
    return s;
}

Engine& FuzzEngine() {
    static Engine* engine = [] {
        auto* e = new Engine;
        e->settings = SmallSettings();
        e->NewGame();
        e->MainWorker().ResizeCaches(1024, 1024);
        return e;
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitializeForFuzzing();
    FuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine& engine = FuzzEngine();
    // Back to the small tables, through the configuration lines themselves.
    engine.Configure("HASH_SIZE=1");
    engine.Configure("PAWN_HASH_SIZE=1");
    engine.Configure("MATERIAL_HASH_SIZE=1");
    engine.settings = SmallSettings();
    Settings settings = SmallSettings();

    for (const std::string& line : InputLines(InputText(data, size), MaxLines)) {
        const Settings before = settings;
        const std::string message = ApplyConfigurationLine(settings, line);
        CheckRanges(settings);
        FUZZ_CHECK(Changes(settings, before) <= 1);
        if (!message.empty())
            FUZZ_CHECK(Changes(settings, before) == 0 || OnlyEmptied(settings, before));
        if (settings.hashSizeMb > MaxHashMb || settings.pawnHashEntries > MaxCacheEntries ||
            settings.materialHashEntries > MaxCacheEntries) {
            settings = before;  // too large for a fuzz run: the engine does not get this line
            continue;
        }
        const std::string engineMessage = engine.Configure(line).fault;
        FUZZ_CHECK(engineMessage == message);
        FUZZ_CHECK(Changes(engine.settings, settings) == 0);
    }
    return 0;
}
