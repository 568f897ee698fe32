#pragma once
// Local Syzygy tablebases, read through the Fathom library: loading the tables of a path, the
// win/draw/loss probe of the search and the ranking of the root moves. A build without Fathom
// (NORVEX_SYZYGY off) compiles the same calls, which then never find a table.
//
// Threads: LoadSyzygy only while no search runs; ProbeWdl from any number of search threads;
// RankRootMoves from one thread at a time (the engine's main search thread), as Fathom's root
// probes share state.

#include <string>
#include <vector>

#include "board/Position.h"

// Win/draw/loss of a position for the side to move. A cursed win is a win that the fifty-move
// rule turns into a draw; a blessed loss is a loss it saves.
constexpr int TbLoss = -2;
constexpr int TbBlessedLoss = -1;
constexpr int TbDraw = 0;
constexpr int TbCursedWin = 1;
constexpr int TbWin = 2;

// Whether this build can read local tables.
bool SyzygyBuiltIn();

// Loads the tables in the folders of path (separated by ':', ';' on Windows) in place of the
// tables loaded before; an empty path switches them off. Returns a note with the number of tables
// found, or saying that none could be read (the engine goes on without); "" for an empty path.
std::string LoadSyzygy(const std::string& path);

// The path of the tables in use ("" when none) and the most pieces they cover (0 when none).
const std::string& SyzygyPathLoaded();
int SyzygyLargest();

// The win/draw/loss of pos into wdl. False, wdl unchanged, when the tables cannot answer: too
// many pieces, castling rights, a fifty-move counter above zero, or no table for the material.
bool ProbeWdl(const Position& pos, int& wdl);

// A root move as the tables rank it: higher ranks keep better results (a win that the
// fifty-move counter leaves time for ranks above a slower one, and so on down to losses).
struct TableRootMove {
    Move move;  // from, to and promotion type, as WithoutCaptureFlag gives them
    int rank;
    int wdl;  // TbLoss .. TbWin, the result the move keeps
};

// Ranks every legal move of pos by the distance-to-zero tables, or by the win/draw/loss tables
// where those are missing. hasRepeated: a position has occurred twice since the last capture or
// pawn move (a win must then make progress); use50MoveRule: cursed wins and blessed losses count
// as draws. False when the position is not in the tables (as for ProbeWdl, but any fifty-move
// counter).
bool RankRootMoves(const Position& pos, bool hasRepeated, bool use50MoveRule,
                   std::vector<TableRootMove>& moves);
