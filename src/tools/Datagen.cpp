// Self-play data generation: openings, the game loop with its adjudication, the shared game file
// with its progress line, and the run's manifest line.

#include "tools/Datagen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "eval/Network.h"
#include "moves/GameFile.h"
#include "moves/MoveGen.h"
#include "search/Tablebases.h"
#include "search/Worker.h"
#include "ui/Console.h"
#include "util/Random.h"
#include "util/Text.h"

// The commit the engine was built from (written at build time).
extern const char* const BuildCommit;

namespace {

// The run's output file, shared by the threads: whole games are appended under a lock.
struct SharedOutput {
    std::mutex mutex;
    std::ofstream file;
    int64_t filePositions = 0;
    int64_t runPositions = 0;
    int64_t gamesDone = 0;
    int64_t openingsSkipped = 0;
    std::vector<DatagenGame> gameLog;
    bool keepLog = false;
};

// What the threads share besides the file.
struct RunState {
    RunState(const DatagenSettings& runSettings, const std::vector<std::string>& lines,
             const std::atomic<bool>* stop)
        : settings(runSettings), book(lines), externalStop(stop) {}

    const DatagenSettings& settings;
    const std::vector<std::string>& book;
    const std::atomic<bool>* externalStop;
    int randomMin = 0, randomMax = 0;  // random plies after the opening position
    std::atomic<bool> finished{false};
    std::atomic<int64_t> gamesStarted{0};
    SharedOutput output;
    bool tables = false;
    std::shared_ptr<const NetWeights> network;  // null: the hand-written evaluation

    bool Stopping() const {
        return finished.load(std::memory_order_relaxed) ||
               (externalStop && externalStop->load(std::memory_order_relaxed));
    }
};

// Whether the current position occurs twice among the earlier ones since the last capture or
// pawn move (threefold repetition).
bool ThreefoldRepetition(const Position& pos, const std::vector<uint64_t>& keys) {
    const size_t reach = std::min(keys.size(), size_t(pos.rule50));
    return std::count(keys.end() - std::ptrdiff_t(reach), keys.end(), pos.key) >= 2;
}

// Sets pos to an opening position (a random book line, or the start position without a book)
// followed by a few random legal moves (none when randomMoves is false); false when the moves
// ran into the end of a game.
bool PickOpening(const RunState& run, Random& random, bool randomMoves, Position& pos) {
    pos.SetFen(run.book.empty() ? StartFen : run.book[random.Below(run.book.size())]);
    const int spread = run.randomMax - run.randomMin + 1;
    const int plies = randomMoves ? run.randomMin + int(random.Below(uint64_t(spread))) : 0;
    for (int i = 0; i < plies; i++) {
        MoveList list;
        const int n = GenerateLegal(pos, 0, list);
        if (n == 0) return false;
        UndoInfo undo;
        pos.MakeMove(list[int(random.Below(uint64_t(n)))].move, undo);
    }
    MoveList list;
    return GenerateLegal(pos, 0, list) > 0;
}

// One searching thread: its own table, signals, worker and generator.
class GameThread {
  public:
    GameThread(RunState& runState, int index)
        : run(runState), random(DatagenStream(run.settings.seed, index)), worker(table, signals) {
        table.Resize(run.settings.hashMb);
        worker.UseNetwork(run.network);
    }

    // Plays games until the run stops.
    void Run() {
        while (!run.Stopping()) {
            if (run.settings.games > 0 && run.gamesStarted.fetch_add(1) >= run.settings.games)
                return;
            PlayGame();
        }
    }

  private:
    // Plays one game from a random opening and hands it to the output. An opening whose first
    // search is beyond the opening score is dropped for another (after 100 such, it is played).
    void PlayGame() {
        RecordedGame record;
        DatagenGame game;
        for (int tries = 0;; tries++) {
            // A book whose lines keep running into mates within the random moves is played as it
            // is.
            for (int picks = 0; !PickOpening(run, random, picks < 100, record.start); picks++) {
            }
            if (!Play(record, game, tries < 100)) break;
            if (run.Stopping()) return;
            std::lock_guard lock(run.output.mutex);
            run.output.openingsSkipped++;
        }
        if (run.Stopping()) return;  // an unfinished game saves nothing
        game.startFen = record.start.Fen();
        game.positions = int64_t(record.plies.size());
        record.result = game.result;
        Write(record, game);
    }

