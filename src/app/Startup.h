#pragma once
// Start-up: the tables, the configuration file, the command-line modes and the run.

#include <string>

#include "engine/Engine.h"

// Usage: the usage text asked for (on standard output, exit 0); BadArguments: a command without
// its argument or an unknown one (the usage on standard error, exit 2).
enum class StartMode { Console, Bench, Perft, Think, View, Datagen, Annotate, Usage, BadArguments };

// Chooses the start mode from the command-line arguments (program path not included).
StartMode ChooseStartMode(int argc, const char* const* argv);

// Reads Norvex.ini from the working directory into the engine, if there is one.
void ReadConfiguration(Engine& engine);

// Builds every constant table, in start-up order.
void InitializeEngine();

// The whole run after the tables are built; returns the exit code.
int StartUp(int argc, const char* const* argv);
