#pragma once
// Self-play games kept compactly: the start position and result, then each ply's move and search
// score in four bytes (docs/training-data.md gives the byte layout); writing, reading, replaying.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/PackedPosition.h"

// The first bytes of a game file.
inline constexpr std::string_view GameFileMagic = "NVXGAME1";

// One ply of a game: the move played and the search's score of the position before it (internal
// units, White's view).
struct GamePly {
    Move move;
    int32_t score;
};

// One game: where it started, how it ended and what was played.
struct RecordedGame {
    Position start;
    int result = ResultDraw;  // ResultLoss..ResultWin, White's view
    std::vector<GamePly> plies;
};

// A game's bytes (start record, ply count, plies), appended to out (a file starts with the magic
// before its first game); at most 65535 plies are kept.
void AppendGameBytes(const RecordedGame& game, std::string& out);

// Reads the games of a game file's bytes (magic first) one by one.
class GameFileReader {
  public:
    explicit GameFileReader(std::string_view fileBytes);

    // The next game; false at the end of the bytes, at a cut-off last game, or at bytes that are
    // no game (error() then says why and where).
    bool Next(RecordedGame& game);

    // Why reading stopped before the end, or "".
    const std::string& Error() const { return error; }

    // Whether reading stopped at a last game cut off by the end of the bytes (a run stopped while
    // it wrote), rather than at bytes that are no game.
    bool CutOff() const { return cutOff; }

    // Bytes of the file up to the end of the last whole game read.
    size_t WholeLength() const { return offset; }

  private:
    std::string_view bytes;
    size_t offset = 0;
    std::string error;
    bool cutOff = false;
};

// Whether the bytes start like a game file.
inline bool IsGameFile(std::string_view bytes) { return bytes.substr(0, 8) == GameFileMagic; }

// Plays a game's moves from its start, calling visit(position, ply) before each move; stops with
// the reason at the first move that is not legal there, else returns "".
template <class Visit>
std::string ReplayGame(const RecordedGame& game, Visit visit);

// The legal move of pos whose from, to, promotion and capture bits are those of move, or 0.
Move FindLegalMove(const Position& pos, Move move);

template <class Visit>
std::string ReplayGame(const RecordedGame& game, Visit visit) {
    Position pos = game.start;
    for (size_t i = 0; i < game.plies.size(); i++) {
        const Move move = FindLegalMove(pos, game.plies[i].move);
        if (move == 0)
            return "ply " + std::to_string(i + 1) + ": " + MoveToText(game.plies[i].move) +
                   " is not legal in " + pos.Fen();
        visit(pos, GamePly{move, game.plies[i].score});
        UndoInfo undo;
        pos.MakeMove(move, undo);
    }
    return "";
}
