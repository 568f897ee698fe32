// The network: features of a record, forward pass, gradient, weight limits and the quantised file.

#include "Network.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "util/Random.h"

namespace {

// Backward calls this on the raw output and TrainingTarget on the scaled score, so output and
// target are compared on the same 0 to 1 scale. Sigmoid(0) is 0.5.
template <typename Real>
Real Sigmoid(Real x) {
    return Real(1) / (Real(1) + std::exp(-x));
}

// SCReLU: clamp(x, 0, 1) squared.
template <typename Real>
Real Screlu(Real x) {
    const Real c = std::clamp(x, Real(0), Real(1));
    return c * c;
}

// Appends a value in little-endian order.
template <typename Int>
void Put(std::vector<uint8_t>& bytes, Int value) {
    using Unsigned = std::make_unsigned_t<Int>;
    // Going through the unsigned type makes the shifts work on the plain bit pattern: int16 -2
    // becomes 0xFFFE and is stored as FE, FF.
    const Unsigned u = Unsigned(value);
    for (size_t i = 0; i < sizeof(Int); i++) bytes.push_back(uint8_t(u >> (8 * i)));
}

// Reads a little-endian value at offset at.
template <typename Int>
Int Get(const std::vector<uint8_t>& bytes, size_t at) {
    // The offset is not checked here, so the caller must make sure that at + sizeof(Int) stays
    // within bytes.
    std::make_unsigned_t<Int> u = 0;
    for (size_t i = 0; i < sizeof(Int); i++)
        u |= std::make_unsigned_t<Int>(bytes[at + i]) << (8 * i);
    return Int(u);
}

// A float weight times a factor, rounded and kept in int16.
int16_t QuantiseWeight(float value, int factor) {
    // Rounds before clamping, and to a symmetric range, so -32768 never appears. The L suffixes
    // give the limits the type lround returns, which std::clamp requires.
    return int16_t(std::clamp(std::lround(double(value) * factor), -32767L, 32767L));
}

// Hidden activations of one half: bias plus the weights of the active features.
template <typename Real>
void Accumulate(const Network<Real>& net, const int* indices, int count, Real* out) {
    const int h = net.hidden;
    const Real* bias = net.params.data() + net.FeatureBiases();
    // Overwrites out with the biases, so callers may pass a buffer that still holds the previous
    // record's values.
    std::copy(bias, bias + h, out);
    for (int k = 0; k < count; k++) {
        // A feature's weights to all hidden units lie side by side: with hidden 256, feature 10
        // starts at params[2560].
        const Real* row = net.params.data() + size_t(indices[k]) * size_t(h);
        for (int i = 0; i < h; i++) out[i] += row[i];
    }
}

}  // namespace

bool ExtractFeatures(const PackedPosition& record, FeatureSet& features,
                     const NetArchitecture& architecture, bool mirror) {
    Square squares[32];
    int codes[32];
    const int count = UnpackPieces(record, squares, codes);
    // Both checks must precede the indexing of kings below: a side to move above 1 would reach
    // outside its two elements.
    if (count < 0 || PackedSideToMove(record) > 1) return false;
    const int stm = PackedSideToMove(record);
    // XOR with 7 turns the file around and leaves the rank bits alone: square 4 becomes 3.
    const Square flip = mirror ? 7 : 0;
    Square kings[2] = {NoSquare, NoSquare};
    // The kings need a pass of their own, because a view's flip depends on its king's square and
    // must be known before the first feature index is made. Codes below zero are Black's pieces.
    for (int k = 0; k < count; k++)
        if (TypeOf(codes[k]) == King) kings[codes[k] < 0 ? Black : White] = squares[k] ^ flip;
    const int stmFlip = NetKingFlip(architecture.kingMirror, kings[stm]),
              nstmFlip = NetKingFlip(architecture.kingMirror, kings[1 - stm]);
    features.count = count;
    for (int k = 0; k < count; k++) {
        // Each piece gives one index per view, at the same k in both arrays, so a single count
        // serves both halves.
        features.stm[k] = NetFeature(stm, codes[k], squares[k] ^ flip, stmFlip);
        features.nstm[k] = NetFeature(1 - stm, codes[k], squares[k] ^ flip, nstmFlip);
    }
    features.bucket = NetOutputBucket(count, architecture.outputBuckets);
    return true;
}

