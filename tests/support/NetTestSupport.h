#pragma once
// Helpers of the tests that compare the engine's net with the trainer's (they link the trainer):
// the integer evaluation as docs/training-data.md gives it, straight from a net file's bytes, and
// the bound the rounding of the weights allows between the float net and its quantised file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Network.h"  // the trainer's float net

namespace nettest {

// Little-endian values of a net file.
inline int32_t I32At(const uint8_t* file, size_t at) {
    return int32_t(uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
                   uint32_t(file[at + 3]) << 24);
}
inline int I16At(const uint8_t* file, size_t at) {
    return int16_t(uint16_t(file[at] | file[at + 1] << 8));
}

// The engine's evaluation in centipawns for the side to move stm of the pieces (codes -6..6 on
// squares), in integers only, from the file's bytes; also checks that no accumulator leaves int16.
inline int ReferenceEvaluation(const uint8_t* file, const int* codes, const Square* squares,
                               int count, int stm) {
    const int hidden = I32At(file, 8), qa = I32At(file, 16), qb = I32At(file, 20),
              scale = I32At(file, 24);
    const bool extended = I32At(file, 4) == 2;
    const int buckets = extended ? I32At(file, 32) : 1;
    const size_t featureWeights = extended ? 40 : 32,
                 featureBiases = featureWeights + 2 * size_t(768 * hidden);
    const size_t outputWeights = featureBiases + 2 * size_t(hidden),
                 outputBiases = outputWeights + 4 * size_t(buckets * hidden);
    const int bucket = std::min((count - 2) * buckets / 32, buckets - 1);
    int64_t sum = 0;
    for (int half = 0; half < 2; half++) {
        const int view = half == 0 ? stm : 1 - stm;
        for (int i = 0; i < hidden; i++) {
            int32_t acc = I16At(file, featureBiases + 2 * size_t(i));
            for (int k = 0; k < count; k++) {
                const int colour = codes[k] < 0 ? Black : White, type = std::abs(codes[k]);
                const int index = 384 * (colour != view) + 64 * (type - 1) +
                                  (view == White ? squares[k] : squares[k] ^ 56);
                acc +=
                    I16At(file, featureWeights + 2 * (size_t(index) * size_t(hidden) + size_t(i)));
            }
            EXPECT_LE(std::abs(acc), 32767);
            const int64_t v = std::clamp(acc, 0, qa);
            sum += v * v *
                   I16At(file, outputWeights +
                                   2 * (size_t(2 * bucket + half) * size_t(hidden) + size_t(i)));
        }
    }
    const int64_t out = sum / qa + I32At(file, outputBiases + 4 * size_t(bucket));
    return int(out * scale / (int64_t(qa) * qb));
}

// How far, in centipawns at this scale, the quantised net's evaluation of features may lie from
// the float net's: each weight moves by at most half a unit, so a hidden sum by (pieces + 1) / 2
// units of QA, and the output by what that does to SCReLU times the output weight, plus the
// divisions' truncation.
inline double RoundingBound(const Network<float>& net, const FeatureSet& f, double scale) {
    const double hiddenError = (f.count + 1) * 0.5 / NetQuantA;
    const size_t h = size_t(net.hidden);
    double bound = 0;
    for (int half = 0; half < 2; half++)
        for (size_t i = 0; i < h; i++) {
            double sum = net.params[net.FeatureBiases() + i];
            for (int k = 0; k < f.count; k++)
                sum += net.params[size_t(half == 0 ? f.stm[k] : f.nstm[k]) * h + i];
            const double a = std::clamp(sum, 0.0, 1.0);
            const double w =
                net.params[net.OutputWeights() + (2 * size_t(f.bucket) + size_t(half)) * h + i];
            bound +=
                a * a * 0.5 / NetQuantB +
                (std::abs(w) + 0.5 / NetQuantB) * (2 * a * hiddenError + hiddenError * hiddenError);
        }
    return scale * (bound + 1.0 / NetQuantA) + 1;
}

}  // namespace nettest
