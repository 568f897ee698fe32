// The UCI options: their table, the lines that list them and setting one by name.

#include "engine/Options.h"

#include <cstdint>

#include "search/SearchParams.h"
#include "search/Worker.h"
#include "util/Text.h"

namespace {

enum class Kind { Spin, Check, Button, String };

// One option. Spin options have a range; the accessors read and write the engine's value
// (a string option's value through the text accessors instead).
struct Option {
    const char* name;
    Kind kind;
    int64_t min, max;
    int64_t (*get)(const Engine& engine);
    std::string (*set)(Engine& engine, int64_t value);  // returns a message ("" when none)
    std::string (*getText)(const Engine& engine) = nullptr;
    std::string (*setText)(Engine& engine, const std::string& value) = nullptr;
};

std::string Done() { return ""; }

// clang-format off
const Option Options[] = {
    {"Hash", Kind::Spin, 1, 65536,
     [](const Engine& e) { return int64_t(e.settings.hashSizeMb); },
     [](Engine& e, int64_t v) { return e.ResizeHash(FloorPowerOfTwo(int(v))); }},
    {"Threads", Kind::Spin, 1, MaxThreads,
     [](const Engine& e) { return int64_t(e.Threads()); },
     [](Engine& e, int64_t v) { return e.SetThreads(int(v)), Done(); }},
    {"Clear Hash", Kind::Button, 0, 0,
     [](const Engine&) { return int64_t(0); },
     [](Engine& e, int64_t) { return e.ClearHash(), Done(); }},
    {"Ponder", Kind::Check, 0, 1,
     [](const Engine& e) { return int64_t(e.settings.ponder); },
     [](Engine& e, int64_t v) { return e.settings.ponder = v != 0, Done(); }},
    {"MultiPV", Kind::Spin, 1, 256,
     [](const Engine& e) { return int64_t(e.settings.multiPV); },
     [](Engine& e, int64_t v) { return e.settings.multiPV = int(v), Done(); }},
    {"MoveOverhead", Kind::Spin, 0, 5000,
     [](const Engine& e) { return int64_t(e.settings.moveOverhead); },
     [](Engine& e, int64_t v) { return e.settings.moveOverhead = int(v), Done(); }},
    {"OnlineSyzygy", Kind::Check, 0, 1,
     [](const Engine& e) { return int64_t(e.settings.onlineSyzygy); },
     [](Engine& e, int64_t v) { return e.settings.onlineSyzygy = v != 0, Done(); }},
    {"SyzygyMinTimeLeft", Kind::Spin, 1, 3600,
     [](const Engine& e) { return int64_t(e.settings.syzygyMinTimeLeft); },
     [](Engine& e, int64_t v) { return e.settings.syzygyMinTimeLeft = int(v), Done(); }},
    {"SyzygyPath", Kind::String, 0, 0, nullptr, nullptr,
     [](const Engine& e) { return e.settings.syzygyPath; },
     [](Engine& e, const std::string& v) { return e.SetSyzygyPath(v); }},
    {"SyzygyProbeDepth", Kind::Spin, 1, 100,
     [](const Engine& e) { return int64_t(e.settings.syzygyProbeDepth); },
     [](Engine& e, int64_t v) { return e.settings.syzygyProbeDepth = int(v), Done(); }},
    {"SyzygyProbeLimit", Kind::Spin, 0, 7,
     [](const Engine& e) { return int64_t(e.settings.syzygyProbeLimit); },
     [](Engine& e, int64_t v) { return e.settings.syzygyProbeLimit = int(v), Done(); }},
    {"Syzygy50MoveRule", Kind::Check, 0, 1,
     [](const Engine& e) { return int64_t(e.settings.syzygy50MoveRule); },
     [](Engine& e, int64_t v) { return e.settings.syzygy50MoveRule = v != 0, Done(); }},
    {"EvalFile", Kind::String, 0, 0, nullptr, nullptr,
     [](const Engine& e) { return e.settings.evalFile; },
     [](Engine& e, const std::string& v) { return e.SetEvalFile(v); }},
    {"UseNNUE", Kind::Check, 0, 1,
     [](const Engine& e) { return int64_t(e.settings.useNnue); },
     [](Engine& e, int64_t v) { return e.SetUseNnue(v != 0), Done(); }},
    {"UCI_Chess960", Kind::Check, 0, 1,
     [](const Engine& e) { return int64_t(e.settings.chess960); },
     [](Engine& e, int64_t v) { return e.SetChess960(v != 0), Done(); }},
    {"UCI_LimitStrength", Kind::Check, 0, 1,
     [](const Engine& e) { return int64_t(e.settings.limitStrength); },
     [](Engine& e, int64_t v) { return e.settings.limitStrength = v != 0, Done(); }},
    {"UCI_Elo", Kind::Spin, MinLevelElo, MaxLevelElo,
     [](const Engine& e) { return int64_t(e.settings.elo); },
     [](Engine& e, int64_t v) { return e.settings.elo = int(v), Done(); }},
    {"UCI_ShowWDL", Kind::Check, 0, 1,
     [](const Engine& e) { return int64_t(e.settings.showWdl); },
     [](Engine& e, int64_t v) { return e.settings.showWdl = v != 0, Done(); }},
};
// clang-format on

}  // namespace

