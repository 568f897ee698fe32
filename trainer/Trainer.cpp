// Training: loading and splitting the records, the batches shared out to threads in fixed chunks,
// AdamW, validation, checkpoints and the progress line.

#include "Trainer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <thread>
#include <unordered_set>

#include "moves/GameFile.h"
#include "util/Random.h"

namespace {

// A batch (or the validation set) is cut into this many chunks, each with its own gradient and
// loss, summed in chunk order: the result does not depend on the number of threads.
constexpr int ChunkCount = 16;

// Records held out for validation come in runs of this many consecutive ones (a game saves about
// a hundred).
constexpr size_t ValidationRun = 256;

// A checkpoint file's first four bytes, "NVXC".
constexpr uint32_t CheckpointMagic = 0x4358564E;

// Decay rates of the running means of the gradient and of its square; Epsilon keeps the division
// in TrainBatch finite where the second mean is zero.
constexpr double Beta1 = 0.9;
constexpr double Beta2 = 0.999;
constexpr double Epsilon = 1e-8;

// Runs work(chunk) for chunks 0..ChunkCount-1 on threads threads, thread t taking t, t+threads, ...
template <typename Work>
void ForEachChunk(int threads, Work work) {
    // Zero or a negative number means one thread, and more than ChunkCount would leave threads
    // without a chunk.
    threads = std::clamp(threads, 1, ChunkCount);
    if (threads == 1) {
        for (int c = 0; c < ChunkCount; c++) work(c);
        return;
    }
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++)
        pool.emplace_back([&, t] {
            // With 3 threads, thread 1 takes chunks 1, 4, 7, 10 and 13.
            for (int c = t; c < ChunkCount; c += threads) work(c);
        });
    for (std::thread& thread : pool) thread.join();
}

// First and one-past-last record of a chunk of n records.
size_t ChunkStart(size_t n, int chunk) { return n * size_t(chunk) / ChunkCount; }

// The gradient buffers of the chunks, kept between batches.
std::vector<std::vector<float>>& ChunkGradients(size_t size) {
    // The buffers belong to the thread that calls this, so TrainBatch fetches them once and lets
    // its workers use that reference; a worker calling this itself would get a different set. The
    // next call on the same thread clears them.
    static thread_local std::vector<std::vector<float>> buffers;
    buffers.resize(ChunkCount);
    // Sets every gradient to zero for the new batch but reuses the memory when the size is
    // unchanged.
    for (auto& buffer : buffers) buffer.assign(size, 0.0f);
    return buffers;
}

// Writes raw values.
template <typename T>
void WriteValues(std::ofstream& file, const T* values, size_t count) {
    // Values go out in the machine's own byte order and float format, unlike the net file, which
    // Network.cpp writes byte by byte.
    file.write(reinterpret_cast<const char*>(values), std::streamsize(count * sizeof(T)));
}

// Reads raw values; false at the end of the file.
template <typename T>
bool ReadValues(std::ifstream& file, T* values, size_t count) {
    file.read(reinterpret_cast<char*>(values), std::streamsize(count * sizeof(T)));
    // A read that gets fewer bytes than asked for sets the fail state, so a partial block counts
    // as a failure.
    return bool(file);
}

// The progress line: epoch, bar, share done, losses and speed.
void ShowProgress(int epoch, int epochs, double done, double trainLoss, double validationLoss,
                  double rate) {
    constexpr int Width = 30;
    // done must lie within 0 to 1: a larger share would make Width - filled negative and the
    // size_t cast huge. A share of 0.5 gives 15 marks and 15 dashes.
    const int filled = int(done * Width);
    std::string bar(size_t(filled), '#');
    bar.append(size_t(Width - filled), '-');
    char text[160];
    // The leading \r returns to the start of the line, so each call draws over the one before. A
    // negative validation loss means it is not known yet and shows dots in the same eight columns.
    std::snprintf(
        text, sizeof text, "\repoch %d/%d [%s] %3d%%  train %.6f  val %s  %.0f pos/s", epoch,
        epochs, bar.c_str(), int(done * 100), trainLoss,
        validationLoss < 0 ? "   ...  " : std::to_string(validationLoss).substr(0, 8).c_str(),
        rate);
    std::fputs(text, stderr);
    std::fflush(stderr);
}

