// Self-play data generation: whole legal games whose ends agree with their results, labels that
// are the search's own scores, the same seed giving the same bytes, runs that append and resume,
// unbalanced openings dropped, the manifest, and bad arguments refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "eval/Network.h"
#include "moves/GameFile.h"
#include "moves/MoveGen.h"
#include "search/Tablebases.h"
#include "search/Worker.h"
#include "support/TempFolder.h"
#include "tools/Datagen.h"
#include "ui/ShownScore.h"
#include "util/Text.h"

namespace {

// The bytes of a file.
std::string ReadBytes(const std::string& path) {
    // Binary mode keeps the bytes as they are on disk, with no newline translation, because the
    // tests compare whole files byte for byte. A file that can't be opened reads as an empty
    // string, so a caller that needs content has to check the size itself.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The games of a game file.
std::vector<RecordedGame> ReadGames(const std::string& path) {
    // The bytes get a variable of their own so that they live at least as long as the reader made
    // from them.
    const std::string bytes = ReadBytes(path);
    GameFileReader reader(bytes);
    std::vector<RecordedGame> games;
    RecordedGame game;
    while (reader.Next(game)) games.push_back(game);
    // Next returns false both at the end of the games and on a damaged one, and the error text
    // tells the two apart. The check doesn't stop the function, so the games read so far still go
    // back to the caller, whose own count then fails too.
    EXPECT_EQ(reader.Error(), "") << path;
    return games;
}

// A book of three openings and a small run: two games at 500 nodes, no score adjudication, so
// the games end by the rules.
DatagenSettings SmallRun(const TempFolder& folder, const std::string& out) {
    DatagenSettings settings;
    // The lines differ on purpose: one has an operation after the semicolon, one is empty, and
    // none carries the two move counters. The book has to give three openings from this text.
    settings.bookPath =
        folder.Write("book.epd",
                     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - ; opening 1\n"
                     "\n"
                     "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -\n"
                     "4k3/8/8/8/8/8/3P4/4K2R w K -\n");
    settings.outPath = folder.path + "/" + out;
    settings.nodes = 500;
    settings.games = 2;
    settings.seed = 7;
    settings.winPlies = 100000;
    settings.progressSeconds = 0;
    return settings;
}

// The run's log is compared with what is read back from its file, so a fault in either the play or
// the writing shows up. The log is asked for with the third argument of RunDatagen; the tests that
// read gameLog all pass true there.
TEST(Datagen, GamesAreLegalAndEndAsTheirResultsSay) {
    TempFolder folder;
    const DatagenSettings settings = SmallRun(folder, "data.bin");
    const DatagenReport report = RunDatagen(settings, nullptr, true);
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(report.gameLog.size(), 2u);
    const std::vector<RecordedGame> games = ReadGames(settings.outPath);
    ASSERT_EQ(games.size(), 2u);
    // The two counts agree only because the file is new. After an append filePositions covers the
    // earlier runs as well.
    EXPECT_EQ(report.filePositions, report.positions);

    int64_t positions = 0;
    for (size_t g = 0; g < games.size(); g++) {
        const DatagenGame& logged = report.gameLog[g];
        const RecordedGame& game = games[g];
        EXPECT_EQ(game.start.Fen(), logged.startFen);
        EXPECT_EQ(game.result, logged.result);
        EXPECT_EQ(int64_t(game.plies.size()), logged.positions);
        positions += logged.positions;
        Position last;
        // The replay hands over each position before its move is played. The callback therefore
        // copies the position and makes the move on the copy, and when the replay is over last
        // holds the position after the final move, which itself has no ply in the file.
        ASSERT_EQ(ReplayGame(game,
                             [&](const Position& pos, const GamePly& ply) {
                                 last = pos;
                                 UndoInfo undo;
                                 last.MakeMove(ply.move, undo);
                             }),
                  "");
        // Ended by the rules: the game's last position, with its result.
        if (logged.reason == "adjudicated draw") continue;
        EXPECT_EQ(last.Fen(), logged.finalFen);
        MoveList list;
        // The move count and the checkers together tell the endings apart: no legal move with a
        // checker is mate, no legal move without one is stalemate.
        const int moves = GenerateLegal(last, 0, list);
        if (logged.reason == "checkmate") {
            EXPECT_TRUE(moves == 0 && last.checkers) << logged.finalFen;
            // Results are from White's view and the side to move is the one mated, so White to
            // move means a loss for White.
            EXPECT_EQ(logged.result, last.sideToMove == White ? ResultLoss : ResultWin);
        } else {
            // Score adjudication is out of reach in this run and no tables are set, so an ending
            // that isn't checkmate has to be a draw, whatever its reason.
            EXPECT_EQ(logged.result, ResultDraw) << logged.reason << " " << logged.finalFen;
            if (logged.reason == "stalemate") {
                EXPECT_TRUE(moves == 0 && !last.checkers);
            }
            if (logged.reason == "fifty moves") {
                // The counter runs in plies, so fifty moves by each side make 100.
                EXPECT_GE(last.rule50, 100);
            }
        }
    }
    // Each logged count was matched with the plies in the file above, so the sum ties the report's
    // total to the file as well.
    EXPECT_EQ(positions, report.positions);
}

// The labels are the search's own scores from White's point of view: the first position of a game
// searched again the same way (a cleared table and worker) scores what the file says, for either
// side to move, while the info lines show other numbers.
TEST(Datagen, LabelsAreTheSearchsOwnScoresFromWhitesView) {
    TempFolder folder;
    for (const char* fen :
         {"r3k3/8/8/8/8/8/PPP5/1K6 w - - 0 1", "r3k3/8/8/8/8/8/PPP5/1K6 b - - 0 1"}) {
        const bool whiteToMove = std::string(fen).find(" w ") != std::string::npos;
        // Each side to move gets an output file of its own, since a run appends to a file that
        // exists and games[0] would then be the first case's game again.
        DatagenSettings settings = SmallRun(folder, whiteToMove ? "white.bin" : "black.bin");
        settings.bookPath = folder.Write("one.epd", std::string(fen) + "\n");
        // With no random plies the game starts at the book position itself, which is the one
        // searched again below.
        settings.randomPliesMin = settings.randomPliesMax = 0;
        settings.games = 1;
        settings.maxPlies = 3;
        ASSERT_TRUE(RunDatagen(settings).ok);
        const std::vector<RecordedGame> games = ReadGames(settings.outPath);
        ASSERT_EQ(games.size(), 1u);
        ASSERT_FALSE(games[0].plies.empty());

        // A new table of the run's size, a cleared worker and the same node limit repeat the
        // conditions of the game's first search. A different table size or leftover entries could
        // change the score or the move.
        TranspositionTable table;
        table.Resize(settings.hashMb);
        SearchSignals signals;
        Worker worker(table, signals);
        worker.Clear();
        SearchLimits limits;
        limits.nodeLimit = settings.nodes;
        SearchOptions options;
        options.minTimeToShowStats = -1;
        // The listener keeps the scoring context when it arrives and converts each info line with
        // it, so value ends as the number displayed for the last line.
        struct Shown : SearchListener {
            void OnScoring(const ScoreContext& scoring) override { context = scoring; }
            void OnInfo(const SearchInfo& info) override { value = ShowScore(info, context).value; }
            ScoreContext context;
            void OnCurrentMove(int, Move, int) override {}
            void OnBestMove(Move, Move) override {}
            void OnMessage(const std::string&) override {}
            int value = 0;
        } listener;
        Position pos;
        ASSERT_EQ(pos.SetFen(fen), "");
        table.NewSearch();
        worker.Prepare(pos, {}, limits, options);
        worker.Search(listener);
        // The worker scores for the side to move. With Black to move a score of 500 becomes -500
        // for White; with White to move it stays as it is.
        const int whiteScore = pos.sideToMove == White ? worker.Score() : -worker.Score();
        EXPECT_EQ(games[0].plies[0].score, whiteScore) << fen;
        EXPECT_EQ(games[0].plies[0].move, worker.BestMove()) << fen;
        // Both cases must be clearly negative. If the sign weren't turned for Black to move, that
        // case would come out positive, so the bound also guards the point of view.
        EXPECT_LT(whiteScore, -300) << fen;  // Black is a rook up for two pawns
        // The displayed centipawns are another scale (divided by material, side-dependent).
        EXPECT_NE(listener.value, worker.Score()) << fen;
    }
}

TEST(Datagen, SameSeedSameBytesAndRunsAppendAfterCuttingAnUnfinishedGame) {
    TempFolder folder;
    DatagenSettings first = SmallRun(folder, "a.bin"), second = SmallRun(folder, "b.bin");
    first.winPlies = second.winPlies = 6;  // the usual adjudication
    ASSERT_TRUE(RunDatagen(first).ok);
    ASSERT_TRUE(RunDatagen(second).ok);
    const std::string a = ReadBytes(first.outPath);
    // Two files holding nothing but the header would be equal too, so there must be something
    // after it before the comparison means anything.
    ASSERT_GT(a.size(), GameFileMagic.size());
    EXPECT_EQ(a, ReadBytes(second.outPath));

    // A run stopped in the middle of a game; the next run, with another seed, appends.
    std::ofstream(first.outPath, std::ios::binary | std::ios::app) << "12345";
    first.seed = 8;
    first.games = 1;
    const DatagenReport report = RunDatagen(first);
    ASSERT_TRUE(report.ok) << report.error;
    const std::string appended = ReadBytes(first.outPath);
    // The old games must still be there byte for byte. That the five stray bytes are gone follows
    // from the next read, which must end without an error.
    EXPECT_EQ(appended.substr(0, a.size()), a);
    const std::vector<RecordedGame> games = ReadGames(first.outPath);
    // Two games from the first run and one from the second.
    ASSERT_EQ(games.size(), 3u);
    // filePositions counts the whole file, the games of the earlier run included.
    EXPECT_EQ(report.filePositions,
              int64_t(games[0].plies.size() + games[1].plies.size() + games[2].plies.size()));

    // A file of another kind is refused and left as it was.
    const std::string records = folder.Write("records.bin", std::string(64, '\1'));
    // The output name is that of the file just written, so the run finds 64 bytes that don't begin
    // like a game file.
    DatagenSettings other = SmallRun(folder, "records.bin");
    const DatagenReport refused = RunDatagen(other);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("no game file"), std::string::npos) << refused.error;
    EXPECT_EQ(ReadBytes(records), std::string(64, '\1'));
}

TEST(Datagen, EveryThreadOfEveryRunHasAStreamOfItsOwn) {
    // A set drops duplicates, so its size reaches 64 times 256, or 16384, only if no two pairs of
    // seed and thread share a stream.
    std::set<uint64_t> streams;
    for (uint64_t seed = 0; seed < 64; seed++)
        for (int thread = 0; thread < 256; thread++) streams.insert(DatagenStream(seed, thread));
    EXPECT_EQ(streams.size(), 64u * 256u);
}

TEST(Datagen, UnbalancedOpeningsAreDroppedAndWithoutABookTheStartPositionIsPlayed) {
    TempFolder folder;
    // White has all its pieces against a bare king, far from balanced by any measure.
    const std::string lopsided = "4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1";
    DatagenSettings settings = SmallRun(folder, "open.bin");
    settings.bookPath = folder.Write(
        "open.epd", lopsided + "\nrnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\n");
    // Without random plies a game's start is the book line itself, which lets the loop below
    // compare the FEN texts.
    settings.randomPliesMin = settings.randomPliesMax = 0;
    settings.games = 4;
    settings.maxPlies = 2;
    const DatagenReport report = RunDatagen(settings, nullptr, true);
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(report.gameLog.size(), 4u);
    // This shows that the lopsided line was drawn and then dropped. Without it the test would also
    // pass if the line had never come up.
    EXPECT_GT(report.openingsSkipped, 0);
    for (const DatagenGame& game : report.gameLog) EXPECT_NE(game.startFen, lopsided);

    // No book: the start position and 8 or 9 random plies (move 5, either side to move).
    DatagenSettings start = SmallRun(folder, "start.bin");
    // The random plies aren't set here, so this run uses the defaults.
    start.bookPath.clear();
    start.maxPlies = 1;
    const DatagenReport fromStart = RunDatagen(start, nullptr, true);
    ASSERT_TRUE(fromStart.ok) << fromStart.error;
    for (const DatagenGame& game : fromStart.gameLog) {
        Position pos;
        ASSERT_EQ(pos.SetFen(game.startFen), "");
        // The ply number is twice the move number, plus one with Black to move: 8 plies lead to
        // move 5 with White to move, so 10, and 9 plies to move 5 with Black to move, so 11.
        EXPECT_TRUE(pos.gamePly == 10 || pos.gamePly == 11) << game.startFen;
    }
}

TEST(Datagen, TheManifestHoldsALineForEachRun) {
    TempFolder folder;
    DatagenSettings settings = SmallRun(folder, "m.bin");
    settings.games = 1;
    settings.progressSeconds = 3600;  // the manifest at the start and the end only
    settings.netPath = "embedded";
    ASSERT_TRUE(RunDatagen(settings).ok);
    settings.seed = 9;
    const DatagenReport second = RunDatagen(settings);
    ASSERT_TRUE(second.ok);
    std::ifstream file(folder.path + "/manifest.tsv");
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(file, line);) rows.push_back(SplitTokens(line, '\t'));
    // One header and two runs: the second run adds its line without repeating the header.
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::string>& header = rows[0];
    // Columns are found by their name in the header, so the test doesn't depend on their order. An
    // unknown name or a short row gives "(none)", which fails the comparison instead of reading
    // past the row.
    auto field = [&](size_t row, const std::string& name) {
        const size_t column =
            size_t(std::find(header.begin(), header.end(), name) - header.begin());
        return column < rows[row].size() ? rows[row][column] : std::string("(none)");
    };
    EXPECT_EQ(field(1, "seed"), "7");
    EXPECT_EQ(field(2, "seed"), "9");
    EXPECT_EQ(field(2, "file"), "m.bin");
    EXPECT_EQ(field(2, "nodes"), "500");
    EXPECT_EQ(field(2, "book"), "book.epd");
    // The games and positions are those of the run, not of the file, which holds two games by now.
    EXPECT_EQ(field(2, "games"), "1");
    EXPECT_EQ(field(2, "positions"), std::to_string(second.positions));
    EXPECT_EQ(field(2, "state"), "finished");
    EXPECT_NE(field(2, "engine").find("commit"), std::string::npos);
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(field(2, "evaluation").rfind("net embedded (checksum ", 0), 0u);
    EXPECT_NE(
        field(2, "evaluation").find(", scale " + std::to_string(EmbeddedNetwork()->scale) + ")"),
        std::string::npos);
    // The range runs from the first thread's stream to the last one's; with a single thread both
    // ends are the same.
    EXPECT_EQ(field(2, "streams"),
              std::to_string(DatagenStream(9, 0)) + ".." + std::to_string(DatagenStream(9, 0)));
}

