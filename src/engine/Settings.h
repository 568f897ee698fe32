#pragma once
// The engine's settings, and the one table that gives each its UCI option, its Norvex.ini key,
// kind, range, default and what a change does; the lines of the configuration file.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class Engine;

// Settings: the table's defaults, then Norvex.ini, then UCI options.
struct Settings {
    Settings();  // the defaults of the table

    int hashSizeMb;              // megabytes, a power of two
    int syzygyMinTimeLeft;       // seconds budgeted before the online tablebase is asked
    bool onlineSyzygy;           // ask the online tablebase (opt-in)
    int moveOverhead;            // milliseconds lost per move
    int pawnHashEntries;         // entries, a power of two
    int materialHashEntries;     // entries, a power of two
    int defaultMoveTime;         // seconds of the console's move command
    std::string syzygyUrl;       // the online tablebase's address, the FEN follows
    int minTimeToShowStats;      // milliseconds before info lines are shown (the console's)
    int minTimeToShowMoveStats;  // milliseconds before current-move lines are shown
    int testsuiteIterations;     // searches per test-suite position
    int multiPV;                 // principal variations shown
    bool ponder;                 // the GUI may send go ponder
    int threads;                 // search threads
    std::string syzygyPath;      // table folders, ':' (Windows: ';') between; "" = none
    int syzygyProbeDepth;        // least remaining depth of a search's table probe
    int syzygyProbeLimit;        // most pieces of a probed position
    bool syzygy50MoveRule;       // cursed wins and blessed losses count as draws
    std::string evalFile;        // the net file, "<embedded>" = the built-in net
    bool useNnue;                // evaluate with the net; false = the hand-written terms
    bool chess960;               // castling written king takes own rook, X-FEN KQkq
    bool limitStrength;          // play at the level of elo
    int elo;                     // the playing level
    bool showWdl;                // info lines give win/draw/loss chances
};

// What a setting holds: a whole number in a range, true or false, an action without a value, or
// a text.
enum class SettingKind { Spin, Check, Button, Text };

// How a number given to a setting is kept: as it is, as the largest power of two not above it,
// or as that power of two times 1024 (a cache's entries given in thousands).
enum class NumberForm { AsGiven, PowerOfTwo, PowerOfTwoKilo };

// How Norvex.ini's text for a setting is kept: a path as written ("" or "<empty>": none; an empty
// value is no fault), a file as written (an empty value leaves it), or a lower-cased address.
enum class TextForm { Path, File, Address };

// One setting. A number or flag setting names its field; a text setting its text field.
struct SettingDef {
    const char* uciName;  // the UCI option, nullptr when it has none
    const char* iniKey;   // the Norvex.ini key, nullptr when it has none
    SettingKind kind;
    int64_t min = 0, max = 0;      // a spin's range, in the units given
    int64_t defaultValue = 0;      // a spin's (as kept) or a check's (1 = true) default
    const char* defaultText = "";  // a text's default
    int Settings::*number = nullptr;
    bool Settings::*flag = nullptr;
    std::string Settings::*text = nullptr;
    NumberForm numberForm = NumberForm::AsGiven;
    TextForm textForm = TextForm::Path;
    // What a change does besides setting the field (a button: its action), once the field holds
    // the new value (before: the settings until then); returns a note for the user, or "".
    std::string (*onChange)(Engine& engine, const Settings& before) = nullptr;
};

// Every setting, in the order the UCI options are listed.
std::span<const SettingDef> AllSettings();

// The setting of a UCI option (any case) or of a Norvex.ini key (any case); nullptr for none.
const SettingDef* FindOption(std::string_view uciName);
const SettingDef* FindIniKey(std::string_view key);

// The range of a spin setting's UCI option (the hash size, the threads and the like read
// elsewhere take the same).
struct SettingRange {
    int64_t min, max;
};
SettingRange OptionRange(std::string_view uciName);

// Largest power of two not above value (value >= 1).
int FloorPowerOfTwo(int value);

// A number given to the setting, as the setting keeps it.
int StoredNumber(const SettingDef& def, int64_t given);

// Whether the setting's value differs between a and b (a button's never does).
bool Differs(const SettingDef& def, const Settings& a, const Settings& b);

// Applies one "KEY=value" line of the configuration file to the settings alone; a value out of
// range is ignored. Returns the fault of a line without a value, else ""; named receives the
// setting of the line's key (nullptr for a comment or an unknown key) when it is given.
std::string ApplyConfigurationLine(Settings& settings, const std::string& line,
                                   const SettingDef** named = nullptr);
