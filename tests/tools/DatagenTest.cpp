// Self-play data generation: whole, legal, quiet records with results that match the game ends;
// the same seed gives the same bytes; runs append and resume; bad arguments are refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "board/PackedPosition.h"
#include "moves/MoveGen.h"
#include "search/Tablebases.h"
#include "support/TempFolder.h"
#include "tools/Datagen.h"

namespace {

// The bytes of a file.
std::string ReadBytes(const std::string& path) {
    // Binary mode keeps every byte as it is, which the size and equality checks need. A file that
    // cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A book of three openings and a small run: two games at 500 nodes, no score adjudication, so
// the games end by the rules.
DatagenSettings SmallRun(const TempFolder& folder, const std::string& out) {
    DatagenSettings settings;
    settings.bookPath =
        folder.Write("book.epd",
                     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - ; opening 1\n"
                     "\n"
                     "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -\n"
                     "4k3/8/8/8/8/8/3P4/4K2R w K -\n");
    settings.outPath = folder.path + "/" + out;
    settings.nodes = 500;
    settings.games = 2;
    // The seed is fixed so that runs can be repeated; tests that need different games change it.
    settings.seed = 7;
    // High enough that no game here ends as an adjudicated win, which the first test asserts.
    settings.winPlies = 100000;
    settings.progressSeconds = 0;
    return settings;
}

TEST(Datagen, RecordsAreWholeLegalQuietAndCarryTheGameResult) {
    TempFolder folder;
    const DatagenSettings settings = SmallRun(folder, "data.bin");
    // The last argument is true in the tests that look at gameLog, which holds one entry for each
    // game with its reason, result, final position and record count.
    const DatagenReport report = RunDatagen(settings, nullptr, true);
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(report.gameLog.size(), 2u);
    const std::string bytes = ReadBytes(settings.outPath);
    // A record takes 32 bytes, so an exact match also rules out a partial record at the end.
    ASSERT_EQ(bytes.size(), size_t(report.positions) * 32);
    // Without some positions the checks in the loops below would pass while testing nothing.
    ASSERT_GT(report.positions, 10);
    EXPECT_EQ(report.filePositions, report.positions);

    // The index is not reset between games, because records lie in the file in the order of
    // gameLog. If the first game wrote 40 records, the second starts at byte 1280.
    size_t index = 0;
    for (const DatagenGame& game : report.gameLog) {
        // The game's end agrees with its result.
        Position last;
        ASSERT_EQ(last.SetFen(game.finalFen), "") << game.finalFen;
        MoveList list;
        // The number of legal moves, together with checkers, tells the ends apart: none while in
        // check is checkmate, none without check is stalemate.
        const int moves = GenerateLegal(last, 0, list);
        if (game.reason == "checkmate") {
            EXPECT_TRUE(moves == 0 && last.checkers) << game.finalFen;
            // Results are from White's view, so when White is to move and mated the game must be a
            // loss, and when Black is mated a win.
            EXPECT_EQ(game.result, last.sideToMove == White ? ResultLoss : ResultWin)
                << game.finalFen;
        } else {
            EXPECT_NE(game.reason, "adjudicated win");
            // With adjudicated wins ruled out, any end other than checkmate has to be a draw.
            EXPECT_EQ(game.result, ResultDraw) << game.reason << " " << game.finalFen;
            if (game.reason == "stalemate") {
                EXPECT_TRUE(moves == 0 && !last.checkers) << game.finalFen;
            }
            if (game.reason == "fifty moves") {
                // rule50 counts single moves of either side, so fifty moves by both make 100.
                EXPECT_GE(last.rule50, 100) << game.finalFen;
            }
        }
        // Its records are legal positions, not in check, with bounded scores and its result.
        for (int64_t r = 0; r < game.records; r++, index++) {
            PackedPosition packed;
            std::copy_n(bytes.data() + index * 32, 32, packed.bytes);
            Position pos;
            ASSERT_EQ(UnpackPosition(packed, pos), "") << "record " << index;
            const int other = 1 - pos.sideToMove;
            EXPECT_EQ(pos.checkers, 0u) << pos.Fen();
            // The side to move must not already attack the other king: that would mean the
            // previous move left its own king in check.
            EXPECT_EQ(
                pos.AttackersTo(pos.kingSquare[other], pos.occupied) & pos.byColour[pos.sideToMove],
                0u)
                << pos.Fen();
            // Scores can have either sign, so the limit applies to the absolute value.
            EXPECT_LE(std::abs(PackedScore(packed)), settings.maxScore) << pos.Fen();
            EXPECT_EQ(PackedResult(packed), game.result) << pos.Fen();
            // A position without a legal move is a finished game and has no place among the
            // records.
            EXPECT_GT(GenerateLegal(pos, 0, list), 0) << pos.Fen();
        }
    }
    // The record counts of the games must add up to the reported total, so no record in the file
    // belongs to no game.
    EXPECT_EQ(index, size_t(report.positions));
}

TEST(Datagen, SameSeedSameBytesAndRunsAppendAfterCuttingAPartialRecord) {
    TempFolder folder;
    // The two runs differ only in their output file, so any difference in the bytes would come
    // from the run itself.
    DatagenSettings first = SmallRun(folder, "a.bin"), second = SmallRun(folder, "b.bin");
    first.winPlies = second.winPlies = 6;  // the usual adjudication
    ASSERT_TRUE(RunDatagen(first).ok);
    ASSERT_TRUE(RunDatagen(second).ok);
    const std::string a = ReadBytes(first.outPath);
    // Two empty files would also compare equal, so the first must hold something.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, ReadBytes(second.outPath));

    // A run stopped in the middle of a record; the next run, with another seed, appends.
    std::ofstream(first.outPath, std::ios::binary | std::ios::app) << "12345";
    first.seed = 8;
    first.games = 1;
    const DatagenReport report = RunDatagen(first);
    ASSERT_TRUE(report.ok);
    const std::string appended = ReadBytes(first.outPath);
    // The earlier records must survive unchanged while the five stray bytes go. If a held 10
    // records, the file had grown to 325 bytes and the new records must start at byte 320.
    EXPECT_EQ(appended.substr(0, a.size()), a);
    EXPECT_EQ(appended.size(), a.size() + size_t(report.positions) * 32);
    // filePositions counts the whole file, old records included, while positions counts only those
    // of this run.
    EXPECT_EQ(report.filePositions, int64_t(appended.size() / 32));
}

TEST(Datagen, ANetScoresTheGamesAndABadNetFileStopsTheRunBeforeItWrites) {
    TempFolder folder;
    DatagenSettings written = SmallRun(folder, "hce.bin"), net = SmallRun(folder, "net.bin");
    written.games = net.games = 1;
    // Apart from the output file this is the only setting that differs between the two runs, so it
    // has to be the cause of the differing bytes.
    net.netPath = "embedded";
    ASSERT_TRUE(RunDatagen(written).ok);
    const DatagenReport report = RunDatagen(net);
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_GT(report.positions, 0);
    // Another evaluation, other scores (and games).
    EXPECT_NE(ReadBytes(written.outPath), ReadBytes(net.outPath));

    // One path has no file behind it, the other leads to a file of only four bytes. Both must be
    // refused with an error that names the path.
    for (const std::string& bad :
         {folder.path + "/none.nnue", folder.Write("short.nnue", "NVXN")}) {
        DatagenSettings refused = SmallRun(folder, "refused.bin");
        refused.netPath = bad;
        const DatagenReport failed = RunDatagen(refused);
        EXPECT_FALSE(failed.ok) << bad;
        EXPECT_NE(failed.error.find(bad), std::string::npos) << failed.error;
        // No earlier step creates refused.bin, so its absence shows that the net is loaded before
        // the output is opened.
        EXPECT_FALSE(std::filesystem::exists(refused.outPath));
    }
}

TEST(Datagen, TargetCountsTheRecordsAlreadyInTheFile) {
    TempFolder folder;
    DatagenSettings settings = SmallRun(folder, "t.bin");
    settings.games = 0;
    settings.targetPositions = 3;
    // The 96 bytes written here make three records, which already meet the target of 3, so the run
    // must play no game and leave the count as it is.
    std::ofstream(settings.outPath, std::ios::binary) << std::string(3 * 32, '\0');
    const DatagenReport report = RunDatagen(settings);
    ASSERT_TRUE(report.ok);
    EXPECT_EQ(report.games, 0);
    EXPECT_EQ(report.filePositions, 3);
}

TEST(Datagen, LocalTablesEndTheGamesTheyHold) {
    if (!SyzygyBuiltIn()) GTEST_SKIP() << "built without local tablebases";
    TempFolder folder;
    struct Case {
        const char* fen;
        int result;  // White's view
    };
    // The expected results stay in White's view whoever is to move: the side to move is lost in
    // the first two cases, yet one is a win and the other a loss. The knight ending covers the
    // draw.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", ResultWin},   // Black to move, lost
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", ResultLoss},  // White to move, lost
        {"4k3/8/3n4/8/8/3N4/8/4K3 w - - 0 1", ResultDraw},
    };
    for (const Case& c : cases) {
        // Each pass uses the same output file, so later runs append to it; the checks read only
        // the report and are not affected.
        DatagenSettings settings = SmallRun(folder, "tb.bin");
        settings.bookPath = folder.Write("tb.epd", std::string(c.fen) + "\n");
        // Without random opening moves the game starts from exactly the position of the case,
        // which is one the tables are to decide.
        settings.randomPliesMin = settings.randomPliesMax = 0;
        settings.games = 1;
        settings.syzygyPath = std::string(NORVEX_TEST_DATA) + "/syzygy";
        const DatagenReport report = RunDatagen(settings, nullptr, true);
        ASSERT_TRUE(report.ok) << report.error;
        ASSERT_EQ(report.gameLog.size(), 1u);
        EXPECT_EQ(report.gameLog[0].reason, "tablebase") << c.fen;
        EXPECT_EQ(report.gameLog[0].result, c.result) << c.fen;
    }
    LoadSyzygy("");
}

TEST(Datagen, ArgumentsAndBadInput) {
    DatagenSettings settings;
    // An empty string means the arguments were accepted. "NODES" is in capitals to show that the
    // case of a key does not matter.
    EXPECT_EQ(ParseDatagenArguments(
                  {"threads", "2", "NODES", "800", "out", "x.bin", "seed", "5", "positions", "1000",
                   "book", "b.epd", "randommin", "2", "randommax", "3", "net", "n.nnue"},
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

    // From the third list on an output file is named, so the refusal must come from the argument
    // under test. The last list asks for at least 9 and at most 2 random plies, a range with
    // nothing in it.
    const std::vector<std::vector<std::string>> bad = {
        {},                              // no output file
        {"out"},                         // a key without its value
        {"out", "x", "threads", "0"},    // out of range
        {"out", "x", "nodes", "many"},   // not a number
        {"out", "x", "colour", "blue"},  // unknown key
        {"out", "x", "randommin", "9", "randommax", "2"},
    };
    for (const auto& args : bad) {
        // Fresh settings for each list keep values accepted from an earlier one from hiding an
        // error.
        DatagenSettings s;
        EXPECT_NE(ParseDatagenArguments(args, s), "") << (args.empty() ? "" : args.back());
    }
    TempFolder folder;
    // Lines that are no position, or a finished game, are left out of the book.
    DatagenSettings mates = SmallRun(folder, "mates.bin");
    // Only the third line can start a game, and two rooks against a bare king should win it for
    // White. The run must skip the other lines rather than fail on them.
    mates.bookPath = folder.Write("mates.epd",
                                  "not a position at all\n"
                                  "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1 ; mated\n"
                                  "7k/8/8/8/8/8/R7/1R5K w - - 0 1\n");
    mates.games = 1;
    const DatagenReport mated = RunDatagen(mates, nullptr, true);
    ASSERT_TRUE(mated.ok) << mated.error;
    ASSERT_EQ(mated.gameLog.size(), 1u);
    EXPECT_EQ(mated.gameLog[0].result, ResultWin);

    DatagenSettings missingBook = SmallRun(folder, "m.bin");
    missingBook.bookPath = folder.path + "/none.epd";
    const DatagenReport report = RunDatagen(missingBook);
    // A book that cannot be read stops the run, unlike single bad lines in it. The error has to
    // mention the book, and the output file must not have been created.
    EXPECT_FALSE(report.ok);
    EXPECT_NE(report.error.find("book"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(missingBook.outPath));
}

}  // namespace