TEST(Datagen, ANetPlaysTheGamesAndABadNetFileStopsTheRunBeforeItWrites) {
    TempFolder folder;
    DatagenSettings written = SmallRun(folder, "hce.bin"), net = SmallRun(folder, "net.bin");
    written.games = net.games = 1;
    net.netPath = "embedded";
    ASSERT_TRUE(RunDatagen(written).ok);
    const DatagenReport report = RunDatagen(net);
    ASSERT_TRUE(report.ok) << report.error;
    // An empty game file would differ from the other one as well, so the difference only counts
    // once positions were written.
    ASSERT_GT(report.positions, 0);
    // Another evaluation, other scores (and games).
    EXPECT_NE(ReadBytes(written.outPath), ReadBytes(net.outPath));

    for (const std::string& bad :
         {folder.path + "/none.nnue", folder.Write("short.nnue", "NVXN")}) {
        // One path doesn't exist and the other file holds four bytes only. Both must be named in
        // the error, and the output must not be created, so the net has to be loaded before the
        // file is opened.
        DatagenSettings refused = SmallRun(folder, "refused.bin");
        refused.netPath = bad;
        const DatagenReport failed = RunDatagen(refused);
        EXPECT_FALSE(failed.ok) << bad;
        EXPECT_NE(failed.error.find(bad), std::string::npos) << failed.error;
        EXPECT_FALSE(std::filesystem::exists(refused.outPath));
    }
}

