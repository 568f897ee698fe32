// norvex-trainer: trains the network on self-play records and writes the quantised net.

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "Trainer.h"
#include "board/Bitboards.h"
#include "board/PieceSquare.h"
#include "board/Zobrist.h"

namespace {

// main prints this to stderr below the error when parsing fails, and nowhere else. The defaults
// shown here are typed by hand and repeat those of TrainerSettings, so a changed default has to be
// changed in both places. --threads shows N because main takes its default from the machine.
const char* const Usage =
    "usage: norvex-trainer --data FILE [--data FILE ...] [--out norvex.nnue] [--checkpoint FILE]\n"
    "         [--resume FILE | --init NET] [--hidden 256] [--epochs 10] [--batch 16384] [--threads "
    "N]\n"
    "         [--seed 1] [--lr 0.001] [--wd 0.01] [--drop-every 0] [--drop-factor 0.3]\n"
    "         [--cosine] [--final-lr 1e-5] [--save-every 0] [--lambda 0.5]\n"
    "         [--scale 400] [--out-scale S] [--val 0.05] [--max-positions 0] [--max-score 2000] "
    "[--keep-duplicates]\n"
    "         [--mirror] [--output-buckets 1] [--king-mirror] [--quiet] [--export RECORDS]\n"
    "  --data takes game files (norvex datagen) and 32-byte record files; --export writes the\n"
    "  records loaded (quiet, within --max-score, each position once) and trains nothing.\n";

// A number from text within low..high; false when it is none.
template <typename Number>
bool ParseNumber(std::string_view text, Number low, Number high, Number& value) {
    // std::from_chars ignores the locale and accepts neither leading spaces nor a plus sign.
    Number parsed{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The error is tested first because parsed stays 0 when nothing could be read, and 0 may lie
    // within the range. Comparing end with the end of the text rejects trailing characters: as an
    // int, "12x" stops at the x and "1e5" at the e, so both fail.
    if (error != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high)
        return false;
    // Written only on success, so a rejected text leaves the caller's default in place.
    value = parsed;
    return true;
}

// Reads the command line into settings: "" or the first error.
std::string ParseArguments(int argc, char** argv, TrainerSettings& settings) {
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; i++) {
        const std::string key = argv[i];
        // The switches without a value come first and continue, so they never reach the step below
        // that takes the next argument as a value.
        if (key == "--quiet") {
            settings.progress = false;
            continue;
        }
        if (key == "--mirror") {
            settings.mirror = true;
            continue;
        }
        if (key == "--king-mirror") {
            settings.architecture.kingMirror = true;
            continue;
        }
        if (key == "--cosine") {
            settings.cosine = true;
            continue;
        }
        if (key == "--keep-duplicates") {
            settings.deduplicate = false;
            continue;
        }
        // An unknown option at the end of the line is also reported here, as lacking a value; it
        // is called unknown only when an argument follows it.
        if (i + 1 >= argc) return key + " needs a value";
        // Moves i past the value, so the loop does not read it as an option. The view points into
        // argv; the string settings copy from it.
        const std::string_view value = argv[++i];
        bool ok = true;
        // --data adds a path each time it is given, while a repeated option of another kind
        // replaces the earlier value. The number type is deduced from both limits and the setting
        // together, hence 0.0 rather than 0 for the doubles, and the type spelled out for the
        // 64-bit settings. Text options leave ok true.
        if (key == "--data")
            settings.dataPaths.emplace_back(value);
        else if (key == "--out")
            settings.outPath = value;
        else if (key == "--checkpoint")
            settings.checkpointPath = value;
        else if (key == "--resume")
            settings.resumePath = value;
        else if (key == "--init")
            settings.initPath = value;
        else if (key == "--hidden")
            ok = ParseNumber(value, 1, 4096, settings.hidden);
        else if (key == "--output-buckets")
            ok = ParseNumber(value, 1, NetMaxOutputBuckets, settings.architecture.outputBuckets);
        else if (key == "--epochs")
            ok = ParseNumber(value, 1, 100000, settings.epochs);
        else if (key == "--batch")
            ok = ParseNumber(value, 1, 1 << 24, settings.batchSize);
        else if (key == "--threads")
            ok = ParseNumber(value, 1, 256, settings.threads);
        else if (key == "--seed")
            ok = ParseNumber<uint64_t>(value, 0, UINT64_MAX, settings.seed);
        else if (key == "--lr")
            ok = ParseNumber(value, 0.0, 10.0, settings.learningRate);
        else if (key == "--wd")
            ok = ParseNumber(value, 0.0, 1.0, settings.weightDecay);
        else if (key == "--drop-every")
            ok = ParseNumber(value, 0, 100000, settings.dropEvery);
        else if (key == "--drop-factor")
            ok = ParseNumber(value, 0.0, 1.0, settings.dropFactor);
        else if (key == "--lambda")
            ok = ParseNumber(value, 0.0, 1.0, settings.lambda);
        else if (key == "--scale")
            ok = ParseNumber(value, 1.0, 10000.0, settings.scale);
        else if (key == "--out-scale")
            ok = ParseNumber(value, 1, 10000, settings.outScale);
        else if (key == "--val")
            ok = ParseNumber(value, 0.0, 0.9, settings.validationShare);
        else if (key == "--export")
            settings.exportPath = value;
        else if (key == "--final-lr")
            ok = ParseNumber(value, 0.0, 10.0, settings.finalLearningRate);
        else if (key == "--save-every")
            ok = ParseNumber(value, 0, 100000, settings.saveEvery);
        else if (key == "--max-score")
            ok = ParseNumber(value, 1, 32767, settings.maxScore);
        else if (key == "--max-positions")
            ok = ParseNumber<int64_t>(value, 0, INT64_MAX, settings.maxPositions);
        else
            return "unknown option " + key;
        // Stops at the first bad value: "--epochs 0" gives: bad value for --epochs: "0".
        if (!ok) return "bad value for " + key + ": \"" + std::string(value) + "\"";
    }
    // These checks wait until the whole line is read, since options may come in any order.
    if (settings.dataPaths.empty()) return "no --data file given";
    if (!settings.initPath.empty() && !settings.resumePath.empty())
        return "--init and --resume exclude each other";
    return "";
}

}  // namespace

