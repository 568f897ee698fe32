// Settings: the table of every setting, and the lines of the configuration file.

#include "engine/Settings.h"

#include <algorithm>

#include "engine/Engine.h"
#include "eval/Material.h"
#include "eval/Network.h"
#include "eval/Pawns.h"
#include "search/PlayingLevel.h"
#include "util/Text.h"

namespace {

using Kind = SettingKind;

// What changes do beyond their field.
std::string ResizeHash(Engine& e, const Settings&) { return e.ResizeHash(e.settings.hashSizeMb); }
// The comma runs the call for its effect and then yields "", so this change leaves no note for the
// user; ResizeHash above passes on the note it gets instead.
std::string SetThreads(Engine& e, const Settings&) { return e.SetThreads(e.settings.threads), ""; }
// The setting behind this is a button without a field, so the call is the whole effect and neither
// the new nor the old settings are looked at.
std::string ClearHash(Engine& e, const Settings&) { return e.ClearHash(), ""; }
// Shared by the pawn and material cache rows, so a change to either one runs the same call.
std::string ResizeCaches(Engine& e, const Settings&) { return e.ResizeCaches(), ""; }
std::string LoadTables(Engine& e, const Settings&) {
    return e.SetSyzygyPath(e.settings.syzygyPath);
}
std::string UseNnue(Engine& e, const Settings&) { return e.SetUseNnue(e.settings.useNnue), ""; }
std::string Chess960(Engine& e, const Settings&) { return e.SetChess960(e.settings.chess960), ""; }

// The net is read before it is taken: a file refused leaves the net (and its name) in force.
std::string LoadNet(Engine& e, const Settings& before) {
    // Copied out first, because the field already holds the new name here and the next line
    // overwrites it.
    const std::string path = e.settings.evalFile;
    e.settings.evalFile = before.evalFile;
    return e.SetEvalFile(path);
}

// clang-format off
const SettingDef Table[] = {
    {.uciName = "Hash", .iniKey = "HASH_SIZE", .kind = Kind::Spin, .min = 1, .max = 65536,
     .defaultValue = 128, .number = &Settings::hashSizeMb, .numberForm = NumberForm::PowerOfTwo,
     .onChange = ResizeHash},
    {.uciName = "Threads", .iniKey = "THREADS", .kind = Kind::Spin, .min = 1, .max = MaxThreads,
     .defaultValue = 1, .number = &Settings::threads, .onChange = SetThreads},
    {.uciName = "Clear Hash", .iniKey = nullptr, .kind = Kind::Button, .onChange = ClearHash},
    {.uciName = "Ponder", .iniKey = nullptr, .kind = Kind::Check, .defaultValue = 0,
     .flag = &Settings::ponder},
    {.uciName = "MultiPV", .iniKey = nullptr, .kind = Kind::Spin, .min = 1, .max = 256,
     .defaultValue = 1, .number = &Settings::multiPV},
    {.uciName = "MoveOverhead", .iniKey = "MOVE_OVERHEAD", .kind = Kind::Spin, .min = 0,
     .max = 5000, .defaultValue = 1, .number = &Settings::moveOverhead},
    {.uciName = "OnlineSyzygy", .iniKey = "ONLINE_SYZYGY", .kind = Kind::Check, .defaultValue = 0,
     .flag = &Settings::onlineSyzygy},
    {.uciName = "SyzygyMinTimeLeft", .iniKey = "SYZYGY_MIN_TIME_LEFT", .kind = Kind::Spin,
     .min = 1, .max = 3600, .defaultValue = 10, .number = &Settings::syzygyMinTimeLeft},
    {.uciName = "SyzygyPath", .iniKey = "SYZYGY_PATH", .kind = Kind::Text, .defaultText = "",
     .text = &Settings::syzygyPath, .textForm = TextForm::Path, .onChange = LoadTables},
    {.uciName = "SyzygyProbeDepth", .iniKey = "SYZYGY_PROBE_DEPTH", .kind = Kind::Spin, .min = 1,
     .max = 100, .defaultValue = 1, .number = &Settings::syzygyProbeDepth},
    {.uciName = "SyzygyProbeLimit", .iniKey = "SYZYGY_PROBE_LIMIT", .kind = Kind::Spin, .min = 0,
     .max = 7, .defaultValue = 7, .number = &Settings::syzygyProbeLimit},
    {.uciName = "Syzygy50MoveRule", .iniKey = "SYZYGY_50_MOVE_RULE", .kind = Kind::Check,
     .defaultValue = 1, .flag = &Settings::syzygy50MoveRule},
    {.uciName = "EvalFile", .iniKey = "EVAL_FILE", .kind = Kind::Text,
     .defaultText = EmbeddedNetName, .text = &Settings::evalFile, .textForm = TextForm::File,
     .onChange = LoadNet},
    {.uciName = "UseNNUE", .iniKey = "USE_NNUE", .kind = Kind::Check, .defaultValue = 1,
     .flag = &Settings::useNnue, .onChange = UseNnue},
    {.uciName = "UCI_Chess960", .iniKey = "UCI_CHESS960", .kind = Kind::Check, .defaultValue = 0,
     .flag = &Settings::chess960, .onChange = Chess960},
    {.uciName = "UCI_LimitStrength", .iniKey = "UCI_LIMIT_STRENGTH", .kind = Kind::Check,
     .defaultValue = 0, .flag = &Settings::limitStrength},
    {.uciName = "UCI_Elo", .iniKey = "UCI_ELO", .kind = Kind::Spin, .min = MinLevelElo,
     .max = MaxLevelElo, .defaultValue = MinLevelElo, .number = &Settings::elo},
    {.uciName = "UCI_ShowWDL", .iniKey = "UCI_SHOW_WDL", .kind = Kind::Check, .defaultValue = 0,
     .flag = &Settings::showWdl},
    // Norvex.ini alone.
    {.uciName = nullptr, .iniKey = "PAWN_HASH_SIZE", .kind = Kind::Spin, .min = 1, .max = 1024,
     .defaultValue = DefaultPawnEntries, .number = &Settings::pawnHashEntries,
     .numberForm = NumberForm::PowerOfTwoKilo, .onChange = ResizeCaches},
    {.uciName = nullptr, .iniKey = "MATERIAL_HASH_SIZE", .kind = Kind::Spin, .min = 1,
     .max = 1024, .defaultValue = DefaultMaterialEntries, .number = &Settings::materialHashEntries,
     .numberForm = NumberForm::PowerOfTwoKilo, .onChange = ResizeCaches},
    {.uciName = nullptr, .iniKey = "DEFAULT_MOVE_TIME", .kind = Kind::Spin, .min = 0, .max = 3600,
     .defaultValue = 5, .number = &Settings::defaultMoveTime},
    {.uciName = nullptr, .iniKey = "SYZYGY_URL", .kind = Kind::Text,
     .defaultText = "https://tablebase.lichess.ovh/standard?fen=", .text = &Settings::syzygyUrl,
     .textForm = TextForm::Address},
    {.uciName = nullptr, .iniKey = "MIN_TIME_TO_SHOW_STATS", .kind = Kind::Spin, .min = 0,
     .max = 3600000, .defaultValue = 500, .number = &Settings::minTimeToShowStats},
    {.uciName = nullptr, .iniKey = "MIN_TIME_TO_SHOW_MOVE_STATS", .kind = Kind::Spin, .min = 0,
     .max = 3600000, .defaultValue = 5000, .number = &Settings::minTimeToShowMoveStats},
    {.uciName = nullptr, .iniKey = "TESTSUITE_ITERATIONS", .kind = Kind::Spin, .min = 1,
     .max = 10, .defaultValue = 3, .number = &Settings::testsuiteIterations},
};
// clang-format on

}  // namespace