TEST(Datagen, TargetCountsThePositionsAlreadyInTheFile) {
    TempFolder folder;
    DatagenSettings settings = SmallRun(folder, "t.bin");
    settings.games = 1;
    ASSERT_TRUE(RunDatagen(settings).ok);
    const int64_t held = int64_t(ReadGames(settings.outPath)[0].plies.size());
    settings.games = 0;
    // The target is exactly what the file holds, so nothing is left to play: no games in the
    // report and the same count in the file.
    settings.targetPositions = held;
    const DatagenReport report = RunDatagen(settings);
    ASSERT_TRUE(report.ok);
    EXPECT_EQ(report.games, 0);
    EXPECT_EQ(report.filePositions, held);
}

TEST(Datagen, LocalTablesEndTheGamesTheyHold) {
    if (!SyzygyBuiltIn()) GTEST_SKIP() << "built without local tablebases";
    TempFolder folder;
    struct Case {
        const char* fen;
        int result;  // White's view
    };
    // The two rook endings are both lost for the side to move, yet their results are opposite. A
    // result taken from the side to move without turning it to White's view would fail one of
    // them.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", ResultWin},   // Black to move, lost
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", ResultLoss},  // White to move, lost
        {"4k3/8/3n4/8/8/3N4/8/4K3 w - - 0 1", ResultDraw},
    };
    for (const Case& c : cases) {
        // All cases share one output file, so the later runs append to it. The log still has one
        // game each time because it holds only its own run's games.
        DatagenSettings settings = SmallRun(folder, "tb.bin");
        settings.bookPath = folder.Write("tb.epd", std::string(c.fen) + "\n");
        settings.randomPliesMin = settings.randomPliesMax = 0;
        settings.games = 1;
        settings.syzygyPath = std::string(NORVEX_TEST_DATA) + "/syzygy";
        const DatagenReport report = RunDatagen(settings, nullptr, true);
        ASSERT_TRUE(report.ok) << report.error;
        ASSERT_EQ(report.gameLog.size(), 1u);
        EXPECT_EQ(report.gameLog[0].reason, "tablebase") << c.fen;
        EXPECT_EQ(report.gameLog[0].result, c.result) << c.fen;
    }
    // Called once the cases are done, so that the tables loaded for them don't stay on for tests
    // that run later in the same process.
    LoadSyzygy("");
}

