#pragma once
// The network the trainer fits: 768 piece-square inputs seen from each side, one hidden layer per
// side with SCReLU, one output from both halves (from one of several heads, by material); its
// forward pass, its gradient, and the quantised file the engine reads (docs/training-data.md gives
// the layout).

#include <cstdint>
#include <string>
#include <vector>

#include "board/PackedPosition.h"
#include "eval/NetFormat.h"

// Float limits that keep the quantised weights in int16: feature weights and biases (an
// accumulator of 32 features and its bias stays below 32767), output weights.
constexpr double FeatureWeightLimit = 1.98;
constexpr double OutputWeightLimit = 32767.0 / NetQuantB - 1;

// The active inputs of a record: each side's view (the side to move's first), one index each, and
// the output head that answers.
struct FeatureSet {
    int count = 0;
    int stm[32];     // indices for the side to move's half
    int nstm[32];    // indices for the other side's half
    int bucket = 0;  // output bucket
};

// The features of a record for a net of this architecture, or (mirror) of the record with files a
// and h swapped; false when the record is malformed.
bool ExtractFeatures(const PackedPosition& record, FeatureSet& features,
                     const NetArchitecture& architecture = {}, bool mirror = false);

// The training target for the side to move: lambda x result + (1 - lambda) x
// sigmoid(score / scale).
double TrainingTarget(const PackedPosition& record, double lambda, double scale);

// Weights in one array: feature weights [768][hidden] (feature-major), feature biases [hidden],
// output weights [bucket][2 x hidden] (side to move's half first), output biases [bucket].
template <typename Real>
struct Network {
    int hidden = 0;
    NetArchitecture architecture;
    std::vector<Real> params;

    // The net of this width and architecture, weights drawn from seed.
    void Initialise(int width, uint64_t seed, const NetArchitecture& shape = {});

    // Where each part starts in params, and the number of weights in all.
    size_t FeatureWeights() const { return 0; }
    size_t FeatureBiases() const { return size_t(NetInputs) * size_t(hidden); }
    size_t OutputWeights() const { return FeatureBiases() + size_t(hidden); }
    size_t OutputBiases() const {
        return OutputWeights() + size_t(architecture.outputBuckets) * 2 * size_t(hidden);
    }
    size_t Size() const { return OutputBiases() + size_t(architecture.outputBuckets); }

    // The raw output of the net (centipawns / scale) for these features.
    Real Forward(const FeatureSet& features) const;

    // Adds the gradient of one record's loss (sigmoid(output) - target)^2, times weight, to grad
    // (an array of Size()); returns the loss. scratch holds 4 x hidden values.
    double Backward(const FeatureSet& features, double target, double weight, Real* grad,
                    std::vector<Real>& scratch) const;

    // Clamps the weights into the ranges the quantised net can hold.
    void ClampWeights();
};

// The quantised file of a net: header (magic, version, width, inputs, QA, QB, scale, checksum, and
// in version 2 the architecture) and the int16 / int32 weights. Version 1 for a plain net.
std::vector<uint8_t> QuantisedNet(const Network<float>& net, int scale);

// The float net of a quantised file (the weights divided back by their factors) and the scale it
// was trained with; "" or what is wrong with the file.
std::string NetFromFile(const std::vector<uint8_t>& file, Network<float>& net, int& scale);

// Gives net the architecture wanted, from a net with one output head (copied into each bucket:
// the same evaluation to begin with) or as many as wanted, with or without the king mirror (its
// weights then serve the half-board of kings on files a-d as they are); "" or why it cannot.
std::string WidenNet(Network<float>& net, const NetArchitecture& wanted);