// A hash of a record's position (pieces, side to move, en passant, castling), without its score,
// result and move counters: the same position from any game hashes alike.
uint64_t PositionHash(const PackedPosition& record) {
    uint64_t hash = 1469598103934665603ULL;
    for (int i = 0; i < 30; i++) {
        // Bytes 24 to 26 are skipped and the loop ends before bytes 30 and 31, so records that
        // differ only there count as the same position.
        if (i >= 24 && i <= 26) continue;
        hash = (hash ^ record.bytes[i]) * 1099511628211ULL;
    }
    // Folds the high bits into the low ones, where a multiplication alone mixes least.
    return hash ^ (hash >> 29);
}

}  // namespace

std::string LoadRecords(const TrainerSettings& settings, std::vector<PackedPosition>& records,
                        LoadCounts& counts) {
    records.clear();
    counts = {};
    std::unordered_set<uint64_t> seen;
    // A limit of zero or less means no limit.
    const auto full = [&] {
        return settings.maxPositions > 0 && int64_t(records.size()) >= settings.maxPositions;
    };
    // Keeps a record unless it is malformed or its position was met before.
    const auto keep = [&](const PackedPosition& record) {
        FeatureSet features;
        // The features are thrown away; the call serves as the validity check. Since only records
        // that pass are kept, MeanLoss and TrainBatch can ignore its return value later.
        if (!ExtractFeatures(record, features) || PackedResult(record) > ResultWin) {
            counts.malformed++;
            return;
        }
        // insert reports false for a hash already in the set, so the first record of a position
        // wins, and the order of the data paths decides whose score and result are kept. The check
        // comes after the malformed one, so bad records never enter the set.
        if (settings.deduplicate && !seen.insert(PositionHash(record)).second) {
            counts.duplicates++;
            return;
        }
        records.push_back(record);
    };
    for (const std::string& path : settings.dataPaths) {
        std::ifstream file(path, std::ios::binary);
        if (!file) return "cannot read \"" + path + "\"";
        const std::string bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        // The format is told from the content, not from the file's name.
        if (IsGameFile(bytes)) {
            GameFileReader reader(bytes);
            RecordedGame game;
            // full() comes first, so no further game is read once the limit is reached.
            while (!full() && reader.Next(game)) {
                const std::string error =
                    ReplayGame(game, [&](const Position& pos, const GamePly& ply) {
                        // Only plies that are not in check, have a quiet move and score within
                        // maxScore are used. They are filtered before packing and counted apart
                        // from malformed and duplicate records.
                        if (pos.checkers || !IsQuiet(ply.move) ||
                            std::abs(ply.score) > settings.maxScore) {
                            counts.unusable++;
                            return;
                        }
                        // The callback cannot stop the replay, so the limit is tested again for
                        // each ply: when it is reached in mid-game, the remaining plies are
                        // replayed but not kept.
                        if (!full()) keep(PackPosition(pos, ply.score, game.result));
                    });
                if (!error.empty())
                    return "\"" + path + "\", game at byte " +
                           std::to_string(reader.WholeLength()) + ": " + error;
            }
            // A game cut off at the end (a generator still writing) is left for the next read.
            if (!reader.Error().empty() && !reader.CutOff())
                return "\"" + path + "\": " + reader.Error();
            continue;
        }
        // A file of bare records has no header, so a whole number of records is the only thing to
        // check about it as a whole.
        if (bytes.size() % sizeof(PackedPosition) != 0)
            return "\"" + path + "\" is neither a game file nor whole 32-byte records";
        for (size_t at = 0; at < bytes.size() && !full(); at += sizeof(PackedPosition)) {
            PackedPosition record;
            std::copy_n(bytes.data() + at, sizeof record.bytes, record.bytes);
            keep(record);
        }
    }
    if (counts.malformed > 0)
        std::fprintf(stderr, "skipped %lld malformed records\n", (long long)counts.malformed);
    // Reached also when records were read but all of them were dropped, so an empty set is always
    // an error for the caller.
    return records.empty() ? "no records in the data" : "";
}

