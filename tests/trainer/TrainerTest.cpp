// The trainer: features, the analytic gradient against finite differences, the quantised file
// evaluated in integers against the float net, and training that lowers the loss, repeats
// exactly for a seed (whatever the thread count), resumes from a checkpoint and starts from a net.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "Network.h"
#include "Trainer.h"
#include "board/Bitboards.h"
#include "board/PieceSquare.h"
#include "board/Zobrist.h"
#include "moves/GameFile.h"
#include "moves/MoveGen.h"
#include "support/NetTestSupport.h"
#include "support/TempFolder.h"
#include "util/Random.h"
#include "util/Text.h"

namespace {

class BoardEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        InitPieceSquareTables();
        InitZobrist();
        InitMagics();
        InitBitboards();
    }
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

// The FEN of pos without the piece on square s.
std::string FenWithout(const Position& pos, Square s) {
    Position copy = pos;
    copy.board[s] = 0;
    return copy.Fen();  // Fen() reads the board alone for the placement
}

// Records of the test suite's positions and of each with one piece taken off, scored by material
// (White's view) with some noise, the result following the score: something a net can learn.
std::vector<PackedPosition> MaterialRecords(size_t count) {
    static const int Value[7] = {0, 100, 300, 320, 500, 900, 0};
    std::ifstream file(std::string(NORVEX_TEST_DATA) + "/ecm.epd");
    std::vector<PackedPosition> records;
    Random random(5);
    std::string line;
    while (records.size() < count && std::getline(file, line)) {
        const std::vector<std::string> fields = SplitTokens(line, ' ');
        Position base;
        if (fields.size() < 4 ||
            !base.SetFen(fields[0] + " " + fields[1] + " " + fields[2] + " " + fields[3]).empty())
            continue;
        for (int variant = 0; variant < 3 && records.size() < count; variant++) {
            Position pos = base;
            const Square s = Square(random.Below(64));
            if (variant > 0 &&
                (TypeOf(base.board[s]) == King || !pos.SetFen(FenWithout(base, s)).empty()))
                continue;
            int score = int(random.Uniform() * 40);
            for (Square q = 0; q < 64; q++)
                score += pos.board[q] < 0 ? -Value[-pos.board[q]] : Value[pos.board[q]];
            const int result = score > 150 ? ResultWin : score < -150 ? ResultLoss : ResultDraw;
            records.push_back(PackPosition(pos, score, result));
        }
    }
    return records;
}

// The bytes of a file.
std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A little-endian value of the net file.
int32_t Int32At(const std::string& b, size_t at) {
    return nettest::I32At(reinterpret_cast<const uint8_t*>(b.data()), at);
}

// The engine's evaluation as docs/training-data.md gives it, in integers only, from the net file's
// bytes: centipawns for the side to move. Also checks that no accumulator leaves int16.
int ReferenceEvaluation(const std::string& file, const PackedPosition& record) {
    Square squares[32];
    int codes[32];
    const int count = UnpackPieces(record, squares, codes);
    return nettest::ReferenceEvaluation(reinterpret_cast<const uint8_t*>(file.data()), codes,
                                        squares, count, PackedSideToMove(record));
}