    // Plays the game from record.start, filling its plies and game's result; true when the
    // opening was dropped (checkOpening: its first search scored beyond the opening score) or the
    // run is stopping.
    bool Play(RecordedGame& record, DatagenGame& game, bool checkOpening) {
        Position pos = record.start;
        record.plies.clear();
        table.Clear();
        table.ResetAge();
        worker.Clear();
        std::vector<uint64_t> keys;  // the game's positions before the current one
        int winPlies = 0, winSign = 0, drawPlies = 0;
        SearchLimits limits;  // no time limit: the searches end at their nodes
        limits.nodeLimit = run.settings.nodes;
        SearchOptions options;
        if (run.tables) options.tbPieces = SyzygyLargest();
        for (int ply = 0;; ply++) {
            if (run.Stopping()) return true;
            if (GameOver(pos, keys, ply, game)) break;
            table.NewSearch();
            signals.stop = false;
            const size_t reach = std::min(keys.size(), size_t(pos.rule50));
            const std::vector<uint64_t> history(keys.end() - std::ptrdiff_t(reach), keys.end());
            worker.Prepare(pos, history, limits, options);
            worker.Search();  // the generator reads the worker's own result
            const Move move = worker.BestMove();
            // The search's own score, from White's point of view.
            const int whiteScore = pos.sideToMove == White ? worker.Score() : -worker.Score();
            if (ply == 0 && checkOpening && std::abs(whiteScore) > run.settings.openingScore)
                return true;
            record.plies.push_back({move, whiteScore});
            // Step: adjudication by score (mates and table wins are beyond the win score)
            const int scoreSign =
                std::abs(whiteScore) >= run.settings.winScore ? (whiteScore > 0 ? 1 : -1) : 0;
            winPlies = scoreSign == 0 ? 0 : scoreSign == winSign ? winPlies + 1 : 1;
            winSign = scoreSign;
            if (winPlies >= run.settings.winPlies) {
                game.result = winSign > 0 ? ResultWin : ResultLoss;
                game.reason = "adjudicated win";
                break;
            }
            const bool drawish = std::abs(whiteScore) <= run.settings.drawScore;
            drawPlies = drawish && pos.gamePly / 2 >= run.settings.drawFromMove ? drawPlies + 1 : 0;
            if (drawPlies >= run.settings.drawPlies) {
                game.result = ResultDraw;
                game.reason = "adjudicated draw";
                break;
            }
            keys.push_back(pos.key);
            UndoInfo undo;
            pos.MakeMove(move, undo);
        }
        game.finalFen = pos.Fen();
        return false;
    }

    // Whether the game has ended at pos (by the rules, the tables or its length); fills the
    // result and reason.
    bool GameOver(const Position& pos, const std::vector<uint64_t>& keys, int ply,
                  DatagenGame& game) {
        MoveList list;
        const int mover = pos.sideToMove;
        auto end = [&](int result, const char* reason) {
            game.result = result;
            game.reason = reason;
            return true;
        };
        if (GenerateLegal(pos, 0, list) == 0)
            return pos.checkers ? end(mover == White ? ResultLoss : ResultWin, "checkmate")
                                : end(ResultDraw, "stalemate");
        if (pos.rule50 >= 100) return end(ResultDraw, "fifty moves");
        if (ThreefoldRepetition(pos, keys)) return end(ResultDraw, "repetition");
        if (pos.IsDeadDraw()) return end(ResultDraw, "material");
        if (ply >= run.settings.maxPlies) return end(ResultDraw, "length");
        int wdl = 0;
        if (run.tables && PopCount(pos.occupied) <= SyzygyLargest() && ProbeWdl(pos, wdl)) {
            const int moverResult = wdl == TbWin    ? ResultWin
                                    : wdl == TbLoss ? ResultLoss
                                                    : ResultDraw;
            return end(mover == White ? moverResult : ResultWin - moverResult, "tablebase");
        }
        return false;
    }