double TrainingTarget(const PackedPosition& record, double lambda, double scale) {
    const bool white = PackedSideToMove(record) == White;
    // The stored score and result are from White's side, so both are turned round for Black. With
    // Black to move, lambda 0.25, result 2 (halved to 1) and score 0, the target is 0.25 * 0 +
    // 0.75 * 0.5 = 0.375.
    const double score = white ? PackedScore(record) : -PackedScore(record);
    const double result = PackedResult(record) / 2.0;
    return lambda * (white ? result : 1 - result) + (1 - lambda) * Sigmoid(score / scale);
}

template <typename Real>
void Network<Real>::Initialise(int width, uint64_t seed, const NetArchitecture& shape) {
    hidden = width;
    architecture = shape;
    // Size() is computed from hidden and architecture, so both must be set first. The zeros remain
    // in the two bias ranges, which the loops below skip.
    params.assign(Size(), Real(0));
    Random random(seed);
    // Feature weights: a hidden unit sums about 30 of them; output weights: 2 x hidden inputs.
    const double featureRange = 1 / std::sqrt(32.0), outputRange = 1 / std::sqrt(2.0 * hidden);
    for (size_t i = 0; i < FeatureBiases(); i++) params[i] = Real(featureRange * random.Uniform());
    for (size_t i = OutputWeights(); i < OutputBiases(); i++)
        params[i] = Real(outputRange * random.Uniform());
}

template <typename Real>
Real Network<Real>::Forward(const FeatureSet& features) const {
    std::vector<Real> us(static_cast<size_t>(hidden)), them(static_cast<size_t>(hidden));
    Accumulate(*this, features.stm, features.count, us.data());
    Accumulate(*this, features.nstm, features.count, them.data());
    // Heads lie one after another, 2 x hidden weights each: with hidden 256, bucket 2 starts 1024
    // values after OutputWeights().
    const Real* w = params.data() + OutputWeights() + size_t(features.bucket) * 2 * size_t(hidden);
    Real out = params[OutputBiases() + size_t(features.bucket)];
    for (int i = 0; i < hidden; i++)
        out += w[i] * Screlu(us[size_t(i)]) + w[hidden + i] * Screlu(them[size_t(i)]);
    return out;
}

template <typename Real>
double Network<Real>::Backward(const FeatureSet& features, double target, double weight, Real* grad,
                               std::vector<Real>& scratch) const {
    const int h = hidden;
    // One buffer is cut into four runs of h values: the two halves' activations, then the loss
    // derivatives for each. All four are overwritten for each record, so nothing needs clearing,
    // and a reused scratch saves allocations.
    scratch.resize(4 * size_t(h));
    Real* us = scratch.data();
    Real* them = us + h;
    Real* dUs = them + h;
    Real* dThem = dUs + h;
    Accumulate(*this, features.stm, features.count, us);
    Accumulate(*this, features.nstm, features.count, them);
    const size_t head = size_t(features.bucket) * 2 * size_t(h);
    const Real* w = params.data() + OutputWeights() + head;
    Real out = params[OutputBiases() + size_t(features.bucket)];
    // The same sum as in Forward, repeated here because the activations are needed again for the
    // gradient.
    for (int i = 0; i < h; i++) out += w[i] * Screlu(us[i]) + w[h + i] * Screlu(them[i]);
    const Real p = Sigmoid(out);
    const Real error = p - Real(target);
    // Chain rule through the squared error and the sigmoid. With p 0.5, target 1 and weight 1 this
    // is 2 * -0.5 * 0.25 = -0.25, so a step against the gradient raises the output.
    const Real dOut = Real(2 * weight) * error * p * (1 - p);

    Real* gw = grad + OutputWeights() + head;
    grad[OutputBiases() + size_t(features.bucket)] += dOut;
    for (int i = 0; i < h; i++) {
        gw[i] += dOut * Screlu(us[i]);
        gw[h + i] += dOut * Screlu(them[i]);
        // The slope of the squared clamp is 2x strictly between 0 and 1 and zero elsewhere, so a
        // unit outside that range passes nothing back to its feature weights.
        dUs[i] = us[i] > 0 && us[i] < 1 ? dOut * w[i] * 2 * us[i] : Real(0);
        dThem[i] = them[i] > 0 && them[i] < 1 ? dOut * w[h + i] * 2 * them[i] : Real(0);
    }
    Real* gb = grad + FeatureBiases();
    // Both halves use the same biases and the same feature table, so each collects the derivatives
    // of both views.
    for (int i = 0; i < h; i++) gb[i] += dUs[i] + dThem[i];
    // An active input counts as 1, so its row receives the unit derivatives unchanged. Adding
    // rather than assigning matters, since an index may occur in both views and grad gathers many
    // records.
    for (int k = 0; k < features.count; k++) {
        Real* row = grad + size_t(features.stm[k]) * size_t(h);
        for (int i = 0; i < h; i++) row[i] += dUs[i];
        row = grad + size_t(features.nstm[k]) * size_t(h);
        for (int i = 0; i < h; i++) row[i] += dThem[i];
    }
    // The loss returned is not multiplied by weight; only the gradient is. TrainBatch divides the
    // sum of losses by the batch size itself.
    return double(error) * double(error);
}