// Walks the table and writes each default through the row's member pointer. The numbers and flags
// of Settings have no initialisers of their own, so a new field needs a row here or it starts out
// indeterminate. No onChange runs: only the fields are filled.
Settings::Settings() {
    for (const SettingDef& def : Table) {
        // The default goes in without StoredNumber, so a row with a rounded or multiplied form
        // must state it as kept: the pawn cache's default is a count of entries, while its range
        // of 1 to 1024 is in thousands.
        if (def.number) this->*def.number = int(def.defaultValue);
        if (def.flag) this->*def.flag = def.defaultValue != 0;
        if (def.text) this->*def.text = def.defaultText;
    }
}

// The span views the static table itself, so it and pointers to its rows stay valid for the whole
// run.
std::span<const SettingDef> AllSettings() { return Table; }

// Both names are lower-cased before the comparison, so "hash" finds "Hash". Rows without a UCI
// name are passed over before their null name can be read.
const SettingDef* FindOption(std::string_view uciName) {
    const std::string name = ToLower(std::string(uciName));
    for (const SettingDef& def : Table)
        if (def.uciName && ToLower(def.uciName) == name) return &def;
    return nullptr;
}

// Only the key asked for is upper-cased, so a key in the table must be written in capitals or it
// can never match.
const SettingDef* FindIniKey(std::string_view key) {
    const std::string upper = ToUpper(std::string(key));
    for (const SettingDef& def : Table)
        if (def.iniKey && upper == def.iniKey) return &def;
    return nullptr;
}