double LearningRateAt(const TrainerSettings& settings, int epoch, size_t batch, size_t batches) {
    if (settings.cosine) {
        // epoch counts from 1 and batch from 0. With 2 epochs of 5 batches the total is 10, and
        // epoch 2, batch 4 is step 9.
        const double total = double(settings.epochs) * double(std::max<size_t>(batches, 1));
        const double done =
            double(epoch - 1) * double(std::max<size_t>(batches, 1)) + double(batch);
        // Dividing by total - 1 makes the very last batch reach share 1 and so the final rate
        // exactly. A run of one single batch takes the final rate at once, which also avoids
        // dividing by zero.
        const double share = total > 1 ? std::min(1.0, done / (total - 1)) : 1.0;
        // Share 0 gives learningRate, share 1 gives finalLearningRate, and share 0.5 the mean of
        // the two.
        return settings.finalLearningRate + (settings.learningRate - settings.finalLearningRate) *
                                                0.5 * (1 + std::cos(M_PI * share));
    }
    // With dropEvery 10 and dropFactor 0.5, epoch 11 runs at half the starting rate. Without
    // dropEvery the rate stays constant.
    return settings.learningRate *
           (settings.dropEvery > 0 ? std::pow(settings.dropFactor, (epoch - 1) / settings.dropEvery)
                                   : 1.0);
}

std::string EpochNetPath(const std::string& outPath, int epoch) {
    const size_t slash = outPath.find_last_of("/\\");
    const size_t dot = outPath.find_last_of('.');
    // A dot counts as the start of the extension only after the last slash: for epoch 3,
    // "out/net.bin" becomes "out/net-e3.bin", while "runs.v2/net" becomes "runs.v2/net-e3".
    const size_t cut = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                           ? dot
                           : outPath.size();
    return outPath.substr(0, cut) + "-e" + std::to_string(epoch) + outPath.substr(cut);
}

double MeanLoss(const Network<float>& net, const std::vector<PackedPosition>& records,
                double lambda, double scale, int threads) {
    // Avoids dividing by zero at the end.
    if (records.empty()) return 0;
    // One slot per chunk, so the threads need no lock.
    double losses[ChunkCount] = {};
    ForEachChunk(threads, [&](int chunk) {
        FeatureSet features;
        // Neighbouring chunks share their boundary, so each record is taken exactly once: 100
        // records start at 0, 6, 12, 18, 25 and so on, and the last chunk ends at 100. With fewer
        // than 16 records some chunks are empty.
        for (size_t i = ChunkStart(records.size(), chunk);
             i < ChunkStart(records.size(), chunk + 1); i++) {
            // No mirroring here, so the loss of a given net on given records is repeatable.
            ExtractFeatures(records[i], features, net.architecture);
            const double p = 1 / (1 + std::exp(-double(net.Forward(features))));
            const double error = p - TrainingTarget(records[i], lambda, scale);
            losses[chunk] += error * error;
        }
    });
    double total = 0;
    for (double loss : losses) total += loss;
    return total / double(records.size());
}

namespace {

// Whether the i-th record of the batch after step steps is seen mirrored: half the records, drawn
// afresh for every batch from the step and the index alone (so threads and resumed runs agree).
bool MirrorRecord(int64_t step, size_t i) {
    // The step fills the high 32 bits and the index the low ones, so two records share a seed only
    // if a batch held 2^32 records or more.
    return (Random((uint64_t(step) << 32) + uint64_t(i)).Next() & 1) != 0;
}

}  // namespace