std::vector<std::string> OptionLines(const Engine& engine) {
    std::vector<std::string> lines;
    for (const Option& o : Options) {
        std::string line = std::string("option name ") + o.name;
        if (o.kind == Kind::String) {
            const std::string text = o.getText(engine);
            lines.push_back(line + " type string default " + (text.empty() ? "<empty>" : text));
            continue;
        }
        const int64_t value = o.get(engine);
        switch (o.kind) {
            case Kind::Spin:
                line += " type spin default " + std::to_string(value) + " min " +
                        std::to_string(o.min) + " max " + std::to_string(o.max);
                break;
            case Kind::Check:
                line += std::string(" type check default ") + (value ? "true" : "false");
                break;
            case Kind::Button:
                line += " type button";
                break;
            case Kind::String:
                break;
        }
        lines.push_back(line);
    }
    for (const TunableParam& p : TunableParams())
        lines.push_back(std::string("option name ") + p.name + " type spin default " +
                        std::to_string(*p.value) + " min " + std::to_string(p.min) + " max " +
                        std::to_string(p.max));
    return lines;
}

std::string SetOption(Engine& engine, const std::string& name, const std::string& value) {
    for (const Option& o : Options) {
        if (ToLower(name) != ToLower(o.name)) continue;
        const std::string text = ToLower(Trim(value));
        switch (o.kind) {
            case Kind::String:
                return o.setText(engine, value);
            case Kind::Button:
                return o.set(engine, 0);
            case Kind::Check:
                if (text == "true" || text == "false") return o.set(engine, text == "true");
                return "info string option " + std::string(o.name) +
                       " takes true or false, not \"" + value + "\"; it stays " +
                       (o.get(engine) ? "true" : "false");
            case Kind::Spin: {
                const int64_t number = ParseInteger(text, o.min - 1);
                if (number >= o.min && number <= o.max) return o.set(engine, number);
                return "info string option " + std::string(o.name) + " takes a whole number from " +
                       std::to_string(o.min) + " to " + std::to_string(o.max) + ", not \"" + value +
                       "\"; it stays " + std::to_string(o.get(engine));
            }
        }
    }
    for (const TunableParam& p : TunableParams()) {
        if (ToLower(name) != ToLower(p.name)) continue;
        const int64_t number = ParseInteger(ToLower(Trim(value)), int64_t(p.min) - 1);
        if (number < p.min || number > p.max)
            return "info string option " + std::string(p.name) + " takes a whole number from " +
                   std::to_string(p.min) + " to " + std::to_string(p.max) + ", not \"" + value +
                   "\"; it stays " + std::to_string(*p.value);
        *p.value = int(number);
        InitSearchTables();  // the tables built from the constants
        return "";
    }
    return "info string unknown option \"" + name + "\"";
}