    // Appends a finished game to the file.
    void Write(const RecordedGame& record, const DatagenGame& game) {
        std::string bytes;
        AppendGameBytes(record, bytes);
        SharedOutput& out = run.output;
        std::lock_guard lock(out.mutex);
        out.file.write(bytes.data(), std::streamsize(bytes.size()));
        out.file.flush();
        out.filePositions += game.positions;
        out.runPositions += game.positions;
        out.gamesDone++;
        if (out.keepLog) out.gameLog.push_back(game);
        if (run.settings.targetPositions > 0 && out.filePositions >= run.settings.targetPositions)
            run.finished = true;
    }

    RunState& run;
    Random random;
    TranspositionTable table;
    SearchSignals signals;
    Worker worker;
};

// The book's positions with a legal move: the first four fields of each EPD line, with the two
// move counters when they follow.
std::vector<std::string> ReadBook(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const std::vector<std::string> fields = SplitTokens(Trim(line), ' ');
        if (fields.size() < 4) continue;
        std::string fen = fields[0] + " " + fields[1] + " " + fields[2] + " " + fields[3];
        if (fields.size() >= 6 && ParseInteger(fields[4], -1) >= 0 &&
            ParseInteger(fields[5], -1) >= 1)
            fen += " " + fields[4] + " " + fields[5];
        Position pos;
        MoveList list;
        if (pos.SetFen(fen).empty() && GenerateLegal(pos, 0, list) > 0) lines.push_back(fen);
    }
    return lines;
}

// Hours, minutes and seconds as h:mm:ss.
std::string FormatDuration(double seconds) {
    const int64_t s = int64_t(std::max(0.0, seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", (long long)(s / 3600),
                  (long long)(s / 60 % 60), (long long)(s % 60));
    return text;
}

// The time now as UTC text, 2026-12-18T12:00:00Z.
std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    gmtime_s(&parts, &now);
#else
    gmtime_r(&now, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// The progress line: positions in the file and of this run, games, rate and time left.
std::string ProgressLine(const DatagenSettings& settings, SharedOutput& out, double seconds) {
    std::lock_guard lock(out.mutex);
    const double rate = seconds > 0 ? double(out.runPositions) / seconds : 0;
    std::string line = "datagen: " + std::to_string(out.filePositions) + " positions (" +
                       std::to_string(out.runPositions) + " this run), " +
                       std::to_string(out.gamesDone) + " games, " +
                       std::to_string(int64_t(std::lround(rate))) + " positions/s";
    if (settings.targetPositions > 0 && rate > 0)
        line += ", " + FormatDuration(double(settings.targetPositions - out.filePositions) / rate) +
                " left";
    return line;
}

// The manifest of a data folder: one tab-separated line per run, under a header line.
const char* const ManifestHeader =
    "run\tfile\tengine\tevaluation\tnodes\tbook\trandom plies\ttables\tseed\tthreads\tstreams\t"
    "games\tpositions\topenings skipped\tstate\tupdated";

// Writes the run's line of manifest.tsv in the output file's folder (replacing its earlier one);
// returns "" or why it could not.
std::string UpdateManifest(const RunState& run, const std::string& runId,
                           const std::string& state) {
    const DatagenSettings& s = run.settings;
    const std::filesystem::path out(s.outPath);
    const std::filesystem::path path = out.parent_path() / "manifest.tsv";
    std::string evaluation = "hand-written";
    if (run.network) {
        char checksum[16];
        std::snprintf(checksum, sizeof checksum, "%08x", unsigned(run.network->checksum));
        evaluation = "net " + s.netPath + " (checksum " + checksum + ", scale " +
                     std::to_string(run.network->scale) + ")";
    }
    int64_t games, positions, skipped;
    {
        std::lock_guard lock(const_cast<SharedOutput&>(run.output).mutex);
        games = run.output.gamesDone;
        positions = run.output.runPositions;
        skipped = run.output.openingsSkipped;
    }
    std::ostringstream line;
    line << runId << '\t' << out.filename().string() << '\t' << "Norvex " << BuildCommit << '\t'
         << evaluation << '\t' << s.nodes << '\t'
         << (s.bookPath.empty() ? "start position"
                                : std::filesystem::path(s.bookPath).filename().string())
         << '\t' << run.randomMin << ".." << run.randomMax << '\t'
         << (run.tables ? "syzygy " + std::to_string(SyzygyLargest()) + "-piece" : "none") << '\t'
         << s.seed << '\t' << s.threads << '\t' << DatagenStream(s.seed, 0) << ".."
         << DatagenStream(s.seed, s.threads - 1) << '\t' << games << '\t' << positions << '\t'
         << skipped << '\t' << state << '\t' << UtcNow();
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);)
        if (!text.empty() && text != ManifestHeader && text.rfind(runId + "\t", 0) != 0)
            lines.push_back(text);
    in.close();
    lines.push_back(line.str());
    const std::filesystem::path temporary = path.string() + ".new";
    {
        std::ofstream file(temporary);
        file << ManifestHeader << '\n';
        for (const std::string& text : lines) file << text << '\n';
        if (!file) return "datagen: cannot write " + temporary.string();
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return error ? "datagen: cannot write " + path.string() : "";
}

// Opens the game file for appending: writes the magic into a new or empty file, cuts a game cut
// off at its end, and counts the positions it holds; "" or why the file cannot be used.
std::string OpenGameFile(const std::string& path, SharedOutput& out) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    out.filePositions = 0;
    if (!bytes.empty()) {
        GameFileReader reader(bytes);
        RecordedGame game;
        while (reader.Next(game)) out.filePositions += int64_t(game.plies.size());
        if (!reader.Error().empty() && !reader.CutOff())
            return "datagen: " + path +
                   " is no game file this engine can append to: " + reader.Error();
        if (reader.CutOff()) {
            std::error_code error;
            std::filesystem::resize_file(path, reader.WholeLength(), error);
            if (error) return "datagen: cannot cut the last game of " + path;
            WriteRawLine("datagen: cut an unfinished game from the end of " + path);
        }
    }
    out.file.open(path, std::ios::binary | std::ios::app);
    if (!out.file) return "datagen: cannot open \"" + path + "\" for writing";
    if (bytes.empty()) {
        out.file.write(GameFileMagic.data(), std::streamsize(GameFileMagic.size()));
        out.file.flush();
    }
    return "";
}

}  // namespace