template <typename Real>
void Network<Real>::ClampWeights() {
    // Running up to OutputWeights() takes in the feature biases too. The output biases are left
    // free, as the file holds them in int32.
    for (size_t i = 0; i < OutputWeights(); i++)
        params[i] = std::clamp(params[i], Real(-FeatureWeightLimit), Real(FeatureWeightLimit));
    for (size_t i = OutputWeights(); i < OutputBiases(); i++)
        params[i] = std::clamp(params[i], Real(-OutputWeightLimit), Real(OutputWeightLimit));
}

// The member bodies are in this source file only, so other files can link against just these two
// instantiations.
template struct Network<float>;
template struct Network<double>;

std::vector<uint8_t> QuantisedNet(const Network<float>& net, int scale) {
    std::vector<uint8_t> weights;
    // The order of the three loops is the file's weight order, and NetFromFile must read it back
    // the same way. This first range covers feature weights and feature biases.
    for (size_t i = 0; i < net.OutputWeights(); i++)
        Put(weights, QuantiseWeight(net.params[i], NetQuantA));
    for (size_t i = net.OutputWeights(); i < net.OutputBiases(); i++)
        Put(weights, QuantiseWeight(net.params[i], NetQuantB));
    // Output biases carry both factors at once and take four bytes each instead of two.
    for (size_t i = net.OutputBiases(); i < net.Size(); i++)
        Put(weights, int32_t(std::lround(double(net.params[i]) * NetQuantA * NetQuantB)));
    return NetFileBytes(net.hidden, scale, net.architecture, weights);
}

std::string NetFromFile(const std::vector<uint8_t>& file, Network<float>& net, int& scale) {
    NetHeader header;
    const std::string message = ReadNetHeader(file.data(), file.size(), 4096, 1, header);
    if (!message.empty()) return message;
    // Everything is read into a local net, so an error leaves the caller's net and scale as they
    // were.
    Network<float> loaded;
    loaded.hidden = header.hidden;
    loaded.architecture = header.architecture;
    loaded.params.resize(loaded.Size());
    size_t at = header.weightsAt;
    // The offset at runs on through all three loops, moving two bytes per int16 and four per
    // int32.
    for (size_t i = 0; i < loaded.OutputWeights(); i++, at += 2)
        loaded.params[i] = float(Get<int16_t>(file, at)) / NetQuantA;
    for (size_t i = loaded.OutputWeights(); i < loaded.OutputBiases(); i++, at += 2)
        loaded.params[i] = float(Get<int16_t>(file, at)) / NetQuantB;
    for (size_t i = loaded.OutputBiases(); i < loaded.Size(); i++, at += 4)
        loaded.params[i] = float(double(Get<int32_t>(file, at)) / (double(NetQuantA) * NetQuantB));
    scale = header.scale;
    net = std::move(loaded);
    return "";
}

std::string WidenNet(Network<float>& net, const NetArchitecture& wanted) {
    if (net.architecture == wanted) return "";
    const int buckets = net.architecture.outputBuckets;
    // One head may become any number and an equal number may stay, but 4 to 8 or 8 to 1 is
    // refused.
    if (buckets != 1 && buckets != wanted.outputBuckets)
        return "the net has " + std::to_string(buckets) + " output buckets, not " +
               std::to_string(wanted.outputBuckets);
    Network<float> wide;
    wide.hidden = net.hidden;
    wide.architecture = wanted;
    wide.params.resize(wide.Size());
    // Feature weights and biases start at the same offsets in both nets, because the width is
    // unchanged; only the parts behind them move.
    std::copy_n(net.params.begin(), net.OutputWeights(), wide.params.begin());
    const size_t head = 2 * size_t(net.hidden);
    for (size_t b = 0; b < size_t(wanted.outputBuckets); b++) {
        const size_t from = buckets == 1 ? 0 : b;  // a single head goes to every bucket
        std::copy_n(net.params.begin() + long(net.OutputWeights() + from * head), head,
                    wide.params.begin() + long(wide.OutputWeights() + b * head));
        wide.params[wide.OutputBiases() + b] = net.params[net.OutputBiases() + from];
    }
    net = std::move(wide);
    return "";
}