double TrainBatch(Network<float>& net, Optimiser& optimiser,
                  const std::vector<PackedPosition>& batch, const TrainerSettings& settings,
                  double learningRate) {
    const size_t size = net.Size(), n = batch.size();
    // Returns before anything is touched, so an empty batch does not count as a step.
    if (n == 0) return 0;
    std::vector<std::vector<float>>& grads = ChunkGradients(size);
    double losses[ChunkCount] = {};
    // With this weight the summed gradient is the mean over the batch, whatever its size, so a
    // short last batch does not take a smaller step for having fewer records.
    const double weight = 1.0 / double(n);
    ForEachChunk(settings.threads, [&](int chunk) {
        FeatureSet features;
        std::vector<float> scratch;
        for (size_t i = ChunkStart(n, chunk); i < ChunkStart(n, chunk + 1); i++) {
            // The threads only read optimiser.step; it is raised after they have joined, so the
            // whole batch draws its mirroring from one step number.
            ExtractFeatures(batch[i], features, net.architecture,
                            settings.mirror && MirrorRecord(optimiser.step, i));
            const double target = TrainingTarget(batch[i], settings.lambda, settings.scale);
            // Each chunk adds to its own gradient buffer and its own loss slot, while the net's
            // weights stay unchanged until all threads are done.
            losses[chunk] +=
                net.Backward(features, target, weight, grads[size_t(chunk)].data(), scratch);
        }
    });
    // Gathers everything in buffer 0, in fixed order: float sums depend on the order of adding, so
    // adding in order of completion would give results that vary from run to run.
    for (int c = 1; c < ChunkCount; c++) {
        const float* from = grads[size_t(c)].data();
        float* to = grads[0].data();
        for (size_t j = 0; j < size; j++) to[j] += from[j];
    }
    // Step: AdamW, weight decay on the weights, not the biases
    if (optimiser.m.size() != size) {
        optimiser.m.assign(size, 0.0f);
        optimiser.v.assign(size, 0.0f);
        optimiser.step = 0;
    }
    // Must come before the corrections: at step 0 both would be zero and the divisions below would
    // fail.
    optimiser.step++;
    // The means start at zero and are too small at first; these factors make up for it. At step 1,
    // m is 0.1 g and correction1 is 0.1, so mHat is g again, and the first move of each parameter
    // is about one learning rate in size.
    const double correction1 = 1 - std::pow(Beta1, double(optimiser.step));
    const double correction2 = 1 - std::pow(Beta2, double(optimiser.step));
    const float* g = grads[0].data();
    for (size_t j = 0; j < size; j++) {
        optimiser.m[j] = float(Beta1 * optimiser.m[j] + (1 - Beta1) * g[j]);
        optimiser.v[j] = float(Beta2 * optimiser.v[j] + (1 - Beta2) * double(g[j]) * g[j]);
        const double mHat = optimiser.m[j] / correction1, vHat = optimiser.v[j] / correction2;
        // The two weight ranges have the feature biases between them and the output biases behind
        // them.
        const bool isWeight =
            j < net.FeatureBiases() || (j >= net.OutputWeights() && j < net.OutputBiases());
        double value = net.params[j];
        // The decay acts on the value directly and does not go through m and v, so the gradient's
        // running means do not scale it.
        if (isWeight) value -= learningRate * settings.weightDecay * value;
        value -= learningRate * mHat / (std::sqrt(vHat) + Epsilon);
        net.params[j] = float(value);
    }
    // Clamping after each step keeps the float net within what the quantised file can hold, so
    // saving it does not cut weights off.
    net.ClampWeights();
    double total = 0;
    for (double loss : losses) total += loss;
    // The mean loss is that of the weights before this update.
    return total / double(n);
}

std::string SaveCheckpoint(const std::string& path, const Network<float>& net,
                           const Optimiser& optimiser, int epochsDone) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return "cannot write \"" + path + "\"";
    // Version 1 for a plain net; version 2 adds the architecture (output buckets, flags).
    const bool plain = net.architecture.Plain();
    const uint32_t header[6] = {CheckpointMagic,
                                plain ? 1u : 2u,
                                uint32_t(net.hidden),
                                uint32_t(epochsDone),
                                uint32_t(net.architecture.outputBuckets),
                                net.architecture.kingMirror ? NetFlagKingMirror : 0};
    // A plain net writes only the first four values, and its step follows right after them;
    // LoadCheckpoint uses the version to know where the step begins.
    WriteValues(file, header, plain ? 4 : 6);
    WriteValues(file, &optimiser.step, 1);
    // An optimiser that has taken no step has empty means. Zeros are written in their place, so
    // the file always holds three blocks of Size() floats.
    const std::vector<float> empty(net.Size(), 0.0f);
    WriteValues(file, net.params.data(), net.Size());
    WriteValues(file, optimiser.m.empty() ? empty.data() : optimiser.m.data(), net.Size());
    WriteValues(file, optimiser.v.empty() ? empty.data() : optimiser.v.data(), net.Size());
    return file ? "" : "cannot write \"" + path + "\"";
}