TEST(Datagen, ArgumentsAndBadInput) {
    DatagenSettings settings;
    // Arguments come as pairs of key and value, and an empty string back means that all were
    // accepted. The key in capitals checks that case doesn't matter.
    EXPECT_EQ(ParseDatagenArguments(
                  {"threads",   "2",         "NODES", "800",    "out",          "x.bin",     "seed",
                   "5",         "positions", "1000",  "book",   "b.epd",        "randommin", "2",
                   "randommax", "3",         "net",   "n.nnue", "openingscore", "600"},
                  settings),
              "");
    EXPECT_EQ(settings.threads, 2);
    EXPECT_EQ(settings.nodes, 800);
    EXPECT_EQ(settings.outPath, "x.bin");
    EXPECT_EQ(settings.seed, 5u);
    EXPECT_EQ(settings.targetPositions, 1000);
    EXPECT_EQ(settings.bookPath, "b.epd");
    EXPECT_EQ(settings.randomPliesMin, 2);
    EXPECT_EQ(settings.randomPliesMax, 3);
    EXPECT_EQ(settings.netPath, "n.nnue");
    EXPECT_EQ(settings.openingScore, 600);

    // From the third list on an output file is given, so that its absence can't be what gets the
    // list refused. The last seed is 2^40 + 1, as 2^40 is 1099511627776.
    const std::vector<std::vector<std::string>> bad = {
        {},                              // no output file
        {"out"},                         // a key without its value
        {"out", "x", "threads", "0"},    // out of range
        {"out", "x", "nodes", "many"},   // not a number
        {"out", "x", "colour", "blue"},  // unknown key
        {"out", "x", "randommin", "9", "randommax", "2"},
        {"out", "x", "seed", "1099511627777"},  // beyond 2^40
    };
    for (const auto& args : bad) {
        // Fresh settings for each list, so nothing accepted from one carries over to the next.
        DatagenSettings s;
        EXPECT_NE(ParseDatagenArguments(args, s), "") << (args.empty() ? "" : args.back());
    }
    TempFolder folder;
    // Lines that are no position, or a finished game, are left out of the book.
    DatagenSettings mates = SmallRun(folder, "mates.bin");
    // Only the third line can be played from: the first is no position, and in the second Black is
    // already mated.
    mates.bookPath = folder.Write("mates.epd",
                                  "not a position at all\n"
                                  "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1 ; mated\n"
                                  "7k/8/8/8/8/8/R7/1R5K w - - 0 1\n");
    mates.games = 1;
    // Two rooks against a bare king would be dropped as unbalanced under a normal limit, and it is
    // the only opening left in this book.
    mates.openingScore = 30000;
    const DatagenReport mated = RunDatagen(mates, nullptr, true);
    ASSERT_TRUE(mated.ok) << mated.error;
    ASSERT_EQ(mated.gameLog.size(), 1u);
    EXPECT_EQ(mated.gameLog[0].result, ResultWin);

    DatagenSettings missingBook = SmallRun(folder, "m.bin");
    missingBook.bookPath = folder.path + "/none.epd";
    const DatagenReport report = RunDatagen(missingBook);
    EXPECT_FALSE(report.ok);
    EXPECT_NE(report.error.find("book"), std::string::npos);
    // The book has to be read before the output is opened, so a failed run leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(missingBook.outPath));
}

}  // namespace
