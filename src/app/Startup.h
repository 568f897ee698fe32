#pragma once
// Settings with their defaults, the configuration file, the command-line modes and the run.

#include <cstdint>
#include <string>

// Settings; built-in defaults, then Norvex.ini, then UCI options.
extern int HashSizeMb;               // HASH_SIZE, megabytes (power of two, 16..2048)
extern int SyzygyMinTimeLeft;        // SYZYGY_MIN_TIME_LEFT, seconds
extern bool OnlineSyzygy;            // ONLINE_SYZYGY
extern int MoveOverhead;             // MOVE_OVERHEAD, milliseconds
extern int PawnHashEntries;          // PAWN_HASH_SIZE, entries
extern int MaterialHashEntries;      // MATERIAL_HASH_SIZE, entries
extern int DefaultMoveTime;          // DEFAULT_MOVE_TIME, seconds
extern std::string SyzygyUrl;        // SYZYGY_URL
extern int MinTimeToShowStats;       // MIN_TIME_TO_SHOW_STATS, milliseconds
extern int MinTimeToShowMoveStats;   // MIN_TIME_TO_SHOW_MOVE_STATS, milliseconds
extern int TestsuiteIterations;      // TESTSUITE_ITERATIONS

enum class StartMode { Console, Bench, Perft, Think, View, Usage };

// Largest power of two not above value (value >= 1).
int FloorPowerOfTwo(int value);

// Chooses the start mode from the command-line arguments (program path not included).
StartMode ChooseStartMode(int argc, const char* const* argv);

// Applies one line of the configuration file.
void ApplyConfigurationLine(const std::string& line);

// Reads Norvex.ini from the working directory, if there is one.
void ReadConfiguration();

// Builds every constant table, in start-up order.
void InitializeEngine();

// The whole run after the tables are built; returns the exit code.
int StartUp(int argc, const char* const* argv);
