#pragma once
// Training: the records split into training and validation sets, AdamW over mini-batches shared
// out to threads, validation, checkpoints and the progress line.

#include <string>
#include <vector>

#include "Network.h"

// The settings of a training run.
struct TrainerSettings {
    std::vector<std::string> dataPaths;   // game files or record files
    std::string outPath = "norvex.nnue";  // the quantised net, written after every epoch
    std::string checkpointPath;           // float checkpoint written after every epoch ("" = none)
    std::string resumePath;               // checkpoint to continue from ("" = a new net)
    std::string initPath;                 // net file whose weights start a new run ("" = random)
    int hidden = 256;
    NetArchitecture architecture;  // output buckets, king mirror
    int epochs = 10;
    int batchSize = 16384;
    int threads = 1;
    uint64_t seed = 1;
    double learningRate = 0.001;
    double weightDecay = 0.01;
    int dropEvery = 0;  // epochs between learning-rate drops (0 = none)
    double dropFactor = 0.3;
    bool cosine = false;              // the rate falls along a half cosine, batch by batch,
    double finalLearningRate = 1e-5;  // ... from learningRate to this at the last batch
    int saveEvery = 0;                // also keep the net of every so many epochs (0 = none)
    double lambda = 0.5;              // weight of the game result in the target
    double scale = 400;               // centipawns per unit of the sigmoid's argument
    int outScale = 0;  // the scale written into the exported nets (0 = scale): steeper or flatter
                       // evaluations from the same weights
    double validationShare = 0.05;  // records held out for validation
    int64_t maxPositions = 0;       // use at most this many records (0 = all)
    int maxScore = 2000;            // game positions scored beyond this are left out
    bool deduplicate = true;        // a position met again is left out
    std::string exportPath;         // write the records loaded here and train nothing
    bool mirror = false;            // train on half the records with files a and h swapped
    bool progress = true;           // the progress line on standard error
};

// What loading the data left out.
struct LoadCounts {
    int64_t malformed = 0;   // records that are no position
    int64_t unusable = 0;    // game positions in check, before a capture or promotion, or scored
                             // beyond the maximum score (mates and table wins among them)
    int64_t duplicates = 0;  // positions met before
};

// What a run ended with.
struct TrainerReport {
    bool ok = false;
    std::string error;
    int epochsDone = 0;                  // epochs in the net at the end, resumed ones included
    double startValidationLoss = 0;      // of the net before this run's first epoch
    std::vector<double> trainLoss;       // per epoch of this run
    std::vector<double> validationLoss;  // per epoch of this run
    int64_t trainPositions = 0;
    int64_t validationPositions = 0;
    LoadCounts counts;  // what loading left out
};

// AdamW state of a net's weights.
struct Optimiser {
    std::vector<float> m, v;
    int64_t step = 0;
};

// Reads game files (the quiet positions of each game, with the game's result) and record files
// in the order given, leaving out what counts says; "" or the error.
std::string LoadRecords(const TrainerSettings& settings, std::vector<PackedPosition>& records,
                        LoadCounts& counts);

// The learning rate of a batch (0-based, of batches per epoch) of an epoch (1-based): with
// cosine, a half cosine from learningRate to finalLearningRate over every batch of every epoch;
// else learningRate x dropFactor^((epoch - 1) / dropEvery).
double LearningRateAt(const TrainerSettings& settings, int epoch, size_t batch, size_t batches);

// Where the net of an epoch is kept with saveEvery: out.nnue -> out-e10.nnue.
std::string EpochNetPath(const std::string& outPath, int epoch);

// Mean loss of net over records, with threads sharing the work in fixed chunks.
double MeanLoss(const Network<float>& net, const std::vector<PackedPosition>& records,
                double lambda, double scale, int threads);

// One AdamW step over a batch: gradients of the mean loss summed in fixed chunks whatever the
// number of threads, so the result depends only on the batch. Returns the batch's mean loss.
double TrainBatch(Network<float>& net, Optimiser& optimiser,
                  const std::vector<PackedPosition>& batch, const TrainerSettings& settings,
                  double learningRate);

// Writes and reads a float checkpoint: net, optimiser and the epochs done; "" or the error.
std::string SaveCheckpoint(const std::string& path, const Network<float>& net,
                           const Optimiser& optimiser, int epochsDone);
std::string LoadCheckpoint(const std::string& path, Network<float>& net, Optimiser& optimiser,
                           int& epochsDone);

// The whole run: load, split, train, validate, checkpoint and export after each epoch.
TrainerReport Train(const TrainerSettings& settings);