// An unknown name gives 0 to 0, and so does a setting that has only a configuration key, since the
// lookup goes by UCI name; check, button and text rows carry no range and give the same.
SettingRange OptionRange(std::string_view uciName) {
    const SettingDef* def = FindOption(uciName);
    return def ? SettingRange{def->min, def->max} : SettingRange{0, 0};
}

// Comparing with half the value keeps the doubling from overflowing near the top of int. For 100
// the half is 50, so p doubles from 32 to 64 and stops there. A value of 0 or less gives 1.
int FloorPowerOfTwo(int value) {
    int p = 1;
    while (p <= value / 2) p *= 2;
    return p;
}

// The caller checks the range first, since the number is narrowed to int here. A hash size of 100
// is kept as 64, and a pawn cache size of 3 becomes 2 * 1024 = 2048 entries.
int StoredNumber(const SettingDef& def, int64_t given) {
    switch (def.numberForm) {
        case NumberForm::PowerOfTwo:
            return FloorPowerOfTwo(int(given));
        case NumberForm::PowerOfTwoKilo:
            return FloorPowerOfTwo(int(given)) * 1024;
        case NumberForm::AsGiven:
            break;
    }
    return int(given);
}

// Compares values as kept, so hash sizes given as 64 and as 100 count as equal. A row sets at most
// one of the three pointers, and a button, with none, falls through to false.
bool Differs(const SettingDef& def, const Settings& a, const Settings& b) {
    if (def.number) return a.*def.number != b.*def.number;
    if (def.flag) return a.*def.flag != b.*def.flag;
    if (def.text) return a.*def.text != b.*def.text;
    return false;
}

// Only the fields change here; onChange is not called, and named tells the caller which setting
// the line was about.
std::string ApplyConfigurationLine(Settings& settings, const std::string& rawLine,
                                   const SettingDef** named) {
    // Cleared before any return, so a blank line or a comment cannot leave the caller with an
    // earlier line's setting.
    if (named) *named = nullptr;
    std::string line = Trim(rawLine);
    if (line.empty() || line[0] == '#') return "";
    std::string rest = line;
    const std::string key = ToUpper(ExtractToken(rest, '='));
    const std::string text = Trim(rest);  // as written, for paths
    // Numbers, flags and addresses are read from this lower-cased copy; paths and file names use
    // the text above, since case can matter in a file system.
    const std::string value = ToLower(text);
    const SettingDef* def = FindIniKey(key);
    // An empty path switches the local tablebases off.
    const bool emptyAllowed = def && def->text && def->textForm == TextForm::Path;
    // Worked out before the key is checked, so an unknown key without a value is reported too,
    // while an unknown key with a value passes silently.
    std::string fault =
        value.empty() && !emptyAllowed ? "Illegal ini null value for setting " + key : "";
    if (!def) return fault;
    if (named) *named = def;
    switch (def->kind) {
        case SettingKind::Spin: {
            const int64_t number = ParseInteger(value, 0);
            // The range is tested in the units given, before StoredNumber multiplies: a pawn cache
            // size of 1024 passes and is kept as 1048576 entries.
            if (number >= def->min && number <= def->max)
                settings.*def->number = StoredNumber(*def, number);
            break;
        }
        case SettingKind::Check:
            // A check setting takes true or false; anything else leaves it.
            if (value == "true" || value == "false") settings.*def->flag = value == "true";
            break;
        case SettingKind::Text:
            switch (def->textForm) {
                case TextForm::Path:
                    // An empty text arrives here as well, so both spellings end as "".
                    settings.*def->text = text == "<empty>" ? "" : text;
                    break;
                case TextForm::File:
                    if (!text.empty()) settings.*def->text = text;
                    break;
                case TextForm::Address:
                    settings.*def->text = value;
                    break;
            }
            break;
        // No button in the table has a configuration key, so a line cannot name one; the case
        // completes the switch.
        case SettingKind::Button:
            break;
    }
    return fault;
}
