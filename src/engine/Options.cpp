// The UCI options, read from the settings table: the lines that list them and setting one by name.

#include "engine/Options.h"

#include <cstdint>

#include "search/SearchParams.h"
#include "search/Worker.h"
#include "util/Text.h"

namespace {

// A tuning build's search constant set by name (any case); false for no such constant. The note
// when the value is out of range.
bool SetTunable(const std::string& name, const std::string& value, std::string& note) {
    for (const TunableParam& p : TunableParams()) {
        if (ToLower(name) != ToLower(p.name)) continue;
        // Text that is no number reads as min - 1, which the range test then refuses. The widening
        // to 64 bits keeps that subtraction from overflowing.
        const int64_t number = ParseInteger(ToLower(Trim(value)), int64_t(p.min) - 1);
        if (number < p.min || number > p.max) {
            note = "option " + std::string(p.name) + " takes a whole number from " +
                   std::to_string(p.min) + " to " + std::to_string(p.max) + ", not \"" + value +
                   "\"; it stays " + std::to_string(*p.value);
            // True although nothing changed: the name was found, and the note tells of the refused
            // value.
            return true;
        }
        *p.value = int(number);
        InitSearchTables();  // the tables built from the constants
        return true;
    }
    // Lets SetOption report the name as unknown.
    return false;
}

}  // namespace

std::vector<std::string> OptionLines(const Engine& engine) {
    std::vector<std::string> lines;
    const Settings& settings = engine.settings;
    for (const SettingDef& def : AllSettings()) {
        // A setting without a UCI name is not offered as an option.
        if (!def.uciName) continue;
        std::string line = std::string("option name ") + def.uciName;
        switch (def.kind) {
            case SettingKind::Text: {
                // The table holds pointers to members of Settings, and kind says which of them to
                // follow: text, number or flag.
                const std::string& text = settings.*def.text;
                // UCI writes an empty string default as "<empty>", since nothing after "default"
                // would be ambiguous.
                line += " type string default " + (text.empty() ? "<empty>" : text);
                break;
            }
            case SettingKind::Spin:
                line += " type spin default " + std::to_string(settings.*def.number) + " min " +
                        std::to_string(def.min) + " max " + std::to_string(def.max);
                break;
            case SettingKind::Check:
                line +=
                    std::string(" type check default ") + (settings.*def.flag ? "true" : "false");
                break;
            case SettingKind::Button:
                line += " type button";
                break;
        }
        lines.push_back(line);
    }
    // The search constants are listed as spin options too, under the names that SetTunable looks
    // up.
    for (const TunableParam& p : TunableParams())
        lines.push_back(std::string("option name ") + p.name + " type spin default " +
                        std::to_string(*p.value) + " min " + std::to_string(p.min) + " max " +
                        std::to_string(p.max));
    return lines;
}

std::string SetOption(Engine& engine, const std::string& name, const std::string& value) {
    // The settings table is asked first, so a search constant is reached only by a name that no
    // option has.
    const SettingDef* found = FindOption(name);
    if (!found) {
        std::string note;
        if (SetTunable(name, value, note)) return note;
        return "unknown option \"" + name + "\"";
    }
    const SettingDef& def = *found;
    Settings& settings = engine.settings;
    // Copied before anything is written, so that onChange can compare the old settings with the
    // new ones or go back to them.
    const Settings before = settings;
    const std::string text = ToLower(Trim(value));
    switch (def.kind) {
        case SettingKind::Text:
            // Stores the value as given, not the trimmed lower-case text, because case matters in
            // file paths.
            settings.*def.text = value;
            break;
        case SettingKind::Button:
            // A button stores nothing; its whole effect is its onChange below.
            break;
        case SettingKind::Check:
            // A refused value returns from here, so the setting stays and onChange does not run.
            if (text != "true" && text != "false")
                return "option " + std::string(def.uciName) + " takes true or false, not \"" +
                       value + "\"; it stays " + (settings.*def.flag ? "true" : "false");
            settings.*def.flag = text == "true";
            break;
        case SettingKind::Spin: {
            // As with the constants, the fallback lies just below the range: for a minimum of 1,
            // "abc" reads as 0 and is refused.
            const int64_t number = ParseInteger(text, def.min - 1);
            if (number < def.min || number > def.max)
                return "option " + std::string(def.uciName) + " takes a whole number from " +
                       std::to_string(def.min) + " to " + std::to_string(def.max) + ", not \"" +
                       value + "\"; it stays " + std::to_string(settings.*def.number);
            // The range is tested on the number as typed; what is kept is the result of
            // StoredNumber, which may be read back by OptionLines.
            settings.*def.number = StoredNumber(def, number);
            break;
        }
    }
    // Runs after the new value is in place, also when it equals the old one. The note it returns
    // goes to the caller.
    return def.onChange ? def.onChange(engine, before) : "";
}
