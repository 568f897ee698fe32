// Self-play data generation: openings, the game loop with its adjudication, the searches through a
// listener of our own, and the shared output file with its progress line.

#include "tools/Datagen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "board/PackedPosition.h"
#include "eval/Network.h"
#include "moves/MoveGen.h"
#include "search/Tablebases.h"
#include "search/Worker.h"
#include "ui/Console.h"
#include "util/Random.h"
#include "util/Text.h"

namespace {

// The result of the last search: the last exact line's score and first move, or the last line
// of any kind when no exact one came; the reported best move when the search reports one.
class DatagenListener : public SearchListener {
  public:
    void Reset() { *this = DatagenListener(); }

    void OnInfo(const SearchInfo& info) override {
        if (info.scoreOnly || info.pv.empty() || info.multiPV > 1) return;
        if (info.bound != InfoExact && haveExact) return;
        haveExact = haveExact || info.bound == InfoExact;
        value = info.value;
        mate = info.mate;
        lineMove = info.pv[0];
    }
    void OnCurrentMove(int, Move, int) override {}
    void OnBestMove(Move move, Move) override {
        if (move != 0) reportedMove = move;
    }
    void OnMessage(const std::string&) override {}

    // The move the search chose (0 when it gave none).
    Move BestMove() const { return reportedMove != 0 ? reportedMove : lineMove; }

    int value = 0;  // centipawns, or moves to mate when mate, for the side to move
    bool mate = false;