std::string LoadCheckpoint(const std::string& path, Network<float>& net, Optimiser& optimiser,
                           int& epochsDone) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "cannot read \"" + path + "\"";
    // The last two defaults, one output bucket and no flags, are what a version 1 file stands for.
    uint32_t header[6] = {0, 0, 0, 0, 1, 0};
    int64_t step = 0;
    // The order of the tests matters: the extra two values are read only for version 2, otherwise
    // the first bytes of the step would be taken for them.
    const bool read = ReadValues(file, header, 4) && header[0] == CheckpointMagic &&
                      (header[1] == 1 || (header[1] == 2 && ReadValues(file, header + 4, 2)));
    // The ranges are checked before anything is sized from them, so a damaged header cannot ask
    // for a huge allocation. Unknown flag bits are refused rather than ignored.
    if (!read || header[2] < 1 || header[2] > 4096 || header[4] < 1 ||
        header[4] > NetMaxOutputBuckets || (header[5] & ~NetFlagKingMirror) != 0 ||
        !ReadValues(file, &step, 1))
        return "\"" + path + "\" is no checkpoint";
    // Net and optimiser are built apart and moved over at the end, so a file that is cut short
    // leaves the caller's state alone.
    Network<float> loaded;
    loaded.hidden = int(header[2]);
    loaded.architecture.outputBuckets = int(header[4]);
    loaded.architecture.kingMirror = (header[5] & NetFlagKingMirror) != 0;
    // Size() needs the width and the architecture, so both are filled in first.
    const size_t size = loaded.Size();
    loaded.params.resize(size);
    Optimiser state;
    state.m.resize(size);
    state.v.resize(size);
    state.step = step;
    if (!ReadValues(file, loaded.params.data(), size) || !ReadValues(file, state.m.data(), size) ||
        !ReadValues(file, state.v.data(), size))
        return "\"" + path + "\" is cut short";
    net = std::move(loaded);
    optimiser = std::move(state);
    epochsDone = int(header[3]);
    return "";
}