TEST(Trainer, FeaturesMirrorForBlackAndSwapWithTheSideToMove) {
    Position white, black;
    ASSERT_EQ(white.SetFen("4k3/8/8/8/8/8/3P4/4K3 w - - 0 1"), "");
    ASSERT_EQ(black.SetFen("4k3/3p4/8/8/8/8/8/4K3 b - - 0 1"), "");  // the same, colours swapped
    FeatureSet w, b;
    ASSERT_TRUE(ExtractFeatures(PackPosition(white, 0, ResultDraw), w));
    ASSERT_TRUE(ExtractFeatures(PackPosition(black, 0, ResultDraw), b));
    ASSERT_EQ(w.count, 3);
    ASSERT_EQ(b.count, 3);
    std::vector<int> ws(w.stm, w.stm + 3), bs(b.stm, b.stm + 3), wn(w.nstm, w.nstm + 3),
        bn(b.nstm, b.nstm + 3);
    for (auto* v : {&ws, &bs, &wn, &bn}) std::sort(v->begin(), v->end());
    EXPECT_EQ(ws, bs);
    EXPECT_EQ(wn, bn);
    EXPECT_EQ(ws, (std::vector<int>{64 * 0 + D2, 64 * 5 + E1, 384 + 64 * 5 + E8}));
    // Mirrored, a record gives the features of the same position with files a and h swapped.
    Position flipped;
    ASSERT_EQ(flipped.SetFen("3k4/8/8/8/8/8/4P3/3K4 w - - 0 1"), "");
    FeatureSet m, f;
    ASSERT_TRUE(ExtractFeatures(PackPosition(white, 0, ResultDraw), m, {}, true));
    ASSERT_TRUE(ExtractFeatures(PackPosition(flipped, 0, ResultDraw), f));
    EXPECT_TRUE(std::equal(m.stm, m.stm + 3, f.stm) && std::equal(m.nstm, m.nstm + 3, f.nstm));
    EXPECT_EQ(NetFeature(Black, -Queen, D8), 64 * 4 + D1);
    EXPECT_EQ(NetFeature(White, -Queen, D8), 384 + 64 * 4 + D8);
    // The king mirror: a view whose own king stands on files e-h sees files a <-> h swapped. Here
    // White's king is on c1 and Black's on e8: Black's view alone is flipped.
    Position kings;
    ASSERT_EQ(kings.SetFen("4k3/8/8/8/8/8/3P4/2K5 w - - 0 1"), "");
    FeatureSet k;
    ASSERT_TRUE(ExtractFeatures(PackPosition(kings, 0, ResultDraw), k, {1, true}));
    std::vector<int> ks(k.stm, k.stm + 3), kn(k.nstm, k.nstm + 3);
    std::sort(ks.begin(), ks.end());
    std::sort(kn.begin(), kn.end());
    EXPECT_EQ(ks, (std::vector<int>{64 * 0 + D2, 64 * 5 + C1, 384 + 64 * 5 + E8}));
    EXPECT_EQ(kn, (std::vector<int>{64 * 5 + D1, 384 + 64 * 0 + E7, 384 + 64 * 5 + F8}));
    // So a record and its mirror image give the same inputs: --mirror changes nothing then.
    for (const PackedPosition& record : MaterialRecords(60)) {
        FeatureSet seen, mirrored;
        ASSERT_TRUE(ExtractFeatures(record, seen, {8, true}));
        ASSERT_TRUE(ExtractFeatures(record, mirrored, {8, true}, true));
        for (FeatureSet* set : {&seen, &mirrored}) {
            std::sort(set->stm, set->stm + set->count);
            std::sort(set->nstm, set->nstm + set->count);
        }
        EXPECT_TRUE(std::equal(seen.stm, seen.stm + seen.count, mirrored.stm));
        EXPECT_TRUE(std::equal(seen.nstm, seen.nstm + seen.count, mirrored.nstm));
        EXPECT_EQ(seen.bucket, mirrored.bucket);
    }
    // The output bucket by the pieces on the board, kings included: (pieces - 2) / 4 of 8.
    const std::pair<int, int> bucketOfPieces[] = {{2, 0},  {5, 0},  {6, 1},  {17, 3},
                                                  {29, 6}, {30, 7}, {32, 7}, {40, 7}};
    for (const auto& [pieces, bucket] : bucketOfPieces) {
        EXPECT_EQ(NetOutputBucket(pieces, 8), bucket) << pieces;
        EXPECT_EQ(NetOutputBucket(pieces, 1), 0) << pieces;
    }
    EXPECT_EQ(NetOutputBucket(17, 2), 0);
    EXPECT_EQ(NetOutputBucket(18, 2), 1);
    Position start;
    ASSERT_EQ(start.SetFen(StartFen), "");
    FeatureSet s;
    ASSERT_TRUE(ExtractFeatures(PackPosition(start, 0, ResultDraw), s, {8}));
    EXPECT_EQ(s.bucket, 7);
    ASSERT_TRUE(ExtractFeatures(PackPosition(start, 0, ResultDraw), s));
    EXPECT_EQ(s.bucket, 0);
    // The target is the side to move's: lambda 1 gives its result, lambda 0 its score's sigmoid.
    EXPECT_DOUBLE_EQ(TrainingTarget(PackPosition(black, 400, ResultWin), 1.0, 400), 0.0);
    EXPECT_NEAR(TrainingTarget(PackPosition(black, 400, ResultWin), 0.0, 400),
                1 / (1 + std::exp(1.0)), 1e-12);
}

