#pragma once
// The UCI options: what "uci" lists and what "setoption" changes.

#include <string>
#include <vector>

#include "engine/Engine.h"

// The "option name ..." lines of the options, with the engine's current values as defaults.
std::vector<std::string> OptionLines(const Engine& engine);

// Sets an option by name (any case, words separated by single spaces) to the value text (empty
// for a button). Returns "" or a note: an unknown name, a value that is not one of the option's
// values (the old value stays), or what the change did (the tables a new SyzygyPath found).
std::string SetOption(Engine& engine, const std::string& name, const std::string& value);