TrainerReport Train(const TrainerSettings& settings) {
    TrainerReport report;
    std::vector<PackedPosition> records;
    LoadCounts counts;
    report.error = LoadRecords(settings, records, counts);
    if (!report.error.empty()) return report;
    report.counts = counts;
    if (settings.progress)
        std::fprintf(stderr,
                     "%zu positions; left out: %lld in check, noisy or beyond --max-score, %lld "
                     "met before\n",
                     records.size(), (long long)counts.unusable, (long long)counts.duplicates);
    // With an export path the run ends here: the records that passed the filters are written as
    // bare 32-byte records, a form LoadRecords reads back, and no net is trained.
    if (!settings.exportPath.empty()) {
        std::ofstream out(settings.exportPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(records.data()),
                  std::streamsize(records.size() * sizeof(PackedPosition)));
        if (!out) report.error = "cannot write \"" + settings.exportPath + "\"";
        report.ok = report.error.empty();
        report.trainPositions = int64_t(records.size());
        return report;
    }

    // Step: the validation split, fixed by the seed. A game's records lie together in the files, so
    // runs of ValidationRun consecutive records are held out whole, in an order drawn from the
    // seed: a game seldom has positions on both sides, and the validation loss is that of unseen
    // games.
    size_t held = size_t(std::llround(double(records.size()) * settings.validationShare));
    // A small share of few records can round to zero; one record is then held out, provided
    // another remains for training.
    if (settings.validationShare > 0 && held == 0 && records.size() > 1) held = 1;
    // Rounds up, so 600 records make 3 runs, the last one of 88.
    std::vector<size_t> runs((records.size() + ValidationRun - 1) / ValidationRun);
    std::iota(runs.begin(), runs.end(), size_t(0));
    Random splitter(settings.seed);
    // A shuffle from the end down. The same records and seed give the same order, so a resumed run
    // with unchanged data and settings does not validate on records it has trained on.
    for (size_t i = runs.size(); i > 1; i--) std::swap(runs[i - 1], runs[splitter.Below(i)]);
    std::vector<PackedPosition> validation, training;
    validation.reserve(held);
    training.reserve(records.size() - held);
    // With 300 records to hold out, a first run of 256 goes over whole and 44 come from the next
    // one. At most one run is split this way; the rest goes to training.
    for (const size_t run : runs) {
        const size_t end = std::min(records.size(), (run + 1) * ValidationRun);
        for (size_t i = run * ValidationRun; i < end; i++)
            (validation.size() < held ? validation : training).push_back(records[i]);
    }
    // Every record has been copied to one side or the other, so the original memory is released
    // before training starts.
    records.clear();
    records.shrink_to_fit();
    report.trainPositions = int64_t(training.size());
    report.validationPositions = int64_t(validation.size());
    if (training.empty()) {
        report.error = "no records left for training";
        return report;
    }

    Network<float> net;
    Optimiser optimiser;
    int epochsDone = 0;
    // A checkpoint takes precedence over an initial net, and a fresh net is drawn only when
    // neither is given.
    if (!settings.resumePath.empty()) {
        report.error = LoadCheckpoint(settings.resumePath, net, optimiser, epochsDone);
        if (!report.error.empty()) return report;
        // The checkpoint's architecture goes on; options that ask for another are refused.
        const NetArchitecture& asked = settings.architecture;
        // One bucket and no king mirror count as not asked for, so a resumed run need not repeat
        // its architecture options.
        if ((asked.outputBuckets > 1 && asked.outputBuckets != net.architecture.outputBuckets) ||
            (asked.kingMirror && !net.architecture.kingMirror)) {
            report.error = "\"" + settings.resumePath + "\" is a net of " +
                           NetArchitectureText(net.architecture) + ", not of " +
                           NetArchitectureText(settings.architecture);
            return report;
        }
    } else if (!settings.initPath.empty()) {
        std::ifstream file(settings.initPath, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
        int scale = 0;
        // A file that cannot be opened gives empty bytes, so is_open decides between that message
        // and the format errors of NetFromFile.
        report.error = file.is_open() ? NetFromFile(bytes, net, scale) : "cannot read it";
        if (!report.error.empty()) {
            report.error = "\"" + settings.initPath + "\": " + report.error;
            return report;
        }
        // The net's raw output is a score divided by the scale, so with another scale its outputs
        // would no longer match the targets computed here.
        if (scale != int(std::lround(settings.scale))) {
            report.error =
                "\"" + settings.initPath + "\" was trained with --scale " + std::to_string(scale);
            return report;
        }
        // The net's architecture, widened by the options asked for.
        NetArchitecture wanted = net.architecture;
        if (settings.architecture.outputBuckets > 1)
            wanted.outputBuckets = settings.architecture.outputBuckets;
        wanted.kingMirror = wanted.kingMirror || settings.architecture.kingMirror;
        report.error = WidenNet(net, wanted);
        if (!report.error.empty()) {
            report.error = "\"" + settings.initPath + "\": " + report.error;
            return report;
        }
    } else {
        // The width setting matters only here; a loaded net brings its own.
        net.Initialise(settings.hidden, settings.seed, settings.architecture);
    }

    // Without a validation set the losses are measured on the training records, so the report
    // always has a figure. This is a reference, and neither vector changes from here on.
    const std::vector<PackedPosition>& checked = validation.empty() ? training : validation;
    report.startValidationLoss =
        MeanLoss(net, checked, settings.lambda, settings.scale, settings.threads);
    if (settings.progress)
        std::fprintf(stderr,
                     "%zu training, %zu validation positions; a net of %d hidden units, %s; "
                     "validation loss %.6f\n",
                     training.size(), validation.size(), net.hidden,
                     NetArchitectureText(net.architecture).c_str(), report.startValidationLoss);
    // At least 1, since the batch count below divides by it and the batch loop advances by it.
    const size_t batchSize = size_t(std::max(1, settings.batchSize));
    std::vector<PackedPosition> batch;
    std::vector<size_t> order(training.size());
    // A resumed run goes on after its last finished epoch. If the checkpoint already has all the
    // epochs asked for, the loop does not run and no file is written.
    for (int epoch = epochsDone + 1; epoch <= settings.epochs; epoch++) {
        const auto start = std::chrono::steady_clock::now();
        // Rounds up: 1000 records in batches of 300 make 4 batches, the last of 100.
        const size_t batches = (training.size() + batchSize - 1) / batchSize;
        // Step: this epoch's order, from the seed and the epoch alone (so a resumed run continues
        // exactly as an uninterrupted one)
        Random shuffler(settings.seed * 0x9E3779B97F4A7C15ULL + uint64_t(epoch));
        // Going back to the plain order before each shuffle is needed: shuffling last epoch's
        // order further would make it depend on all earlier epochs.
        std::iota(order.begin(), order.end(), size_t(0));
        for (size_t i = order.size(); i > 1; i--) std::swap(order[i - 1], order[shuffler.Below(i)]);
        double lossSum = 0;
        size_t seen = 0;
        for (size_t first = 0; first < training.size(); first += batchSize) {
            const size_t last = std::min(training.size(), first + batchSize);
            batch.clear();
            for (size_t i = first; i < last; i++) batch.push_back(training[order[i]]);
            // first / batchSize is the batch's index from 0, which LearningRateAt expects.
            const double learningRate = LearningRateAt(settings, epoch, first / batchSize, batches);
            // TrainBatch returns a mean, so it is multiplied by the batch's size to give a short
            // last batch its proper share in the epoch's mean.
            lossSum +=
                TrainBatch(net, optimiser, batch, settings, learningRate) * double(batch.size());
            seen += batch.size();
            if (settings.progress) {
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                // The -1 marks the validation loss as pending until the epoch ends.
                ShowProgress(epoch, settings.epochs, double(seen) / double(training.size()),
                             lossSum / double(seen), -1, seconds > 0 ? double(seen) / seconds : 0);
            }
        }
        // This mean is gathered while the weights are changing, whereas the validation loss below
        // is measured with the weights at the end of the epoch; the two are not directly
        // comparable.
        const double trainLoss = lossSum / double(seen);
        const double validationLoss =
            MeanLoss(net, checked, settings.lambda, settings.scale, settings.threads);
        report.trainLoss.push_back(trainLoss);
        report.validationLoss.push_back(validationLoss);
        if (settings.progress) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ShowProgress(epoch, settings.epochs, 1.0, trainLoss, validationLoss,
                         double(seen) / seconds);
            std::fputs("\n", stderr);
        }
        epochsDone = epoch;
        // Step: the checkpoint and the quantised net
        if (!settings.checkpointPath.empty()) {
            // Saved after every epoch, over the previous one, with the full float weights and the
            // optimiser's means. The quantised net below is rounded and cannot take its place for
            // resuming. A failed save ends the run.
            report.error = SaveCheckpoint(settings.checkpointPath, net, optimiser, epochsDone);
            if (!report.error.empty()) return report;
        }
        if (!settings.outPath.empty()) {
            // outScale changes only the scale passed on to the file; the quantised weights are the
            // same either way.
            const int outScale =
                settings.outScale > 0 ? settings.outScale : int(std::lround(settings.scale));
            const std::vector<uint8_t> bytes = QuantisedNet(net, outScale);
            // The main path is overwritten after every epoch and so holds the latest net. With
            // saveEvery 5, epochs 5 and 10 also leave numbered copies of the same bytes.
            std::vector<std::string> paths = {settings.outPath};
            if (settings.saveEvery > 0 && epoch % settings.saveEvery == 0)
                paths.push_back(EpochNetPath(settings.outPath, epoch));
            for (const std::string& path : paths) {
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(bytes.data()),
                          std::streamsize(bytes.size()));
                if (!out) {
                    report.error = "cannot write \"" + path + "\"";
                    return report;
                }
            }
        }
    }
    // Counts from the start of training, so a resumed run includes the epochs of its checkpoint.
    report.epochsDone = epochsDone;
    report.ok = true;
    return report;
}