TEST(Trainer, AnalyticGradientMatchesFiniteDifferences) {
    // Records with 3 to 32 pieces, so that a net of 8 buckets trains several of its heads.
    std::vector<PackedPosition> records = MaterialRecords(5);
    for (const char* fen :
         {"8/8/4k3/8/8/3K4/8/7R w - - 0 1", "r4rk1/pp3ppp/8/8/8/8/PP3PPP/R4RK1 b - - 0 1"}) {
        Position pos;
        ASSERT_EQ(pos.SetFen(fen), "");
        records.push_back(PackPosition(pos, 150, ResultWin));
    }
    ASSERT_EQ(records.size(), 7u);
    for (const NetArchitecture& architecture :
         {NetArchitecture{1, false}, NetArchitecture{8, true}}) {
        Network<double> net;
        net.Initialise(4, 3, architecture);
        for (size_t b = net.OutputBiases(); b < net.Size(); b++) net.params[b] = 0.1;
        auto loss = [&](const Network<double>& n) {
            double total = 0;
            for (const PackedPosition& r : records) {
                FeatureSet f;
                ExtractFeatures(r, f, architecture);
                const double p = 1 / (1 + std::exp(-n.Forward(f)));
                const double e = p - TrainingTarget(r, 0.3, 400);
                total += e * e / double(records.size());
            }
            return total;
        };
        std::vector<double> grad(net.Size(), 0.0), scratch;
        std::set<int> buckets;
        for (const PackedPosition& r : records) {
            FeatureSet f;
            ExtractFeatures(r, f, architecture);
            buckets.insert(f.bucket);
            net.Backward(f, TrainingTarget(r, 0.3, 400), 1.0 / double(records.size()), grad.data(),
                         scratch);
        }
        EXPECT_GE(buckets.size(), std::min<size_t>(size_t(architecture.outputBuckets), 3));
        int nonZero = 0;
        for (size_t j = 0; j < net.Size(); j++) {
            Network<double> plus = net, minus = net;
            const double h = 1e-6;
            plus.params[j] += h;
            minus.params[j] -= h;
            const double numeric = (loss(plus) - loss(minus)) / (2 * h);
            ASSERT_NEAR(grad[j], numeric, 1e-8 + 1e-5 * std::abs(numeric)) << "parameter " << j;
            nonZero += grad[j] != 0;
        }
        EXPECT_GT(nonZero, 100);  // the records reach many weights, of every kind
    }
}