// Exit status: 0 after a finished run or export, 1 when Train reports an error, 2 for a bad
// command line.
int main(int argc, char** argv) {
    // Game files are replayed on positions, which need the board's tables.
    InitPieceSquareTables();
    InitZobrist();
    InitMagics();
    InitBitboards();
    TrainerSettings settings;
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is kept.
    // Set before parsing, so that --threads can override it.
    settings.threads = int(std::max(1u, std::thread::hardware_concurrency()));
    const std::string error = ParseArguments(argc, argv, settings);
    if (!error.empty()) {
        std::fprintf(stderr, "norvex-trainer: %s\n%s", error.c_str(), Usage);
        return 2;
    }
    const TrainerReport report = Train(settings);
    if (!report.ok) {
        // No usage text here: the command line was accepted, and the failure lies in the run
        // itself.
        std::fprintf(stderr, "norvex-trainer: %s\n", report.error.c_str());
        return 1;
    }
    // An export trains nothing, so it returns before the summary of epochs and the net.
    if (!settings.exportPath.empty()) {
        // The casts match %lld on platforms where int64_t is long rather than long long.
        std::printf("%lld records written to %s\n", (long long)report.trainPositions,
                    settings.exportPath.c_str());
        return 0;
    }
    std::printf("%lld training and %lld validation positions, %d epochs; net written to %s\n",
                (long long)report.trainPositions, (long long)report.validationPositions,
                report.epochsDone, settings.outPath.c_str());
    return 0;
}
