// PGN reading and writing: a scanner over the file's text, a lenient reader of moves as people
// and programs write them, games with their variations, and the lines of the export format.

#include "moves/Pgn.h"

#include <algorithm>
#include <cctype>

#include "moves/MoveGen.h"
#include "moves/Notation.h"
#include "util/Text.h"

namespace {

// A glyph and the NAG it stands for.
struct Glyph {
    const char* text;
    int nag;
};

// The move glyphs written after a move or on their own.
constexpr Glyph MoveGlyphs[] = {{"!", 1}, {"?", 2}, {"!!", 3}, {"??", 4}, {"!?", 5}, {"?!", 6}};

// The position glyphs some programs write in place of their NAGs.
constexpr Glyph PositionGlyphs[] = {{"=", 10},   {"~", 13},   {"+=", 14},  {"+/=", 14}, {"=+", 15},
                                    {"=/+", 15}, {"+/-", 16}, {"-/+", 17}, {"+-", 18},  {"-+", 19}};

// The NAG of a glyph, or -1.
int GlyphNag(std::string_view text, bool positionGlyphs) {
    for (const Glyph& g : MoveGlyphs)
        if (text == g.text) return g.nag;
    if (positionGlyphs)
        for (const Glyph& g : PositionGlyphs)
            if (text == g.text) return g.nag;
    return -1;
}

// The termination markers, and the ways of writing them that are read as one.
std::string ResultOf(std::string_view token) {
    if (token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*")
        return std::string(token);
    if (token == "\xC2\xBD-\xC2\xBD") return "1/2-1/2";  // ½-½
    return "";
}

bool IsSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A move as written: its piece, what it says of the square it leaves, where it goes, the
// promotion and castling.
struct WrittenMove {
    int piece = 0;      // 1..6; 0 = any piece (coordinates name the square left instead)
    int fromFile = -1;  // 1..8 or -1
    int fromRank = -1;  // 1..8 or -1
    Square to = NoSquare;
    int promotion = 0;  // 2..5, or 0
    int castle = 0;     // 1 king side, 2 queen side
};

// Reads what a move names: piece, squares, promotion or castling (its glyphs and check marks
// already taken off); false when the text is no move.
bool ParseWrittenMove(std::string text, WrittenMove& w) {
    const std::string upper = ToUpper(text);
    if (upper == "O-O" || upper == "0-0") return w.castle = 1, true;
    if (upper == "O-O-O" || upper == "0-0-0") return w.castle = 2, true;
    for (const char* suffix : {"e.p.", "ep"}) {
        const std::string s = suffix;
        if (text.size() > s.size() + 2 && text.compare(text.size() - s.size(), s.size(), s) == 0)
            text.resize(text.size() - s.size());
    }
    // A promotion: "e8=Q", "e8Q", "e8/Q" or "e8q".
    if (text.size() >= 3) {
        const char last = text.back(), before = text[text.size() - 2];
        const size_t letter = std::string("nbrqNBRQ").find(last);
        if (letter != std::string::npos && (before == '=' || before == '/' || IsRank(before))) {
            w.promotion = Knight + int(letter % 4);
            text.pop_back();
            if (before == '=' || before == '/') text.pop_back();
        }
    }
    size_t at = 0;
    const size_t pieceLetter =
        text.empty() ? std::string::npos : std::string("PNBRQK").find(text[0]);
    if (pieceLetter != std::string::npos) {
        w.piece = Pawn + int(pieceLetter);
        at = 1;
    }
    // The squares, without capture marks and dashes.
    std::string squares;
    for (size_t i = at; i < text.size(); i++)
        if (text[i] != 'x' && text[i] != 'X' && text[i] != ':' && text[i] != '-')
            squares += text[i];
    if (squares.size() < 2 || squares.size() > 4) return false;
    const size_t n = squares.size();
    if (!IsFile(squares[n - 2]) || !IsRank(squares[n - 1])) return false;
    w.to = SquareFromName(squares.substr(n - 2));
    const std::string from = squares.substr(0, n - 2);
    if (from.size() == 2) {
        if (!IsFile(from[0]) || !IsRank(from[1])) return false;
        w.fromFile = from[0] - 'a' + 1;
        w.fromRank = from[1] - '0';
    } else if (from.size() == 1) {
        if (IsFile(from[0]))
            w.fromFile = from[0] - 'a' + 1;
        else if (IsRank(from[0]))
            w.fromRank = from[0] - '0';
        else
            return false;
    }
    // Without a piece letter: a pawn, unless the square left is named in full (coordinates).
    if (pieceLetter == std::string::npos && from.size() < 2) w.piece = Pawn;
    return true;
}

// Whether a legal move fits what was written (ignorePromotion: whatever its promotion piece).
bool Fits(const Position& pos, Move m, const WrittenMove& w, bool ignorePromotion) {
    const Square from = FromSquare(m);
    if (w.castle) return pos.IsCastlingMove(m) && (ToSquare(m) > from) == (w.castle == 1);
    // A castling move fits the king's move to its square, or coordinates.
    if (ToSquare(m) != w.to || (pos.IsCastlingMove(m) && w.piece != King && w.piece != 0))
        return false;
    if (w.piece && TypeOf(pos.board[from]) != w.piece) return false;
    if (w.fromFile > 0 && FileOf(from) != w.fromFile) return false;
    if (w.fromRank > 0 && RankOf(from) != w.fromRank) return false;
    return ignorePromotion || PromotionType(m) == w.promotion;
}

// SAN of a legal move of pos (list holds the n legal moves).
std::string SanOf(const Position& pos, Move m, const MoveList& list, int n) {
    // Only moves of the same kind of piece to the same square matter for the disambiguation.
    MoveList same{};
    int k = 0;
    for (int i = 0; i < n; i++)
        if (ToSquare(list[i].move) == ToSquare(m) &&
            TypeOf(pos.board[FromSquare(list[i].move)]) == TypeOf(pos.board[FromSquare(m)]))
            same[k++] = list[i];
    const std::vector<std::string> san = SanForMoves(pos, same, k);
    for (int i = 0; i < k; i++)
        if (same[i].move == m) return san[size_t(i)];
    return MoveToText(m);
}

// The legal move written as text (glyphs and check marks already taken off), with its SAN; 0 and
// the reason when there is none or more than one.
Move ReadMove(const Position& pos, const std::string& text, std::string& san, std::string& reason) {
    if (text == "--" || text == "Z0" || text == "0000" || text == "null") {
        reason = "null moves are not read";
        return 0;
    }
    WrittenMove w;
    if (!ParseWrittenMove(text, w)) {
        reason = "not a move";
        return 0;
    }
    MoveList list;
    const int n = GenerateLegal(pos, 0, list);
    std::vector<Move> fits;
    for (int i = 0; i < n; i++)
        if (Fits(pos, list[i].move, w, false)) fits.push_back(list[i].move);
    if (fits.size() == 1) {
        san = SanOf(pos, fits[0], list, n);
        return fits[0];
    }
    if (fits.empty()) {
        bool promotes = false;
        for (int i = 0; i < n; i++) promotes = promotes || Fits(pos, list[i].move, w, true);
        reason = promotes        ? (w.promotion ? "not a legal promotion" : "no promotion piece")
                 : n == 0        ? "the game is over here"
                 : w.castle != 0 ? "castling is not legal here"
                                 : "not a legal move";
        return 0;
    }
    reason = "ambiguous (";
    for (size_t i = 0; i < fits.size(); i++)
        reason += (i ? " or " : "") + SanOf(pos, fits[i], list, n);
    reason += ")";
    return 0;
}

// Why the game being read is skipped.
struct Fault {
    int lineNumber = 0;
    std::string move;
    std::string reason;
};

// The reader of one file.
class Reader {
  public:
    explicit Reader(std::string_view fileText) : text(fileText) {}

    PgnFile Read() {
        const size_t nul = text.find('\0');
        if (nul != std::string_view::npos) {
            file.fileError =
                "binary data (a NUL byte at offset " + std::to_string(nul) + "), not PGN text";
            return std::move(file);
        }
        if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;  // a byte-order mark
        while (ReadGame()) {
        }
        return std::move(file);
    }

  private:
    bool AtEnd() const { return at >= text.size(); }
    char Peek() const { return text[at]; }

    void Advance() {
        if (text[at] == '\n') {
            lineNumber++;
            lineClean = true;
        } else if (!IsSpace(text[at])) {
            lineClean = false;
        }
        at++;
    }

    // Skips white space, control characters and "%" escape lines.
    void SkipSpace() {
        while (!AtEnd()) {
            if (Peek() == '%' && (at == 0 || text[at - 1] == '\n')) {
                while (!AtEnd() && Peek() != '\n') Advance();
            } else if (IsSpace(Peek())) {
                Advance();
            } else {
                return;
            }
        }
    }

    // Records why the game is skipped (at the current line, or at the line given).
    bool Fail(const std::string& move, const std::string& reason, int line = 0) {
        fault = {line > 0 ? line : lineNumber, move, reason};
        return false;
    }

    // A token of the move text: up to white space or a character of its own meaning.
    std::string ReadToken() {
        const size_t start = at;
        while (!AtEnd() && !IsSpace(Peek()) &&
               std::string_view("{}();[]$*").find(Peek()) == std::string_view::npos)
            Advance();
        return std::string(text.substr(start, at - start));
    }

    // Reads the next game, or skips it with an error; false at the end of the text.
    bool ReadGame() {
        SkipStrayComments();
        if (AtEnd()) return false;
        const size_t start = at;
        PgnGame game;
        game.number = ++gameCount;
        game.lineNumber = lineNumber;
        movetextSeen = false;
        if (ReadTags(game) && SetUpStart(game) && ReadLine(game.moves, game.start, 0, game, 0)) {
            file.games.push_back(std::move(game));
            return true;
        }
        file.errors.push_back({game.number, fault.lineNumber, fault.move, fault.reason});
        SkipRestOfGame();
        if (at == start) Advance();
        return true;
    }

    // Comments between games (before a tag section, or at the end) belong to no game; those
    // before move text without tags are the game's own.
    void SkipStrayComments() {
        for (;;) {
            SkipSpace();
            if (AtEnd() || (Peek() != '{' && Peek() != ';')) return;
            const size_t saved = at;
            const int savedLine = lineNumber;
            const bool savedClean = lineClean;
            bool closed = true;
            while (closed && !AtEnd() && (Peek() == '{' || Peek() == ';')) {
                PgnItem ignored;
                closed = ReadComment(ignored);
                SkipSpace();
            }
            if (closed && (AtEnd() || Peek() == '[')) continue;
            at = saved;
            lineNumber = savedLine;
            lineClean = savedClean;
            return;
        }
    }

    bool ReadTags(PgnGame& game) {
        SkipSpace();
        while (!AtEnd() && Peek() == '[') {
            Advance();
            while (!AtEnd() && (Peek() == ' ' || Peek() == '\t')) Advance();
            std::string name;
            while (!AtEnd() && (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_'))
                name += Peek(), Advance();
            if (name.empty()) return Fail("", "a tag pair without a name");
            while (!AtEnd() && (Peek() == ' ' || Peek() == '\t')) Advance();
            if (AtEnd() || Peek() != '"') return Fail("", "tag " + name + " has no quoted value");
            Advance();
            std::string value;
            for (;;) {
                if (AtEnd() || Peek() == '\n' || Peek() == '\r')
                    return Fail("", "the value of tag " + name + " is not closed");
                const char c = Peek();
                Advance();
                if (c == '"') break;
                if (c == '\\' && !AtEnd() && (Peek() == '"' || Peek() == '\\')) {
                    value += Peek();
                    Advance();
                } else {
                    value += c;
                }
            }
            while (!AtEnd() && (Peek() == ' ' || Peek() == '\t')) Advance();
            if (AtEnd() || Peek() != ']') return Fail("", "tag " + name + " is not closed by ]");
            Advance();
            game.tags.push_back({name, value});
            SkipSpace();
        }
        return true;
    }

    // The start position from the [FEN] and [Variant] tags.
    bool SetUpStart(PgnGame& game) {
        std::string variant;
        for (char c : ToLower(PgnTagValue(game, "Variant")))
            if (c != ' ' && c != '-' && c != '_') variant += c;
        const bool chess960 = variant == "chess960" || variant == "fischerandom" ||
                              variant == "fischerrandom" || variant == "960";
        if (!variant.empty() && !chess960 && variant != "standard" && variant != "chess" &&
            variant != "normal" && variant != "fromposition")
            return Fail(
                "", "the variant \"" + PgnTagValue(game, "Variant") + "\" is not standard chess",
                game.lineNumber);
        const std::string fen = Trim(PgnTagValue(game, "FEN"));
        const std::string error = game.start.SetFen(fen.empty() ? StartFen : fen, chess960);
        if (!error.empty()) return Fail("", "FEN refused (" + error + ")", game.lineNumber);
        return true;
    }

    bool ReadComment(PgnItem& item) {
        item.kind = PgnItemKind::Comment;
        const int openLine = lineNumber;
        if (Peek() == ';') {
            Advance();
            const size_t start = at;
            while (!AtEnd() && Peek() != '\n') Advance();
            item.text = std::string(text.substr(start, at - start));
            while (!item.text.empty() && item.text.back() == '\r') item.text.pop_back();
            return true;
        }
        Advance();
        const size_t start = at;
        while (!AtEnd() && Peek() != '}') Advance();
        if (AtEnd()) return Fail("", "comment not closed", openLine);
        item.text = std::string(text.substr(start, at - start));
        Advance();
        return true;
    }

    static void Attach(PgnLine& line, PgnItem item) {
        (line.moves.empty() ? line.before : line.moves.back().after).push_back(std::move(item));
    }

    std::string TagResult(const PgnGame& game) const {
        const std::string result = ResultOf(PgnTagValue(game, "Result"));
        return result.empty() ? "*" : result;
    }

    // Reads a line of moves from pos up to its closing ")" (depth > 0, opened at openLine) or the
    // game's end (depth 0).
    bool ReadLine(PgnLine& line, Position pos, int depth, PgnGame& game, int openLine) {
        line.firstPly = pos.gamePly;
        Position before = pos;  // the position before the last move read
        for (;;) {
            SkipSpace();
            if (AtEnd()) {
                if (depth > 0) return Fail("", "variation not closed", openLine);
                game.result = TagResult(game);
                return true;
            }
            const char c = Peek();
            if (c == '{' || c == ';') {
                PgnItem item;
                if (!ReadComment(item)) return false;
                Attach(line, std::move(item));
                continue;
            }
            if (c == '(') {
                if (line.moves.empty()) return Fail("", "a variation before any move");
                if (depth + 1 >= MaxPgnNesting)
                    return Fail("", "variations nested more than " + std::to_string(MaxPgnNesting) +
                                        " deep");
                const int opened = lineNumber;
                Advance();
                PgnItem item;
                item.kind = PgnItemKind::Variation;
                item.variation.resize(1);
                if (!ReadLine(item.variation[0], before, depth + 1, game, opened)) return false;
                const PgnLine& read = item.variation[0];
                if (!read.moves.empty() || !read.before.empty())
                    line.moves.back().after.push_back(std::move(item));
                continue;
            }
            if (c == ')') {
                if (depth == 0) return Fail("", "\")\" without \"(\"");
                Advance();
                return true;
            }
            if (c == '[' && lineClean) {
                // The next game's tags: this one ended without its result.
                if (depth > 0) return Fail("", "variation not closed", openLine);
                game.result = TagResult(game);
                return true;
            }
            if (c == '[' || c == ']' || c == '}')
                return Fail("", std::string("a stray \"") + c + "\" in the move text");
            movetextSeen = true;
            if (c == '$') {
                Advance();
                std::string digits;
                while (!AtEnd() && IsDigit(Peek()) && digits.size() < 4)
                    digits += Peek(), Advance();
                const int nag = ParseInt(digits, -1);
                if (nag < 0 || nag > 255) return Fail("", "a NAG that is not $0..$255");
                PgnItem item;
                item.kind = PgnItemKind::Nag;
                item.nag = nag;
                Attach(line, std::move(item));
                continue;
            }
            std::string token = c == '*' ? (Advance(), std::string("*")) : ReadToken();
            const std::string result = ResultOf(token);
            if (!result.empty()) {
                if (depth > 0) return Fail("", "a result inside a variation");
                game.result = result;
                return true;
            }
            // Move numbers: "12", "12.", "12...", or "12." and "..." before the move itself.
            size_t skip = 0;
            while (skip < token.size() && IsDigit(token[skip])) skip++;
            if (skip == token.size()) continue;
            if (skip == 0 || token[skip] == '.') {
                while (skip < token.size() && token[skip] == '.') skip++;
                token.erase(0, skip);
                if (token.empty()) continue;
            }
            const int alone = GlyphNag(token, true);
            if (alone >= 0) {
                PgnItem item;
                item.kind = PgnItemKind::Nag;
                item.nag = alone;
                Attach(line, std::move(item));
                continue;
            }
            if (!ReadMoveToken(token, line, pos, before)) return false;
        }
    }

    // Reads one move with its glyphs and plays it on pos (before receives the position before it).
    bool ReadMoveToken(const std::string& token, PgnLine& line, Position& pos, Position& before) {
        std::string core = token, glyph;
        while (!core.empty() && std::string_view("+#!?").find(core.back()) != std::string::npos) {
            if (core.back() == '!' || core.back() == '?') glyph.insert(glyph.begin(), core.back());
            core.pop_back();
        }
        const std::string written = PgnMoveNumber(pos.gamePly) + token;
        const int nag = glyph.empty() ? 0 : GlyphNag(glyph, false);
        if (nag < 0) return Fail(written, "unknown glyph " + glyph);
        PgnMove move;
        std::string reason;
        move.move = ReadMove(pos, core, move.san, reason);
        if (move.move == 0) return Fail(written, reason);
        before = pos;
        UndoInfo undo;
        pos.MakeMove(move.move, undo);
        line.moves.push_back(std::move(move));
        if (nag > 0) {
            PgnItem item;
            item.kind = PgnItemKind::Nag;
            item.nag = nag;
            line.moves.back().after.push_back(std::move(item));
        }
        return true;
    }

    // After an error: up to the game's result outside comments and variations, or to the next
    // tag line after its move text, or to the end.
    void SkipRestOfGame() {
        int depth = 0;
        for (;;) {
            SkipSpace();
            if (AtEnd()) return;
            const char c = Peek();
            if (c == '{') {
                while (!AtEnd() && Peek() != '}') Advance();
                if (!AtEnd()) Advance();
            } else if (c == ';') {
                while (!AtEnd() && Peek() != '\n') Advance();
            } else if (c == '[' && lineClean) {
                if (movetextSeen) return;
                while (!AtEnd() && Peek() != '\n') Advance();  // a tag line of the skipped game
            } else if (std::string_view("()[]}$").find(c) != std::string_view::npos) {
                depth += c == '(' ? 1 : c == ')' ? -1 : 0;
                Advance();
            } else {
                const std::string token = c == '*' ? (Advance(), std::string("*")) : ReadToken();
                movetextSeen = true;
                if (depth <= 0 && !ResultOf(token).empty()) return;
            }
        }
    }

    std::string_view text;
    size_t at = 0;
    int lineNumber = 1;
    bool lineClean = true;      // nothing but white space since the start of the line
    bool movetextSeen = false;  // the game being read has move text
    int gameCount = 0;
    Fault fault;
    PgnFile file;
};

// Lines of at most Width characters made of words joined by spaces.
class LineWriter {
  public:
    static constexpr size_t Width = 79;

    // Adds a word, on a new line when it does not fit (never a line that starts with "%", which
    // readers would take for an escape line).
    void Word(std::string word) {
        word = prefix + word;
        prefix.clear();
        if (!current.empty() && current.size() + 1 + word.size() > Width && word[0] != '%')
            EndLine();
        current += (current.empty() ? "" : " ") + word;
    }

    // Text put before the next word ("(").
    void Prefix(const std::string& text) { prefix += text; }

    // Adds text right after the last word (")"), or as a word when it does not fit.
    void Glue(const std::string& text) {
        if (!prefix.empty() || current.empty() || current.size() + text.size() > Width)
            return Word(text);
        current += text;
    }

    void EndLine() {
        if (!current.empty()) out += current + "\n";
        current.clear();
    }

    std::string out;

  private:
    std::string current;
    std::string prefix;
};

// The words of a comment: split at white space, but "[%...]" commands kept whole.
std::vector<std::string> CommentWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool inCommand = false;
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (c == '[' && i + 1 < text.size() && text[i + 1] == '%') inCommand = true;
        if (c == ']') inCommand = false;
        if (!IsSpace(c)) {
            word += c;
        } else if (inCommand) {
            if (!word.empty() && word.back() != ' ') word += ' ';
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

void WriteLine(const PgnLine& line, LineWriter& writer);

void WriteItem(const PgnItem& item, LineWriter& writer) {
    switch (item.kind) {
        case PgnItemKind::Nag:
            writer.Word("$" + std::to_string(item.nag));
            break;
        case PgnItemKind::Comment: {
            // In braces, which every reader takes (not all take ";" comments).
            std::string text = item.text;
            std::replace(text.begin(), text.end(), '}', ')');
            std::vector<std::string> words = CommentWords(text);
            if (words.empty()) words.push_back("");
            words.front() = "{" + words.front();
            words.back() += "}";
            for (const std::string& word : words) writer.Word(word);
            break;
        }
        case PgnItemKind::Variation:
            if (item.variation.empty()) break;
            writer.Prefix("(");
            WriteLine(item.variation[0], writer);
            writer.Glue(")");
            break;
    }
}

void WriteLine(const PgnLine& line, LineWriter& writer) {
    for (const PgnItem& item : line.before) WriteItem(item, writer);
    bool numbered = false;  // the last word written is the move number's White move
    int ply = line.firstPly;
    for (const PgnMove& move : line.moves) {
        if (ply % 2 == 0 || !numbered)
            writer.Word(PgnMoveNumber(ply) + " " + move.san);
        else
            writer.Word(move.san);
        numbered = true;
        for (const PgnItem& item : move.after) {
            WriteItem(item, writer);
            if (item.kind != PgnItemKind::Nag) numbered = false;
        }
        ply++;
    }
}

std::string EscapeTagValue(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// The seven tags every game in the export format has, in their order.
constexpr const char* RosterTags[7] = {"Event", "Site",  "Date",  "Round",
                                       "White", "Black", "Result"};

}  // namespace

PgnFile ReadPgn(std::string_view text) { return Reader(text).Read(); }

std::string PgnErrorText(const PgnError& error) {
    return "game " + std::to_string(error.game) + " (line " + std::to_string(error.lineNumber) +
           ")" + (error.move.empty() ? "" : ", " + error.move) + ": " + error.reason;
}

std::string PgnTagValue(const PgnGame& game, std::string_view name) {
    for (const PgnTag& tag : game.tags)
        if (tag.name == name) return tag.value;
    return "";
}

void SetPgnTag(PgnGame& game, std::string_view name, std::string_view value) {
    for (PgnTag& tag : game.tags)
        if (tag.name == name) {
            tag.value = value;
            return;
        }
    game.tags.push_back({std::string(name), std::string(value)});
}

std::string PgnMoveNumber(int gamePly) {
    return std::to_string(gamePly / 2) + (gamePly % 2 == 0 ? "." : "...");
}

std::string WritePgn(const PgnGame& game) {
    std::string out;
    auto has = [&game](std::string_view name) {
        return std::any_of(game.tags.begin(), game.tags.end(),
                           [name](const PgnTag& tag) { return tag.name == name; });
    };
    auto tagLine = [](std::string_view name, const std::string& value) {
        return "[" + std::string(name) + " \"" + EscapeTagValue(value) + "\"]\n";
    };
    for (const char* name : RosterTags) {
        const std::string_view tag = name;
        const std::string value = tag == "Result" ? game.result
                                  : has(tag)      ? PgnTagValue(game, tag)
                                  : tag == "Date" ? "????.??.??"
                                                  : "?";
        out += tagLine(tag, value);
    }
    for (const PgnTag& tag : game.tags) {
        if (std::find(std::begin(RosterTags), std::end(RosterTags), tag.name) !=
            std::end(RosterTags))
            continue;
        // A set-up position says so.
        if (tag.name == "FEN" && !has("SetUp")) out += tagLine("SetUp", "1");
        out += tagLine(tag.name, tag.value);
    }
    out += "\n";
    LineWriter writer;
    WriteLine(game.moves, writer);
    writer.Word(game.result);
    writer.EndLine();
    return out + writer.out + "\n";
}