DatagenReport RunDatagen(const DatagenSettings& settings, const std::atomic<bool>* stop,
                         bool keepGameLog) {
    DatagenReport report;
    if (settings.outPath.empty()) {
        report.error = "datagen needs an output file: out <path>";
        return report;
    }
    std::vector<std::string> book;
    if (!settings.bookPath.empty()) {
        book = ReadBook(settings.bookPath);
        if (book.empty()) {
            report.error =
                "datagen: no playable positions in the book \"" + settings.bookPath + "\"";
            return report;
        }
    }
    RunState run(settings, book, stop);
    run.randomMin = settings.randomPliesMin.value_or(book.empty() ? 8 : 4);
    run.randomMax = settings.randomPliesMax.value_or(std::max(run.randomMin, book.empty() ? 9 : 8));
    if (run.randomMin > run.randomMax) {
        report.error = "datagen: randommin is above randommax";
        return report;
    }
    if (!settings.syzygyPath.empty()) {
        const std::string note = LoadSyzygy(settings.syzygyPath);
        if (!note.empty()) WriteInfoString(note);
        run.tables = SyzygyLargest() > 0;
    }
    if (!settings.netPath.empty()) {
        if (ToLower(settings.netPath) == "embedded") {
            run.network = EmbeddedNetwork();
        } else {
            auto net = std::make_shared<NetWeights>();
            const std::string message = LoadNetworkFile(*net, settings.netPath);
            if (!message.empty()) {
                report.error = "datagen: " + message;
                return report;
            }
            run.network = std::move(net);
        }
    }
    report.error = OpenGameFile(settings.outPath, run.output);
    if (!report.error.empty()) return report;
    run.output.keepLog = keepGameLog;
    if (settings.targetPositions > 0 && run.output.filePositions >= settings.targetPositions)
        run.finished = true;
    const std::string runId = UtcNow() + " seed " + std::to_string(settings.seed);
    auto manifest = [&](const std::string& state) {
        if (settings.progressSeconds <= 0) return;
        const std::string message = UpdateManifest(run, runId, state);
        if (!message.empty()) WriteRawLine(message);
    };
    if (settings.progressSeconds > 0)
        WriteRawLine("datagen: appending to " + settings.outPath + " (" +
                     std::to_string(run.output.filePositions) + " positions), seed " +
                     std::to_string(settings.seed) + ", " + std::to_string(settings.threads) +
                     " threads, " + std::to_string(settings.nodes) + " nodes per move, " +
                     (book.empty() ? std::string("the start position")
                                   : std::to_string(book.size()) + " book positions") +
                     " and " + std::to_string(run.randomMin) + ".." +
                     std::to_string(run.randomMax) + " random plies, " +
                     (run.network ? "net " + settings.netPath : "hand-written evaluation"));
    manifest("running");

    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<std::unique_ptr<GameThread>> games;
    for (int i = 0; i < settings.threads; i++)
        games.push_back(std::make_unique<GameThread>(run, i));
    std::atomic<int> running{settings.threads};
    std::vector<std::thread> threads;
    for (auto& game : games)
        threads.emplace_back([&game, &running] {
            game->Run();
            running--;
        });
    double nextProgress = settings.progressSeconds;
    while (running.load() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (settings.progressSeconds > 0 && elapsed() >= nextProgress) {
            WriteRawLine(ProgressLine(settings, run.output, elapsed()));
            manifest("running");
            nextProgress += settings.progressSeconds;
        }
    }
    for (std::thread& t : threads) t.join();
    report.seconds = elapsed();
    if (settings.progressSeconds > 0)
        WriteRawLine(ProgressLine(settings, run.output, report.seconds));
    manifest(stop && stop->load() ? "stopped" : "finished");
    report.ok = true;
    report.games = run.output.gamesDone;
    report.positions = run.output.runPositions;
    report.filePositions = run.output.filePositions;
    report.openingsSkipped = run.output.openingsSkipped;
    report.gameLog = std::move(run.output.gameLog);
    return report;
}

