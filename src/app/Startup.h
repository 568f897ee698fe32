#pragma once
// Start-up: the tables, the configuration file, the command-line modes and the run.

#include <string>

#include "engine/Engine.h"

enum class StartMode { Console, Bench, Perft, Think, View, Datagen, Usage };

// Chooses the start mode from the command-line arguments (program path not included).
StartMode ChooseStartMode(int argc, const char* const* argv);

// Reads Norvex.ini from the working directory into the engine, if there is one.
void ReadConfiguration(Engine& engine);

// Builds every constant table, in start-up order.
void InitializeEngine();

// The whole run after the tables are built; returns the exit code.
int StartUp(int argc, const char* const* argv);
