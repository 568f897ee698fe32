// Local Syzygy tablebases through Fathom (Debian's libfathom-dev, or in the binaries of make dist
// compiled in from Debian's source package): the calls of tbprobe.h with the position's
// bitboards, the count of the table files of a path, and the translation of Fathom's results into
// the engine's moves and win/draw/loss values.

#include "search/Tablebases.h"

#include <filesystem>
#include <fstream>
#include <set>

#if NORVEX_SYZYGY
#include <tbprobe.h>

#include <cstdio>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif
#endif

namespace {

#if NORVEX_SYZYGY
constexpr bool BuiltIn = true;
#else
constexpr bool BuiltIn = false;
#endif

#ifdef _WIN32
constexpr char PathSeparator = ';';
#else
constexpr char PathSeparator = ':';
#endif

std::string loadedPath;  // the path whose tables are in use, "" when none
int largest = 0;         // the most pieces of a table in use, 0 when none

// Whether a file name is that of a table: K, pieces, v, K, pieces, then .rtbw or .rtbz.
bool IsTableName(const std::string& name, std::string_view suffix) {
    if (name.size() < 3 + suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    const size_t v = stem.find('v');
    if (stem[0] != 'K' || v == std::string::npos || v + 1 >= stem.size() || stem[v + 1] != 'K')
        return false;
    for (size_t i = 0; i < stem.size(); i++)
        if (i != v && std::string_view("KQRBNP").find(stem[i]) == std::string_view::npos)
            return false;
    return true;
}

// The readable table files of the folders of path, by name (a name in two folders counts once),
// and the folders that could not be listed.
struct TableFiles {
    std::set<std::string> wdl, dtz;
    std::vector<std::string> unreadable;
};

// The folders of a path, without empty ones.
std::vector<std::string> Folders(const std::string& path) {
    std::vector<std::string> folders;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(PathSeparator, start);
        if (end == std::string::npos) end = path.size();
        if (end > start) folders.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

TableFiles CountTableFiles(const std::vector<std::string>& folders) {
    namespace fs = std::filesystem;
    TableFiles found;
    for (const std::string& folder : folders) {
        std::error_code error;
        fs::directory_iterator it(folder, error);
        if (error) {
            found.unreadable.push_back(folder);
            continue;
        }
        for (; it != fs::directory_iterator(); it.increment(error)) {
            const std::string name = it->path().filename().string();
            const bool wdl = IsTableName(name, ".rtbw"), dtz = IsTableName(name, ".rtbz");
            if (!(wdl || dtz) || !std::ifstream(it->path(), std::ios::binary)) continue;
            (wdl ? found.wdl : found.dtz).insert(name.substr(0, name.size() - 5));
        }
        if (error) found.unreadable.push_back(folder);
    }
    return found;
}

std::string JoinFolders(const std::vector<std::string>& folders, const std::string& separator) {
    std::string text;
    for (const std::string& folder : folders) text += (text.empty() ? "" : separator) + folder;
    return text;
}

#if NORVEX_SYZYGY

// Loads path into Fathom; returns the most pieces of its tables. Fathom writes a line to standard
// error for every table it lets go when a second path is loaded (on Windows only when that
// fails): the noise is sent to /dev/null. Its own notes on broken files are "info string" lines on
// standard output, flushed at once so that they come before the engine's next line.
int FathomInit(const std::string& path) {
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef _WIN32
    const bool ok = tb_init(path.c_str());
    std::fflush(stdout);
#else
    const int savedError = dup(2);
    const int sink = open("/dev/null", O_WRONLY);
    if (savedError >= 0 && sink >= 0) dup2(sink, 2);
    const bool ok = tb_init(path.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    if (savedError >= 0 && sink >= 0) dup2(savedError, 2);
    if (sink >= 0) close(sink);
    if (savedError >= 0) close(savedError);
#endif
    return ok ? int(TB_LARGEST) : 0;
}

// Whether pos can be in the tables at all: few enough pieces and no castling rights.
bool InTablesRange(const Position& pos) {
    return pos.castling == 0 && PopCount(pos.occupied) <= largest;
}

// Fathom's promotion codes (none, queen, rook, bishop, knight) as the engine's promotion types.
constexpr int PromotionFromFathom[5] = {0, Queen, Rook, Bishop, Knight};

// The result Fathom's score for a root move stands for.
int WdlOfRootScore(int score) {
    const int winValue = TB_VALUE_MATE - TB_MAX_MATE_PLY - 1;
    return score >= winValue        ? TbWin
           : score > TB_VALUE_DRAW  ? TbCursedWin
           : score == TB_VALUE_DRAW ? TbDraw
           : score > -winValue      ? TbBlessedLoss
                                    : TbLoss;
}

#endif

}  // namespace

bool SyzygyBuiltIn() { return BuiltIn; }

const std::string& SyzygyPathLoaded() { return loadedPath; }

int SyzygyLargest() { return largest; }

std::string LoadSyzygy(const std::string& path) {
    // Fathom's tables are never freed or loaded from an empty path: Debian's build crashes when
    // tables are loaded after tb_free, or probed after an empty tb_init. Switching off leaves
    // Fathom as it is and stops the probes here.
    loadedPath.clear();
    largest = 0;
    if (path.empty()) return "";
    if (!SyzygyBuiltIn())
        return "this build has no Syzygy support (Fathom left out); going on without "
               "local tablebases";
    // Fathom gets the folders without empty ones: Debian's build reads past the end of a path
    // that ends in a separator.
    const std::vector<std::string> folders = Folders(path);
    const TableFiles files = CountTableFiles(folders);
#if NORVEX_SYZYGY
    if (!folders.empty()) largest = FathomInit(JoinFolders(folders, std::string(1, PathSeparator)));
#endif
    const std::string unreadable = JoinFolders(files.unreadable, ", ");
    if (largest == 0 || files.wdl.empty()) {
        largest = 0;
        return "no Syzygy tables found in \"" + path + "\"" +
               (unreadable.empty() ? "" : " (cannot read " + unreadable + ")") +
               "; going on without local tablebases";
    }
    loadedPath = path;
    return "Syzygy tablebases: " + std::to_string(files.wdl.size()) +
           (files.wdl.size() == 1 ? " table" : " tables") + " found (" +
           std::to_string(files.wdl.size()) + " WDL, " + std::to_string(files.dtz.size()) +
           " DTZ files), up to " + std::to_string(largest) + " pieces" +
           (unreadable.empty() ? "" : "; cannot read " + unreadable);
}

bool ProbeWdl(const Position& pos, int& wdl) {
#if NORVEX_SYZYGY
    if (largest == 0 || pos.rule50 != 0 || !InTablesRange(pos)) return false;
    const unsigned result = tb_probe_wdl(
        pos.byColour[White], pos.byColour[Black],
        SquareBB(pos.kingSquare[White]) | SquareBB(pos.kingSquare[Black]), pos.pieces[Queen],
        pos.pieces[Rook], pos.pieces[Bishop], pos.pieces[Knight], pos.pieces[Pawn], 0, 0,
        pos.epSquare < 0 ? 0 : unsigned(pos.epSquare), pos.sideToMove == White);
    if (result == TB_RESULT_FAILED) return false;
    wdl = int(result) - TB_DRAW;  // TB_LOSS .. TB_WIN are 0 .. 4
    return true;
#else
    (void)pos, (void)wdl;
    return false;
#endif
}

bool RankRootMoves(const Position& pos, bool hasRepeated, bool use50MoveRule,
                   std::vector<TableRootMove>& moves) {
    moves.clear();
#if NORVEX_SYZYGY
    if (largest == 0 || !InTablesRange(pos)) return false;
    static TbRootMoves ranked;  // about 100 kB; one root probe at a time
    const uint64_t kings = SquareBB(pos.kingSquare[White]) | SquareBB(pos.kingSquare[Black]);
    const unsigned ep = pos.epSquare < 0 ? 0 : unsigned(pos.epSquare);
    const bool white = pos.sideToMove == White;
    int ok = tb_probe_root_dtz(pos.byColour[White], pos.byColour[Black], kings, pos.pieces[Queen],
                               pos.pieces[Rook], pos.pieces[Bishop], pos.pieces[Knight],
                               pos.pieces[Pawn], unsigned(pos.rule50), 0, ep, white, hasRepeated,
                               use50MoveRule, &ranked);
    if (!ok)
        ok = tb_probe_root_wdl(pos.byColour[White], pos.byColour[Black], kings, pos.pieces[Queen],
                               pos.pieces[Rook], pos.pieces[Bishop], pos.pieces[Knight],
                               pos.pieces[Pawn], unsigned(pos.rule50), 0, ep, white, use50MoveRule,
                               &ranked);
    if (!ok || ranked.size == 0) return false;
    for (unsigned i = 0; i < ranked.size; i++) {
        const TbRootMove& r = ranked.moves[i];
        const unsigned promotes = TB_MOVE_PROMOTES(r.move);
        const int type = promotes < 5 ? PromotionFromFathom[promotes] : 0;
        const Move move =
            MakeMoveCode(Square(TB_MOVE_FROM(r.move)), Square(TB_MOVE_TO(r.move)), type << 12);
        moves.push_back(TableRootMove{move, r.tbRank, WdlOfRootScore(r.tbScore)});
    }
    return true;
#else
    (void)pos, (void)hasRepeated, (void)use50MoveRule;
    return false;
#endif
}
