// Game annotation: the plan of each game's searches, the searches from the last position back to
// the first, the judgement of each move by the win/draw/loss model, the comments, marks and
// better lines, and the command that runs over a whole file with its progress line.

#include "tools/Annotate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "moves/MoveGen.h"
#include "ui/Console.h"
#include "ui/ConsoleSearchOutput.h"
#include "ui/UciOutput.h"
#include "util/Platform.h"
#include "util/Text.h"

namespace {

// A line a search reported, with its score as it is shown.
struct ResultLine {
    SearchInfo info;
    ShownScore shown;
};

// The last lines a search reported, best first: its result.
class ResultListener : public SearchListener {
  public:
    void OnScoring(const ScoreContext& scoring) override { context = scoring; }
    void OnInfo(const SearchInfo& info) override {
        if (info.multiPV <= 1) lines.clear();
        lines.push_back({info, ShowScore(info, context)});
    }
    void OnCurrentMove(int, Move, int) override {}
    void OnBestMove(Move, Move) override {}
    void OnMessage(const std::string&) override {}
    bool ReportsEveryDepth() const override { return true; }

    std::vector<ResultLine> lines;

  private:
    ScoreContext context;
};

// What the engine makes of a position of the game.
struct Evaluation {
    bool known = false;
    bool terminal = false;          // no legal moves: checkmate or stalemate
    std::vector<ResultLine> lines;  // the search's lines, best first (none when terminal)
    ResultLine best;                // the best line (a terminal position: score only)
    double expected = 500;          // expected score of the side to move, per mille
};

// Expected score of the side to move (win + draw / 2, per mille) by a line's score.
double ExpectedScore(const ResultLine& line) {
    return line.shown.wdl.win + line.shown.wdl.draw / 2.0;
}

// An evaluation as lichess and ChessBase read it in "[%eval ...]": pawns from White's view with two
// decimals ("0.35", "-1.20"), or a mate from White's view ("#3", "#-2").
std::string EvalCommandValue(const ResultLine& line, int sideToMove) {
    const int sign = sideToMove == White ? 1 : -1;
    if (line.shown.mate) return "#" + std::to_string(sign * line.shown.value);
    const int cp = sign * line.shown.value;
    const int magnitude = std::abs(cp);
    const std::string cents = std::to_string(magnitude % 100);
    return (cp < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." +
           (cents.size() < 2 ? "0" : "") + cents;
}

// An evaluation in the words of a comment: "+0.35", "-1.20", "#3", "mate" or "stalemate".
std::string EvaluationWords(const Evaluation& eval, int sideToMove) {
    if (eval.terminal) return eval.best.shown.mate ? "mate" : "stalemate";
    return WhiteScoreText(eval.best.shown.value, eval.best.shown.mate, sideToMove);
}

PgnItem Comment(const std::string& text) {
    PgnItem item;
    item.kind = PgnItemKind::Comment;
    item.text = text;
    return item;
}

PgnItem Nag(int nag) {
    PgnItem item;
    item.kind = PgnItemKind::Nag;
    item.nag = nag;
    return item;
}

// A comment without its "[%eval ...]" commands (an earlier annotation's), trimmed.
std::string WithoutEvalCommands(std::string text) {
    for (size_t at; (at = text.find("[%eval")) != std::string::npos;) {
        const size_t end = text.find(']', at);
        text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    return Trim(text);
}

// A line of the search as a variation from pos: its first plies, the first move followed by the
// line's evaluation.
PgnItem BetterLine(const Position& pos, const ResultLine& result) {
    const SearchInfo& info = result.info;
    PgnItem item;
    item.kind = PgnItemKind::Variation;
    item.variation.resize(1);
    PgnLine& line = item.variation[0];
    line.firstPly = pos.gamePly;
    Position p = pos;
    for (size_t k = 0; k < info.pv.size() && k < size_t(BetterLinePlies); k++) {
        PgnMove move;
        move.move = info.pv[k];
        move.san = MoveSan(p, move.move);
        if (k == 0)
            move.after.push_back(
                Comment("[%eval " + EvalCommandValue(result, pos.sideToMove) + "]"));
        line.moves.push_back(std::move(move));
        UndoInfo undo;
        p.MakeMove(info.pv[k], undo);
    }
    return item;
}

// The winning chances (percentage points) lost by the move played from the engine's position, by
// the evaluations of the positions before and after it.
double MoveLoss(Engine& engine, Move played, const Evaluation& before, const Evaluation& after,
                const SearchLimits& limits) {
    if (!before.best.info.pv.empty() && before.best.info.pv[0] == played) return 0;
    // The mover's expected score after the move, by the search of the position it leads to.
    const double afterMove = 1000 - after.expected;
    if (before.expected - afterMove < InaccuracyLoss * 10 || after.terminal)
        return std::max(0.0, (before.expected - afterMove) / 10);
    // A move that seems to lose is searched once more, alone, from the position before it (the
    // hash table holds the search after it): the better of the two searches of it counts.
    SearchLimits alone = limits;
    alone.searchMoves = {played};
    ResultListener listener;
    engine.Search(alone, listener);
    const double again =
        listener.lines.empty() ? afterMove : std::max(afterMove, ExpectedScore(listener.lines[0]));
    return std::max(0.0, (before.expected - again) / 10);
}

std::string Plural(int count, const std::string& word, const std::string& plural) {
    return std::to_string(count) + " " + (count == 1 ? word : plural);
}

// A number with one decimal.
std::string OneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The summary of a side: "White: accuracy 91.2%, average loss 1.8%, 2 inaccuracies, 1 mistake,
// 0 blunders."
std::string SummaryText(const char* side, const SideSummary& s) {
    if (s.moves == 0) return std::string(side) + ": no moves judged.";
    return std::string(side) + ": accuracy " + OneDecimal(s.Accuracy()) + "%, average loss " +
           OneDecimal(s.AverageLoss()) + "%, " +
           Plural(s.inaccuracies, "inaccuracy", "inaccuracies") + ", " +
           Plural(s.mistakes, "mistake", "mistakes") + ", " +
           Plural(s.blunders, "blunder", "blunders") + ".";
}

// The engine's name and version: the banner's first line.
std::string EngineName() {
    const std::string banner = BannerText();
    return banner.substr(0, banner.find_first_of("\r\n"));
}

// Keeps an engine's game and settings, and puts them back when it goes.
class EngineState {
  public:
    explicit EngineState(Engine& kept) : engine(kept), settings(kept.settings) {
        Position root = engine.GetPosition();
        const std::vector<GameRecordEntry>& record = engine.Record();
        for (auto entry = record.rbegin(); entry != record.rend(); ++entry)
            root.UnmakeMove(entry->move, entry->undo);
        rootFen = root.Fen();
        for (const GameRecordEntry& entry : record) moves.push_back(MoveToText(entry.move));
    }
    EngineState(const EngineState&) = delete;
    EngineState& operator=(const EngineState&) = delete;

    ~EngineState() {
        if (engine.Threads() != settings.threads) engine.SetThreads(settings.threads);
        if (engine.settings.hashSizeMb != settings.hashSizeMb)
            engine.ResizeHash(settings.hashSizeMb);
        engine.settings.multiPV = settings.multiPV;
        engine.settings.limitStrength = settings.limitStrength;
        engine.SetChess960(settings.chess960);
        engine.SetPosition(rootFen);
        for (const std::string& move : moves) engine.PlayMove(move);
    }

  private:
    Engine& engine;
    const Settings settings;
    std::string rootFen;
    std::vector<std::string> moves;
};

// "3m 05s", "42s".
std::string DurationText(double seconds) {
    const int64_t s = int64_t(std::max(seconds, 0.0) + 0.5);
    if (s < 60) return std::to_string(s) + "s";
    const std::string rest = std::to_string(s % 60);
    if (s < 3600) return std::to_string(s / 60) + "m " + (rest.size() < 2 ? "0" : "") + rest + "s";
    const std::string minutes = std::to_string(s / 60 % 60);
    return std::to_string(s / 3600) + "h " + (minutes.size() < 2 ? "0" : "") + minutes + "m";
}

// The progress line on standard error: redrawn in place, and only on a terminal.
class ProgressLine {
  public:
    ProgressLine(int gameCount, int64_t searchCount, int64_t moveTimeMs)
        : games(gameCount),
          searches(searchCount),
          moveTime(moveTimeMs),
          shown(Platform::ErrorIsTerminal()),
          start(std::chrono::steady_clock::now()) {}

    ~ProgressLine() { Clear(); }

    void Update(int game, int64_t done) {
        if (!shown) return;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int64_t left = searches - done;
        const double perSearch = moveTime > 0 ? moveTime / 1000.0 : done > 0 ? elapsed / done : 0;
        std::string text = "annotate: game " + std::to_string(game) + "/" + std::to_string(games) +
                           ", move " + std::to_string(done) + "/" + std::to_string(searches);
        if (done > 0 || moveTime > 0) text += ", " + DurationText(left * perSearch) + " left";
        Write(text);
    }

    void Clear() {
        if (shown && width > 0) Write("");
    }

  private:
    void Write(const std::string& text) {
        std::string line = "\r" + text;
        if (text.size() < width) line += std::string(width - text.size(), ' ') + "\r" + text;
        width = text.size();
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
    }

    int games;
    int64_t searches;
    int64_t moveTime;
    bool shown;
    size_t width = 0;
    std::chrono::steady_clock::time_point start;
};

// The bytes of a file; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// A whole number argument in min..max, or the error.
bool ReadNumber(const std::string& word, const std::string& value, int64_t min, int64_t max,
                int64_t& number, std::string& error) {
    number = ParseInteger(value, min - 1);
    if (number >= min && number <= max) return true;
    error = "annotate: " + word + " must be a whole number in " + std::to_string(min) + ".." +
            std::to_string(max) + ", not \"" + value + "\"";
    return false;
}

}  // namespace

double MoveAccuracy(double loss) { return 100 * std::exp(-std::max(loss, 0.0) / 10); }

std::string ParseAnnotateArguments(const std::vector<std::string>& args,
                                   AnnotateSettings& settings) {
    if (args.empty() || args[0].empty()) return "annotate needs the PGN file to read";
    AnnotateSettings s = settings;
    s.inPath = args[0];
    const std::vector<std::string> takesValue = {"out",  "movetime", "nodes", "depth",   "threads",
                                                 "hash", "side",     "from",  "multipv", "book"};
    std::string limit;  // the search limit given
    for (size_t i = 1; i < args.size(); i++) {
        const std::string word = ToLower(args[i]);
        if (word == "clean") {
            s.clean = true;
            continue;
        }
        if (std::find(takesValue.begin(), takesValue.end(), word) == takesValue.end())
            return "annotate: unknown word \"" + args[i] +
                   "\" (out, movetime, nodes, depth, threads, hash, side, from, multipv, book, "
                   "clean)";
        if (i + 1 >= args.size()) return "annotate: " + word + " needs a value";
        const std::string value = args[++i];
        std::string error;
        int64_t n = 0;
        if (word == "movetime" || word == "nodes" || word == "depth") {
            if (!limit.empty() && limit != word)
                return "annotate: one limit only: " + limit + " or " + word;
            limit = word;
        }
        if (word == "out") {
            s.outPath = value;
        } else if (word == "movetime") {
            if (!ReadNumber(word, value, 1, 3600000, n, error)) return error;
            s.moveTimeMs = n;
        } else if (word == "nodes") {
            if (!ReadNumber(word, value, 1, int64_t(1) << 40, n, error)) return error;
            s.nodes = n;
        } else if (word == "depth") {
            if (!ReadNumber(word, value, 1, MaxSearchDepth, n, error)) return error;
            s.depth = int(n);
        } else if (word == "threads") {
            const SettingRange range = OptionRange("Threads");
            if (!ReadNumber(word, value, range.min, range.max, n, error)) return error;
            s.threads = int(n);
        } else if (word == "hash") {
            const SettingRange range = OptionRange("Hash");
            if (!ReadNumber(word, value, range.min, range.max, n, error)) return error;
            s.hashMb = int(n);
        } else if (word == "from") {
            if (!ReadNumber(word, value, 1, 100000, n, error)) return error;
            s.fromMove = int(n);
        } else if (word == "multipv") {
            if (!ReadNumber(word, value, 1, 16, n, error)) return error;
            s.multiPV = int(n);
        } else if (word == "side") {
            const std::string side = ToLower(value);
            if (side != "white" && side != "black" && side != "both")
                return "annotate: side must be white, black or both, not \"" + value + "\"";
            s.white = side != "black";
            s.black = side != "white";
        } else if (word == "book") {
            // A number of plies, or an EPD file (any other word).
            const int64_t plies = ParseInteger(value, INT64_MIN);
            if (plies == INT64_MIN) {
                s.bookPath = value;
                s.bookPlies = 0;
            } else if (plies >= 0 && plies <= 1000) {
                s.bookPlies = int(plies);
                s.bookPath.clear();
            } else {
                return "annotate: book must be a number of plies in 0..1000 or an EPD file, not "
                       "\"" +
                       value + "\"";
            }
        }
    }
    if (limit != "movetime" && !limit.empty()) s.moveTimeMs = 0;
    if (limit == "nodes") s.depth = 0;
    if (limit == "depth") s.nodes = 0;
    settings = s;
    return "";
}

std::string Annotator::LoadBook() {
    bookKeys.clear();
    if (settings.bookPath.empty()) return "";
    std::ifstream file(settings.bookPath);
    if (!file) return "annotate: cannot read the book \"" + settings.bookPath + "\"";
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        lineNumber++;
        const std::string text = Trim(line);
        if (text.empty() || text[0] == '#') continue;
        // An EPD line: the first four fields are the position, operations may follow.
        const std::vector<std::string> fields = SplitTokens(text, ' ');
        std::string fen;
        for (size_t i = 0; i < fields.size() && i < 4; i++) fen += fields[i] + " ";
        Position pos;
        const std::string error = pos.SetFen(Trim(fen));
        if (!error.empty())
            return "annotate: the book \"" + settings.bookPath + "\", line " +
                   std::to_string(lineNumber) + ": FEN refused (" + error + ")";
        bookKeys.insert(pos.key);
    }
    if (bookKeys.empty())
        return "annotate: the book \"" + settings.bookPath + "\" has no positions";
    return "";
}

std::string Annotator::LimitText() const {
    if (settings.nodes > 0) return std::to_string(settings.nodes) + " nodes";
    if (settings.depth > 0) return "depth " + std::to_string(settings.depth);
    return std::to_string(settings.moveTimeMs) + " ms";
}

void Annotator::Plan(const PgnGame& game, std::vector<bool>& judged,
                     std::vector<bool>& searched) const {
    const std::vector<PgnMove>& moves = game.moves.moves;
    const size_t n = moves.size();
    judged.assign(n, false);
    searched.assign(n + 1, false);
    // Book moves: the first plies, and every move up to the last one that reaches a book
    // position.
    size_t bookEnd = size_t(settings.bookPlies);
    Position pos = game.start;
    std::vector<int> movers, numbers;
    for (size_t i = 0; i < n; i++) {
        movers.push_back(pos.sideToMove);
        numbers.push_back(pos.gamePly / 2);
        UndoInfo undo;
        pos.MakeMove(moves[i].move, undo);
        if (bookKeys.count(pos.key)) bookEnd = std::max(bookEnd, i + 1);
    }
    for (size_t i = bookEnd; i < n; i++) {
        const bool side = movers[i] == White ? settings.white : settings.black;
        if (!side || numbers[i] < settings.fromMove) continue;
        judged[i] = true;
        searched[i] = searched[i + 1] = true;
    }
}

int Annotator::SearchCount(const PgnGame& game) const {
    std::vector<bool> judged, searched;
    Plan(game, judged, searched);
    return int(std::count(searched.begin(), searched.end(), true));
}

std::vector<SideSummary> Annotator::Annotate(PgnGame& game, const std::function<void()>& searched) {
    std::vector<bool> judged, wanted;
    Plan(game, judged, wanted);
    std::vector<PgnMove>& moves = game.moves.moves;
    const size_t n = moves.size();

    // The main line's positions.
    std::vector<Position> positions(1, game.start);
    for (const PgnMove& move : moves) {
        Position next = positions.back();
        UndoInfo undo;
        next.MakeMove(move.move, undo);
        positions.push_back(next);
    }

    // Step: the searches, from the last position back to the first, each with the game before it
    // (repetitions) and the hash table of the later positions' searches. A move judged there too.
    // Searches for nodes or depth have no time limit: they end by their own.
    SearchLimits limits = settings.nodes > 0 || settings.depth > 0
                              ? SearchLimits{}
                              : FixedTimeLimits(int(settings.moveTimeMs));
    if (settings.nodes > 0) limits.nodeLimit = settings.nodes;
    if (settings.depth > 0) limits.depthLimit = settings.depth;
    engine.settings.multiPV = settings.multiPV;
    engine.settings.limitStrength = false;
    engine.SetChess960(game.start.chess960);
    engine.NewGame();
    engine.SetPosition(game.start.Fen());
    for (const PgnMove& move : moves) engine.PlayMove(MoveToText(move.move));
    std::vector<Evaluation> evals(n + 1);
    std::vector<double> losses(n, -1);  // winning chances lost by each move judged, else -1
    for (size_t p = n + 1; p-- > 0;) {
        if (wanted[p]) {
            Evaluation& eval = evals[p];
            const Position& pos = engine.GetPosition();
            MoveList list;
            if (GenerateLegal(pos, 0, list) == 0) {
                eval.known = eval.terminal = true;
                eval.best.shown.mate = pos.checkers != 0;
                eval.expected = eval.best.shown.mate ? 0 : 500;
            } else {
                ResultListener listener;
                engine.Search(limits, listener);
                if (!listener.lines.empty()) {
                    eval.known = true;
                    eval.lines = listener.lines;
                    eval.best = eval.lines[0];
                    eval.expected = ExpectedScore(eval.best);
                }
            }
            if (searched) searched();
        }
        if (p < n && judged[p] && evals[p].known && evals[p + 1].known)
            losses[p] = MoveLoss(engine, moves[p].move, evals[p], evals[p + 1], limits);
        if (p > 0) engine.TakeBack();
    }

    // Step: the judgement of each move, and what is written after it.
    std::vector<SideSummary> summary(2);
    if (settings.clean) game.moves.before.clear();
    for (size_t i = 0; i < n; i++) {
        PgnMove& move = moves[i];
        const Position& pos = positions[i];
        const Evaluation& before = evals[i];
        const Evaluation& after = evals[i + 1];
        std::vector<PgnItem> own = settings.clean ? std::vector<PgnItem>() : move.after;
        std::vector<PgnItem> nags, comments, variations;
        for (PgnItem& item : own) {
            if (item.kind == PgnItemKind::Nag) nags.push_back(std::move(item));
        }
        const bool judgedHere = losses[i] >= 0;
        const bool assessed = std::any_of(nags.begin(), nags.end(), [](const PgnItem& item) {
            return item.nag >= 1 && item.nag <= 6;
        });
        std::string text;
        if (after.known && !after.terminal)
            text = "[%eval " + EvalCommandValue(after.best, positions[i + 1].sideToMove) + "]";
        if (judgedHere) {
            const double loss = losses[i];
            SideSummary& side = summary[size_t(pos.sideToMove)];
            side.moves++;
            side.totalLoss += loss;
            side.totalAccuracy += MoveAccuracy(loss);
            const int nag = loss >= BlunderLoss      ? 4
                            : loss >= MistakeLoss    ? 2
                            : loss >= InaccuracyLoss ? 6
                                                     : 0;
            if (nag != 0) {
                (nag == 4 ? side.blunders : nag == 2 ? side.mistakes : side.inaccuracies)++;
                if (!assessed) nags.push_back(Nag(nag));
                const char* verdict = nag == 4 ? "Blunder" : nag == 2 ? "Mistake" : "Inaccuracy";
                // The better moves: the search's lines other than the move played.
                std::vector<std::string> better;
                for (const ResultLine& line : before.lines) {
                    const std::vector<Move>& pv = line.info.pv;
                    if (pv.empty() || pv[0] == move.move ||
                        int(variations.size()) >= settings.multiPV)
                        continue;
                    better.push_back(MoveSan(pos, pv[0]));
                    variations.push_back(BetterLine(pos, line));
                }
                std::string best;
                for (size_t k = 0; k < better.size(); k++)
                    best += (k == 0 ? "" : k + 1 == better.size() ? " or " : ", ") + better[k];
                text += std::string(text.empty() ? "" : " ") + verdict + ": " +
                        EvaluationWords(before, pos.sideToMove) + " to " +
                        EvaluationWords(after, positions[i + 1].sideToMove) + ", " +
                        std::to_string(int(std::lround(loss))) + "% of the winning chances lost" +
                        (best.empty()
                             ? "."
                             : "; " + best + (better.size() > 1 ? " were" : " was") + " better.");
            }
        }
        // One comment after the move: ours, then the file's own comments up to its first
        // variation (of two comments in a row, GUIs show only one or run them together).
        bool joining = !text.empty();
        for (PgnItem& item : own) {
            if (item.kind == PgnItemKind::Nag) continue;
            if (item.kind == PgnItemKind::Comment && !text.empty()) {
                // Our evaluation replaces an earlier annotation's.
                item.text = WithoutEvalCommands(item.text);
                if (item.text.empty()) continue;
                if (joining) {
                    text += " " + item.text;
                    continue;
                }
            }
            joining = joining && item.kind != PgnItemKind::Variation;
            comments.push_back(std::move(item));
        }
        if (!text.empty()) comments.insert(comments.begin(), Comment(text));
        move.after = std::move(nags);
        for (PgnItem& item : comments) move.after.push_back(std::move(item));
        for (PgnItem& item : variations) move.after.push_back(std::move(item));
    }

    // Step: the summary before the first move, and the annotator's tag.
    std::string text = EngineName() + ", " + LimitText() + " a position.";
    if (settings.white) text += " " + SummaryText("White", summary[White]);
    if (settings.black) text += " " + SummaryText("Black", summary[Black]);
    // The game's own comments before the first move follow it in the same braces.
    std::vector<PgnItem>& before = game.moves.before;
    while (!before.empty() && before[0].kind == PgnItemKind::Comment) {
        const std::string own = Trim(before[0].text);
        if (!own.empty()) text += " " + own;
        before.erase(before.begin());
    }
    before.insert(before.begin(), Comment(text));
    SetPgnTag(game, "Annotator", EngineName());
    return summary;
}

AnnotateReport RunAnnotate(Engine& engine, const AnnotateSettings& settings,
                           const std::function<void(const std::string&)>& errorLine) {
    AnnotateReport report;
    auto fail = [&](const std::string& text) {
        errorLine(text);
        report.exitCode = 2;
        return report;
    };
    std::string bytes;
    if (!ReadFileBytes(settings.inPath, bytes))
        return fail("annotate: cannot read \"" + settings.inPath + "\"");
    PgnFile file = ReadPgn(bytes);
    if (!file.fileError.empty())
        return fail("annotate: " + settings.inPath + ": " + file.fileError);
    for (const PgnError& error : file.errors)
        errorLine("annotate: " + settings.inPath + ": " + PgnErrorText(error) +
                  "; the game is skipped");
    report.skipped = int(file.errors.size());
    if (file.games.empty()) {
        if (file.errors.empty()) return fail("annotate: " + settings.inPath + " holds no games");
        report.exitCode = 2;
        return report;
    }
    Annotator annotator(engine, settings);
    const std::string bookError = annotator.LoadBook();
    if (!bookError.empty()) return fail(bookError);
    std::ofstream out;
    if (!settings.outPath.empty()) {
        out.open(settings.outPath, std::ios::binary | std::ios::trunc);
        if (!out) return fail("annotate: cannot write \"" + settings.outPath + "\"");
    }

    EngineState kept(engine);
    if (settings.threads > 0 && settings.threads != engine.Threads())
        engine.SetThreads(settings.threads);
    if (settings.hashMb > 0) engine.settings.hashSizeMb = FloorPowerOfTwo(settings.hashMb);

    int64_t total = 0, done = 0;
    for (const PgnGame& game : file.games) total += annotator.SearchCount(game);
    ProgressLine progress(int(file.games.size()), total,
                          settings.nodes > 0 || settings.depth > 0 ? 0 : settings.moveTimeMs);
    for (size_t g = 0; g < file.games.size(); g++) {
        PgnGame& game = file.games[g];
        progress.Update(int(g + 1), done);
        annotator.Annotate(game, [&] { progress.Update(int(g + 1), ++done); });
        const std::string text = WritePgn(game);
        if (out.is_open()) {
            out << text;
            out.flush();
            if (!out) {
                progress.Clear();
                return fail("annotate: writing \"" + settings.outPath + "\" failed");
            }
        } else {
            WriteUnconverted(text);
        }
        report.games++;
    }
    progress.Clear();
    report.exitCode = report.skipped > 0 ? 1 : 0;
    return report;
}
