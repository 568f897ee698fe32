#pragma once
// The engine's settings with their defaults, and the lines of the configuration file.

#include <string>

#include "eval/Material.h"
#include "eval/Network.h"
#include "eval/Pawns.h"
#include "search/PlayingLevel.h"

// Settings; built-in defaults, then Norvex.ini, then UCI options.
struct Settings {
    int hashSizeMb = 128;                      // HASH_SIZE, megabytes (power of two, 1..65536)
    int syzygyMinTimeLeft = 10;                // SYZYGY_MIN_TIME_LEFT, seconds
    bool onlineSyzygy = false;                 // ONLINE_SYZYGY: ask the online tablebase (opt-in)
    int moveOverhead = 1;                      // MOVE_OVERHEAD, milliseconds
    int pawnHashEntries = DefaultPawnEntries;  // PAWN_HASH_SIZE, entries
    int materialHashEntries = DefaultMaterialEntries;  // MATERIAL_HASH_SIZE, entries
    int defaultMoveTime = 5;                           // DEFAULT_MOVE_TIME, seconds
    std::string syzygyUrl = "https://tablebase.lichess.ovh/standard?fen=";  // SYZYGY_URL
    int minTimeToShowStats = 500;       // MIN_TIME_TO_SHOW_STATS, milliseconds
    int minTimeToShowMoveStats = 5000;  // MIN_TIME_TO_SHOW_MOVE_STATS, milliseconds
    int testsuiteIterations = 3;        // TESTSUITE_ITERATIONS
    int multiPV = 1;                    // MultiPV option: principal variations shown
    bool ponder = false;                // Ponder option: the GUI may send go ponder
    int threads = 1;                    // THREADS, search threads
    std::string syzygyPath;  // SYZYGY_PATH: table folders, ':' (Windows: ';') between; "" = none
    int syzygyProbeDepth =
        1;  // SYZYGY_PROBE_DEPTH: least remaining depth of a search probe, 1..100
    int syzygyProbeLimit = 7;      // SYZYGY_PROBE_LIMIT: most pieces of a probed position, 0..7
    bool syzygy50MoveRule = true;  // SYZYGY_50_MOVE_RULE: cursed wins and blessed losses are draws
    std::string evalFile =
        EmbeddedNetName;         // EVAL_FILE: the net file, "<embedded>" = the built-in net
    bool useNnue = true;         // USE_NNUE: evaluate with the net; false = the hand-written terms
    bool chess960 = false;       // UCI_CHESS960: castling written king takes own rook, X-FEN KQkq
    bool limitStrength = false;  // UCI_LIMIT_STRENGTH: play at the level of elo
    int elo = MinLevelElo;       // UCI_ELO: the playing level, MinLevelElo..MaxLevelElo
    bool showWdl = false;        // UCI_SHOW_WDL: info lines give win/draw/loss chances
};

// Largest power of two not above value (value >= 1).
int FloorPowerOfTwo(int value);

// Applies one "KEY=value" line of the configuration file; a value out of range is ignored.
// Returns the message for a line without a value, else "".
std::string ApplyConfigurationLine(Settings& settings, const std::string& line);