  private:
    bool haveExact = false;
    Move lineMove = 0;
    Move reportedMove = 0;
};

// The run's output file, shared by the threads: whole games are appended under a lock.
struct SharedOutput {
    std::mutex mutex;
    std::ofstream file;
    int64_t filePositions = 0;
    int64_t runPositions = 0;
    int64_t gamesDone = 0;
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

// Whether neither side has mating material: bare kings, or one minor piece in all.
bool InsufficientMaterial(const Position& pos) {
    if (pos.pieces[Pawn] | pos.pieces[Rook] | pos.pieces[Queen]) return false;
    return PopCount(pos.pieces[Knight] | pos.pieces[Bishop]) <= 1;
}

// Whether the current position occurs twice among the earlier ones since the last capture or
// pawn move (threefold repetition).
bool ThreefoldRepetition(const Position& pos, const std::vector<uint64_t>& keys) {
    const size_t reach = std::min(keys.size(), size_t(pos.rule50));
    return std::count(keys.end() - std::ptrdiff_t(reach), keys.end(), pos.key) >= 2;
}

// Whether the move takes something or promotes (en passant included).
bool IsNoisy(const Position& pos, Move move) {
    const Square to = ToSquare(move);
    return IsCapture(move) || PromotionType(move) != 0 || pos.board[to] != 0 ||
           (TypeOf(pos.board[FromSquare(move)]) == Pawn && to == pos.epSquare);
}

// Sets pos to a random book position followed by a few random legal moves (none when
// randomMoves is false); false when the moves ran into the end of a game.
bool PickOpening(const DatagenSettings& settings, const std::vector<std::string>& book,
                 Random& random, bool randomMoves, Position& pos) {
    pos.SetFen(book[random.Below(book.size())]);
    const int spread = settings.randomPliesMax - settings.randomPliesMin + 1;
    const int plies =
        randomMoves ? settings.randomPliesMin + int(random.Below(uint64_t(spread))) : 0;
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
        : run(runState), random(run.settings.seed + uint64_t(index)), worker(table, signals) {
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
    // Plays one game from a random opening and hands its records to the output.
    void PlayGame() {
        Position pos;
        // A book whose lines keep running into mates within the random moves is played as it is.
        for (int tries = 0; !PickOpening(run.settings, run.book, random, tries < 100, pos);
             tries++) {
        }
        table.Clear();
        table.ResetAge();
        worker.Clear();
        std::vector<uint64_t> keys;  // the game's positions before the current one
        std::vector<PackedPosition> records;
        DatagenGame game;
        int winPlies = 0, winSign = 0, drawPlies = 0;
        SearchLimits limits = FixedTimeLimits(1 << 30);
        limits.nodeLimit = run.settings.nodes;
        SearchOptions options;
        options.minTimeToShowStats = -1;
        options.minTimeToShowMoveStats = 1 << 30;
        if (run.tables) options.tbPieces = SyzygyLargest();
        for (int ply = 0;; ply++) {
            if (run.Stopping()) return;  // an unfinished game saves nothing
            if (GameOver(pos, keys, ply, game)) break;
            table.NewSearch();
            signals.stop = false;
            const size_t reach = std::min(keys.size(), size_t(pos.rule50));
            const std::vector<uint64_t> history(keys.end() - std::ptrdiff_t(reach), keys.end());
            listener.Reset();
            worker.Prepare(pos, history, limits, options);
            worker.Search(listener);
            Move move = listener.BestMove();
            if (move == 0) {
                MoveList list;
                GenerateLegal(pos, 0, list);
                move = list[0].move;
            }
            const int sign = pos.sideToMove == White ? 1 : -1;
            const int whiteScore = sign * listener.value;
            // Step: the record, for quiet positions with a bounded score
            if (!pos.checkers && !IsNoisy(pos, move) && !listener.mate &&
                std::abs(whiteScore) <= run.settings.maxScore)
                records.push_back(PackPosition(pos, whiteScore, ResultDraw));
            // Step: adjudication by score
            const int scoreSign = listener.mate ? sign * (listener.value > 0 ? 1 : -1)
                                  : std::abs(whiteScore) >= run.settings.winScore
                                      ? (whiteScore > 0 ? 1 : -1)
                                      : 0;
            winPlies = scoreSign == 0 ? 0 : scoreSign == winSign ? winPlies + 1 : 1;
            winSign = scoreSign;
            if (winPlies >= run.settings.winPlies) {
                game.result = winSign > 0 ? ResultWin : ResultLoss;
                game.reason = "adjudicated win";
                break;
            }
            const bool drawish = !listener.mate && std::abs(whiteScore) <= run.settings.drawScore;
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
        game.records = int64_t(records.size());
        for (PackedPosition& record : records) record.bytes[26] = uint8_t(game.result);
        Write(records, game);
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
        if (InsufficientMaterial(pos)) return end(ResultDraw, "material");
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

    // Appends a finished game's records to the file.
    void Write(const std::vector<PackedPosition>& records, const DatagenGame& game) {
        SharedOutput& out = run.output;
        std::lock_guard lock(out.mutex);
        out.file.write(reinterpret_cast<const char*>(records.data()),
                       std::streamsize(records.size() * 32));
        out.file.flush();
        out.filePositions += int64_t(records.size());
        out.runPositions += int64_t(records.size());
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
    DatagenListener listener;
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

}  // namespace

DatagenReport RunDatagen(const DatagenSettings& settings, const std::atomic<bool>* stop,
                         bool keepGameLog) {
    DatagenReport report;
    if (settings.outPath.empty()) {
        report.error = "datagen needs an output file: out <path>";
        return report;
    }
    const std::vector<std::string> book = ReadBook(settings.bookPath);
    if (book.empty()) {
        report.error = "datagen: no playable positions in the book \"" + settings.bookPath + "\"";
        return report;
    }
    RunState run(settings, book, stop);
    if (!settings.syzygyPath.empty()) {
        const std::string message = LoadSyzygy(settings.syzygyPath);
        if (!message.empty()) WriteRawLine(message);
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
    // A run stopped while writing may have left part of a record: cut the file back to whole ones.
    std::error_code error;
    const auto size = std::filesystem::file_size(settings.outPath, error);
    if (!error && size % 32 != 0) {
        std::filesystem::resize_file(settings.outPath, size - size % 32, error);
        WriteRawLine("datagen: cut a partial record from the end of " + settings.outPath);
    }
    run.output.file.open(settings.outPath, std::ios::binary | std::ios::app);
    if (!run.output.file) {
        report.error = "datagen: cannot open \"" + settings.outPath + "\" for writing";
        return report;
    }
    run.output.filePositions = error ? 0 : int64_t(size / 32);
    run.output.keepLog = keepGameLog;
    if (settings.targetPositions > 0 && run.output.filePositions >= settings.targetPositions)
        run.finished = true;
    if (settings.progressSeconds > 0)
        WriteRawLine("datagen: appending to " + settings.outPath + " (" +
                     std::to_string(run.output.filePositions) + " positions), seed " +
                     std::to_string(settings.seed) + ", " + std::to_string(settings.threads) +
                     " threads, " + std::to_string(settings.nodes) + " nodes per move, " +
                     std::to_string(book.size()) + " book positions, " +
                     (run.network ? "net " + settings.netPath : "hand-written evaluation"));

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
            nextProgress += settings.progressSeconds;
        }
    }
    for (std::thread& t : threads) t.join();
    report.seconds = elapsed();
    if (settings.progressSeconds > 0)
        WriteRawLine(ProgressLine(settings, run.output, report.seconds));
    report.ok = true;
    report.games = run.output.gamesDone;
    report.positions = run.output.runPositions;
    report.filePositions = run.output.filePositions;
    report.gameLog = std::move(run.output.gameLog);
    return report;
}

std::string ParseDatagenArguments(const std::vector<std::string>& args, DatagenSettings& settings) {
    struct Limit {
        const char* key;
        int64_t low, high;
    };
    static const Limit Limits[] = {
        {"threads", 1, 256},         {"nodes", 1, 1000000000}, {"seed", 0, INT64_MAX},
        {"positions", 0, INT64_MAX}, {"games", 0, INT64_MAX},  {"hash", 1, 4096},
        {"randommin", 0, 40},        {"randommax", 0, 40},     {"maxscore", 1, 30000}};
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
                settings.maxScore = int(number);
        }
    }
    if (settings.randomPliesMin > settings.randomPliesMax)
        return "datagen: randommin is above randommax";
    if (settings.outPath.empty()) return "datagen needs an output file: out <path>";
    return "";
}