std::string ParseDatagenArguments(const std::vector<std::string>& args, DatagenSettings& settings) {
    struct Limit {
        const char* key;
        int64_t low, high;
    };
    static const Limit Limits[] = {
        {"threads", 1, 256},         {"nodes", 1, 1000000000}, {"seed", 0, int64_t(1) << 40},
        {"positions", 0, INT64_MAX}, {"games", 0, INT64_MAX},  {"hash", 1, 4096},
        {"randommin", 0, 40},        {"randommax", 0, 40},     {"openingscore", 1, 30000}};
    for (size_t i = 0; i < args.size(); i += 2) {
        const std::string key = ToLower(args[i]);
        if (i + 1 >= args.size()) return "datagen: \"" + args[i] + "\" needs a value";
        const std::string& value = args[i + 1];
        if (key == "out")
            settings.outPath = value;
        else if (key == "book")
            settings.bookPath = value;
        else if (key == "syzygy")
            settings.syzygyPath = value;
        else if (key == "net")
            settings.netPath = value;
        else {
            const auto limit = std::find_if(std::begin(Limits), std::end(Limits),
                                            [&](const Limit& l) { return key == l.key; });
            if (limit == std::end(Limits)) return "datagen: unknown setting \"" + args[i] + "\"";
            const int64_t number = ParseInteger(value, -1);
            if (number < limit->low || number > limit->high)
                return "datagen: " + key + " must be " + std::to_string(limit->low) + ".." +
                       std::to_string(limit->high) + ", not \"" + value + "\"";
            if (key == "threads")
                settings.threads = int(number);
            else if (key == "nodes")
                settings.nodes = number;
            else if (key == "seed")
                settings.seed = uint64_t(number);
            else if (key == "positions")
                settings.targetPositions = number;
            else if (key == "games")
                settings.games = number;
            else if (key == "hash")
                settings.hashMb = int(number);
            else if (key == "randommin")
                settings.randomPliesMin = int(number);
            else if (key == "randommax")
                settings.randomPliesMax = int(number);
            else
                settings.openingScore = int(number);
        }
    }
    if (settings.randomPliesMin && settings.randomPliesMax &&
        *settings.randomPliesMin > *settings.randomPliesMax)
        return "datagen: randommin is above randommax";
    if (settings.outPath.empty()) return "datagen needs an output file: out <path>";
    return "";
}