TEST(Trainer, QuantisedNetInIntegersMatchesTheFloatNet) {
    const std::vector<PackedPosition> records = MaterialRecords(300);
    TempFolder folder;
    std::ofstream(folder.path + "/data.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * 32));
    struct Case {
        NetArchitecture architecture;
        int version;
        size_t headerSize;
    };
    const Case cases[] = {
        {{1, false}, 1, 32}, {{8, false}, 2, 40}, {{1, true}, 2, 40}, {{8, true}, 2, 40}};
    for (const Case& c : cases) {
        const std::string name = NetArchitectureText(c.architecture);
        // A net trained a little, so that its weights are not just the random start.
        TrainerSettings settings;
        settings.dataPaths = {folder.path + "/data.bin"};
        settings.outPath = folder.path + "/net.nnue";
        settings.checkpointPath = folder.path + "/net.ckpt";
        settings.hidden = 32;
        settings.architecture = c.architecture;
        settings.epochs = 5;
        settings.batchSize = 64;
        settings.learningRate = 0.01;
        settings.progress = false;
        ASSERT_TRUE(Train(settings).ok) << name;
        Network<float> net;
        Optimiser optimiser;
        int epochs = 0;
        ASSERT_EQ(LoadCheckpoint(settings.checkpointPath, net, optimiser, epochs), "") << name;
        EXPECT_EQ(epochs, 5);
        EXPECT_EQ(net.architecture, c.architecture);

        const std::string file = ReadBytes(settings.outPath);
        const size_t buckets = size_t(c.architecture.outputBuckets);
        ASSERT_EQ(file.size(), c.headerSize + 2 * 768 * 32 + 2 * 32 + buckets * (4 * 32 + 4))
            << name;
        EXPECT_EQ(file.substr(0, 4), "NVXN");
        const int32_t header[] = {c.version, 32, 768, 255, 64, 400};
        for (size_t k = 0; k < 6; k++) EXPECT_EQ(Int32At(file, 4 + 4 * k), header[k]) << name;
        EXPECT_EQ(uint32_t(Int32At(file, 28)),
                  NetChecksum(reinterpret_cast<const uint8_t*>(file.data()) + NetHeaderSize,
                              file.size() - NetHeaderSize));
        if (c.version == 2) {
            EXPECT_EQ(Int32At(file, 32), c.architecture.outputBuckets);
            EXPECT_EQ(Int32At(file, 36), c.architecture.kingMirror ? 1 : 0);
        }

        // Quantisation moves each evaluation by no more than the rounding of the weights can:
        // half a step of 1/QA on each summed feature weight and bias, half a step of 1/QB on each
        // output weight; and by a few centipawns on average (about 4 on these small nets, 6 with
        // the king mirror alone).
        double spread = 0, errorSum = 0;
        std::set<int> bucketsSeen;
        for (const PackedPosition& r : records) {
            FeatureSet f;
            ExtractFeatures(r, f, net.architecture);
            const double floatCp = 400.0 * net.Forward(f);
            const int intCp = ReferenceEvaluation(file, r);
            EXPECT_LE(std::abs(floatCp - intCp), nettest::RoundingBound(net, f, 400))
                << name << ": " << floatCp << " " << intCp;
            spread = std::max(spread, std::abs(floatCp));
            errorSum += std::abs(floatCp - intCp);
            bucketsSeen.insert(f.bucket);
        }
        EXPECT_LE(errorSum / double(records.size()), 8.0) << name;
        EXPECT_GT(spread, 100.0)
            << name;  // the net says something, so the comparison means something
        EXPECT_GE(bucketsSeen.size(), std::min<size_t>(buckets, 3)) << name;
    }
}

// Writes count records to folder/data.bin in a random order, so that the validation runs
// (consecutive records) hold positions unlike their neighbours, as the games of a data file do,
// and returns the settings of a small, quiet run on them.
TrainerSettings SmallRun(const TempFolder& folder, size_t count, int epochs) {
    std::vector<PackedPosition> records = MaterialRecords(count);
    Random shuffler(11);
    for (size_t i = records.size(); i > 1; i--)
        std::swap(records[i - 1], records[shuffler.Below(i)]);
    std::ofstream(folder.path + "/data.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * 32));
    TrainerSettings settings;
    settings.dataPaths = {folder.path + "/data.bin"};
    settings.hidden = 16;
    settings.epochs = epochs;
    settings.batchSize = 50;
    settings.learningRate = 0.002;
    settings.progress = false;
    settings.deduplicate = false;  // the records repeat some positions (a piece taken off nothing)
    return settings;
}

// A game from the start position with these coordinate moves and scores (White's view).
RecordedGame GameFromStart(const std::vector<std::pair<std::string, int>>& plies, int result) {
    RecordedGame game;
    EXPECT_EQ(game.start.SetFen(StartFen), "");
    game.result = result;
    Position pos = game.start;
    for (const auto& [text, score] : plies) {
        MoveList list;
        const int n = GenerateLegal(pos, 0, list);
        Move move = 0;
        for (int i = 0; i < n; i++)
            if (MoveToText(list[i].move) == text) move = list[i].move;
        EXPECT_NE(move, 0) << text;
        game.plies.push_back({move, score});
        UndoInfo undo;
        pos.MakeMove(move, undo);
    }
    return game;
}

// Game files give their quiet positions within the maximum score, each position once, with the
// game's result; record files are read as they are; --export writes what was loaded.
TEST(Trainer, GameFilesGiveTheirQuietPositionsOnce) {
    TempFolder folder;
    std::string games(GameFileMagic);
    // Kept: the first three positions. Left out: one scored beyond the maximum, one before a
    // capture, one in check.
    AppendGameBytes(
        GameFromStart(
            {{"e2e4", 30}, {"e7e5", 20}, {"d1h5", 25}, {"b8c6", 3000}, {"h5f7", 40}, {"e8f7", -50}},
            ResultWin),
        games);
    // The same three positions again, then one of its own.
    AppendGameBytes(
        GameFromStart({{"e2e4", 10}, {"e7e5", 10}, {"g1f3", 15}, {"b8c6", 12}}, ResultDraw), games);
    games += games.substr(8, 20);  // a game cut off by a generator still writing
    std::ofstream(folder.path + "/games.bin", std::ios::binary) << games;
    Position start;
    ASSERT_EQ(start.SetFen(StartFen), "");
    const PackedPosition known = PackPosition(start, 77, ResultDraw);
    std::string records(reinterpret_cast<const char*>(known.bytes), 32);
    records += std::string(32, '\xff');  // malformed
    std::ofstream(folder.path + "/records.bin", std::ios::binary) << records;

    TrainerSettings settings;
    settings.dataPaths = {folder.path + "/games.bin", folder.path + "/records.bin"};
    std::vector<PackedPosition> loaded;
    LoadCounts counts;
    ASSERT_EQ(LoadRecords(settings, loaded, counts), "");
    ASSERT_EQ(loaded.size(), 4u);
    EXPECT_EQ(counts.unusable, 3);
    EXPECT_EQ(counts.duplicates, 4);  // three of the second game, the record of the start
    EXPECT_EQ(counts.malformed, 1);
    const int scores[] = {30, 20, 25, 12};
    const int results[] = {ResultWin, ResultWin, ResultWin, ResultDraw};
    for (size_t i = 0; i < loaded.size(); i++) {
        EXPECT_EQ(PackedScore(loaded[i]), scores[i]) << i;
        EXPECT_EQ(PackedResult(loaded[i]), results[i]) << i;
    }
    settings.deduplicate = false;
    ASSERT_EQ(LoadRecords(settings, loaded, counts), "");
    EXPECT_EQ(loaded.size(), 8u);
    settings.maxScore = 5000;
    ASSERT_EQ(LoadRecords(settings, loaded, counts), "");
    EXPECT_EQ(loaded.size(), 9u);

    settings.deduplicate = true;
    settings.maxScore = 2000;
    settings.progress = false;
    settings.exportPath = folder.path + "/export.bin";
    const TrainerReport exported = Train(settings);
    ASSERT_TRUE(exported.ok) << exported.error;
    EXPECT_EQ(ReadBytes(settings.exportPath).size(), 4u * 32);

    // A file that is neither kind is refused with its name.
    settings.dataPaths = {folder.Write("odd.bin", "not records")};
    EXPECT_NE(LoadRecords(settings, loaded, counts).find("odd.bin"), std::string::npos);
}

TEST(Trainer, TrainingLowersTheLossAndRepeatsExactlyForASeed) {
    TempFolder folder;
    TrainerSettings settings = SmallRun(folder, 2400, 4);
    settings.validationShare = 0.1;
    auto run = [&](int threads, const std::string& name, int epochs, const std::string& resume) {
        TrainerSettings s = settings;
        s.threads = threads;
        s.epochs = epochs;
        s.outPath = folder.path + "/" + name + ".nnue";
        s.checkpointPath = folder.path + "/" + name + ".ckpt";
        s.resumePath = resume;
        const TrainerReport report = Train(s);
        EXPECT_TRUE(report.ok) << report.error;
        return report;
    };
    const TrainerReport one = run(1, "one", 4, "");
    EXPECT_EQ(one.trainPositions, 2160);
    EXPECT_EQ(one.validationPositions, 240);
    ASSERT_EQ(one.validationLoss.size(), 4u);
    EXPECT_LT(one.validationLoss.back(), 0.85 * one.startValidationLoss);
    EXPECT_LT(one.trainLoss.back(), 0.8 * one.trainLoss.front());

    // Two threads, and two epochs resumed from a checkpoint of two, give the same bytes.
    const TrainerReport two = run(2, "two", 4, "");
    EXPECT_EQ(two.validationLoss, one.validationLoss);
    EXPECT_TRUE(ReadBytes(folder.path + "/two.nnue") == ReadBytes(folder.path + "/one.nnue"));
    EXPECT_TRUE(ReadBytes(folder.path + "/two.ckpt") == ReadBytes(folder.path + "/one.ckpt"));
    run(2, "half", 2, "");
    const TrainerReport rest = run(1, "rest", 4, folder.path + "/half.ckpt");
    EXPECT_EQ(rest.trainLoss.size(), 2u);
    EXPECT_EQ(rest.epochsDone, 4);
    EXPECT_TRUE(ReadBytes(folder.path + "/rest.ckpt") == ReadBytes(folder.path + "/one.ckpt"));

    // Half the records mirrored: another net, the same for any number of threads.
    settings.mirror = true;
    run(1, "mirror1", 2, "");
    run(2, "mirror2", 2, "");
    EXPECT_TRUE(ReadBytes(folder.path + "/mirror1.nnue") ==
                ReadBytes(folder.path + "/mirror2.nnue"));
    EXPECT_FALSE(ReadBytes(folder.path + "/mirror1.nnue") == ReadBytes(folder.path + "/half.nnue"));
    settings.mirror = false;

    // Eight output buckets: it learns, and repeats for any number of threads and when resumed
    // from a checkpoint, which keeps the architecture; resuming it as another is refused.
    settings.architecture = {8};
    const TrainerReport buckets = run(1, "buckets1", 4, "");
    EXPECT_LT(buckets.validationLoss.back(), 0.85 * buckets.startValidationLoss);
    run(2, "buckets2", 4, "");
    run(2, "bucketsHalf", 2, "");
    run(1, "bucketsRest", 4, folder.path + "/bucketsHalf.ckpt");
    const std::string bucketNet = ReadBytes(folder.path + "/buckets1.nnue");
    EXPECT_TRUE(ReadBytes(folder.path + "/buckets2.nnue") == bucketNet);
    EXPECT_TRUE(ReadBytes(folder.path + "/bucketsRest.nnue") == bucketNet);
    EXPECT_EQ(Int32At(bucketNet, 32), 8);
    TrainerSettings otherShape = settings;
    otherShape.architecture = {4};
    otherShape.resumePath = folder.path + "/bucketsHalf.ckpt";
    otherShape.outPath = folder.path + "/never.nnue";
    const TrainerReport refused = Train(otherShape);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("8 output buckets, not of 4"), std::string::npos) << refused.error;
    EXPECT_FALSE(std::filesystem::exists(otherShape.outPath));

    // The king mirror: another net, kept through a checkpoint; a record mirrored gives the same
    // inputs, so --mirror leaves the run as it was.
    settings.architecture = {1, true};
    run(1, "king", 2, "");
    run(1, "kingHalf", 1, "");
    run(2, "kingRest", 2, folder.path + "/kingHalf.ckpt");
    settings.mirror = true;
    run(2, "kingMirrored", 2, "");
    settings.mirror = false;
    const std::string kingNet = ReadBytes(folder.path + "/king.nnue");
    EXPECT_TRUE(ReadBytes(folder.path + "/kingRest.nnue") == kingNet);
    EXPECT_TRUE(ReadBytes(folder.path + "/kingMirrored.nnue") == kingNet);
    EXPECT_FALSE(ReadBytes(folder.path + "/half.nnue") == kingNet);
    EXPECT_EQ(Int32At(kingNet, 36), 1);
    settings.architecture = {};

    // A different seed trains a different net; bad input is reported, not fatal.
    settings.seed = 2;
    run(1, "other", 4, "");
    EXPECT_FALSE(ReadBytes(folder.path + "/other.nnue") == ReadBytes(folder.path + "/one.nnue"));
    TrainerSettings missing = settings;
    missing.dataPaths = {folder.path + "/none.bin"};
    EXPECT_FALSE(Train(missing).ok);
    Network<float> net;
    Optimiser optimiser;
    int epochs = 0;
    EXPECT_NE(LoadCheckpoint(folder.path + "/data.bin", net, optimiser, epochs), "");
}

// The learning rate by steps or along a half cosine that anneals to the final rate at the last
// batch; --save-every keeps the net of those epochs beside the last one.
TEST(Trainer, LearningRateSchedulesAndEpochNets) {
    TrainerSettings steps;
    steps.learningRate = 0.001;
    steps.epochs = 20;
    steps.dropEvery = 8;
    steps.dropFactor = 0.1;
    EXPECT_DOUBLE_EQ(LearningRateAt(steps, 1, 0, 100), 0.001);
    EXPECT_DOUBLE_EQ(LearningRateAt(steps, 8, 99, 100), 0.001);
    EXPECT_NEAR(LearningRateAt(steps, 9, 0, 100), 0.0001, 1e-12);
    EXPECT_NEAR(LearningRateAt(steps, 20, 99, 100), 0.00001, 1e-12);

    TrainerSettings cosine = steps;
    cosine.cosine = true;
    cosine.finalLearningRate = 0.00001;
    EXPECT_DOUBLE_EQ(LearningRateAt(cosine, 1, 0, 100), 0.001);
    EXPECT_NEAR(LearningRateAt(cosine, 11, 0, 100), (0.001 + 0.00001) / 2, 2e-6);  // half way
    EXPECT_DOUBLE_EQ(LearningRateAt(cosine, 20, 99, 100), 0.00001);
    double before = 1;
    for (int epoch = 1; epoch <= 20; epoch++)
        for (size_t batch = 0; batch < 100; batch += 33) {
            const double rate = LearningRateAt(cosine, epoch, batch, 100);
            EXPECT_LE(rate, before);
            before = rate;
        }

    EXPECT_EQ(EpochNetPath("nets/new.nnue", 10), "nets/new-e10.nnue");
    EXPECT_EQ(EpochNetPath("a.b/net", 3), "a.b/net-e3");
    TempFolder folder;
    TrainerSettings settings = SmallRun(folder, 300, 4);
    settings.cosine = true;
    settings.saveEvery = 2;
    settings.outPath = folder.path + "/run.nnue";
    ASSERT_TRUE(Train(settings).ok);
    EXPECT_TRUE(std::filesystem::exists(folder.path + "/run-e2.nnue"));
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/run-e3.nnue"));
    EXPECT_EQ(ReadBytes(folder.path + "/run-e4.nnue"), ReadBytes(settings.outPath));
}

TEST(Trainer, ANetFileStartsANewRunWhereItsTrainingEnded) {
    TempFolder folder;
    TrainerSettings settings = SmallRun(folder, 1200, 3);
    settings.scale = 170;
    settings.outPath = folder.path + "/first.nnue";
    const TrainerReport first = Train(settings);
    ASSERT_TRUE(first.ok) << first.error;

    // Read back, the net gives its file again, byte for byte, and the scale it was trained with.
    const std::string text = ReadBytes(settings.outPath);
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    Network<float> net;
    int scale = 0;
    ASSERT_EQ(NetFromFile(bytes, net, scale), "");
    EXPECT_EQ(scale, 170);
    EXPECT_EQ(net.hidden, 16);
    EXPECT_TRUE(QuantisedNet(net, scale) == bytes);

    // Exported with another scale, the same weights: the net answers in steeper units.
    TrainerSettings steeper = settings;
    steeper.outScale = 233;
    steeper.outPath = folder.path + "/steeper.nnue";
    ASSERT_TRUE(Train(steeper).ok);
    std::string steep = ReadBytes(steeper.outPath);
    EXPECT_EQ(Int32At(steep, 24), 233);
    steep.replace(24, 4, text.substr(24, 4));
    EXPECT_EQ(steep, text);

    // A run started from it begins near the loss the first one ended with, below a new net's.
    TrainerSettings next = settings;
    next.initPath = settings.outPath;
    next.outPath = folder.path + "/next.nnue";
    next.epochs = 1;
    const TrainerReport resumed = Train(next);
    ASSERT_TRUE(resumed.ok) << resumed.error;
    EXPECT_NEAR(resumed.startValidationLoss, first.validationLoss.back(),
                0.1 * first.validationLoss.back());
    EXPECT_LT(resumed.startValidationLoss, 0.9 * first.startValidationLoss);

    // Widened to eight output buckets, the net starts where it was: each head is its head. The
    // wider file reads back byte for byte too.
    TrainerSettings widened = next;
    widened.architecture = {8};
    widened.outPath = folder.path + "/wide.nnue";
    const TrainerReport fromWidened = Train(widened);
    ASSERT_TRUE(fromWidened.ok) << fromWidened.error;
    EXPECT_DOUBLE_EQ(fromWidened.startValidationLoss, resumed.startValidationLoss);
    const std::string wideText = ReadBytes(widened.outPath);
    const std::vector<uint8_t> wideBytes(wideText.begin(), wideText.end());
    ASSERT_EQ(NetFromFile(wideBytes, net, scale), "");
    EXPECT_EQ(net.architecture, NetArchitecture{8});
    EXPECT_TRUE(QuantisedNet(net, scale) == wideBytes);
    // With the king mirror too: the weights serve as they are, for the kings on files a-d.
    widened.architecture = {8, true};
    const TrainerReport mirrored = Train(widened);
    ASSERT_TRUE(mirrored.ok) << mirrored.error;
    EXPECT_EQ(Int32At(ReadBytes(widened.outPath), 32), 8);
    EXPECT_EQ(Int32At(ReadBytes(widened.outPath), 36), 1);

    // Files it cannot start from: each is refused with a reason, and nothing is written.
    std::vector<uint8_t> flipped = bytes, cut = bytes, wide = bytes;
    flipped[200] ^= 1;
    cut.resize(cut.size() - 2);
    wide[8] = 17;
    struct Case {
        std::string name;
        std::vector<uint8_t> content;
        double scale;
        const char* reason;
    };
    const Case cases[] = {
        {"flipped", flipped, 170, "checksum"},
        {"cut", cut, 170, "bytes"},
        {"wide", wide, 170, "bytes"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, 170, "NVXN"},
        {"scale", bytes, 400, "--scale 170"},
        {"buckets", wideBytes, 170, "8 output buckets, not 4"},
    };
    for (const Case& c : cases) {
        const std::string path = folder.path + "/" + c.name + ".nnue";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.content.data()),
                   std::streamsize(c.content.size()));
        TrainerSettings bad = next;
        bad.initPath = path;
        bad.scale = c.scale;
        bad.architecture = {4};  // a net of one bucket takes it, one of eight does not
        bad.outPath = folder.path + "/never.nnue";
        const TrainerReport report = Train(bad);
        EXPECT_FALSE(report.ok) << c.name;
        EXPECT_NE(report.error.find(c.reason), std::string::npos) << c.name << ": " << report.error;
    }
    next.initPath = folder.path + "/none.nnue";
    EXPECT_FALSE(Train(next).ok);
    EXPECT_FALSE(std::ifstream(folder.path + "/never.nnue").good());
}

}  // namespace
