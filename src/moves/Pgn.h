#pragma once
// PGN games: the games of a file read with their tags, moves, comments, NAGs and variations, and
// written back in the export format.

#include <string>
#include <string_view>
#include <vector>

#include "board/Position.h"

struct PgnLine;

// What is written after a move or before a line's first move: a NAG, a comment or a variation.
enum class PgnItemKind { Nag, Comment, Variation };

// One such item.
struct PgnItem {
    PgnItemKind kind = PgnItemKind::Comment;
    int nag = 0;       // Nag: 0..255 ("!" is 1, "?" 2, "!!" 3, "??" 4, "!?" 5, "?!" 6)
    std::string text;  // Comment: the text between the braces, or after ";"
    std::vector<PgnLine> variation;  // Variation: one line, played in place of the move before
};

// A move of a line and what is written after it, in the order it was written.
struct PgnMove {
    Move move = 0;
    std::string san;  // the move in SAN as this engine writes it (check marks included)
    std::vector<PgnItem> after;
};

// A line of moves: the main line of a game or a variation.
struct PgnLine {
    int firstPly = 2;             // Position::gamePly before the first move (the move numbers)
    std::vector<PgnItem> before;  // comments (and NAGs) before the first move
    std::vector<PgnMove> moves;
};

// A tag pair, the value without its quotes and escapes.
struct PgnTag {
    std::string name;
    std::string value;
};

// One game of a file.
struct PgnGame {
    int number = 0;      // its place in the file, from 1 (games skipped for errors count too)
    int lineNumber = 0;  // the file's line where it starts
    std::vector<PgnTag> tags;
    Position start;            // the position before the first move: [FEN] or the start position
    PgnLine moves;             // the main line
    std::string result = "*";  // the termination marker: 1-0, 0-1, 1/2-1/2 or *
};

// Why a game was skipped: its number and line, the move (as "12...Nf6", or "" when the fault is
// elsewhere) and the reason.
struct PgnError {
    int game = 0;
    int lineNumber = 0;
    std::string move;
    std::string reason;
};

// The games of a file and the errors of the games skipped, in file order; fileError is set (and
// nothing read) for bytes that are no text.
struct PgnFile {
    std::vector<PgnGame> games;
    std::vector<PgnError> errors;
    std::string fileError;
};

// Deepest nesting of variations read.
constexpr int MaxPgnNesting = 64;

// Reads every game of a PGN file's text. Tags with escaped quotes; comments in braces and after
// ";"; NAGs as $n, "!", "?!" and the like, alone or after a move; variations within variations;
// move numbers with or without dots; SAN as written by hand or by programs (0-0, promotions with
// or without "=", check and mate marks, needless disambiguation, coordinates); [FEN] and [SetUp]
// starts; Chess960 by the [Variant] tag; CRLF line ends, a byte-order mark and "%" escape lines.
// A game with a move that is not legal or not readable, or any other fault, is skipped and gets
// one error; reading goes on after its end.
PgnFile ReadPgn(std::string_view text);

// The text of an error, for example "game 3 (line 41), 12...Nf6: not a legal move".
std::string PgnErrorText(const PgnError& error);

// The value of a tag, or "" when the game has none.
std::string PgnTagValue(const PgnGame& game, std::string_view name);

// Sets a tag's value, adding the tag when the game has none.
void SetPgnTag(PgnGame& game, std::string_view name, std::string_view value);

// The move number and dots of a move played from a position of this ply: "12." or "12...".
std::string PgnMoveNumber(int gamePly);

// A game in the PGN export format: the seven standard tags first (those missing as "?"), the
// others in their order, a blank line, the moves in lines of at most 79 characters (NAGs as $n,
// every comment in braces: a "}" of a comment read after ";" becomes ")"), the result and a blank
// line.
std::string WritePgn(const PgnGame& game);
