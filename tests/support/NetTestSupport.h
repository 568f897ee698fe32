#pragma once
// Helpers of the tests that compare the engine's net with the trainer's (they link the trainer):
// the integer evaluation as docs/training-data.md gives it, straight from a net file's bytes, and
// the bound the rounding of the weights allows between the float net and its quantised file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <memory>
#include <vector>

#include "Network.h"  // the trainer's float net
#include "eval/Network.h"
#include "util/Resources.h"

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
    const bool kingMirror = extended && (I32At(file, 36) & 1) != 0;
    const size_t featureWeights = extended ? 40 : 32,
                 featureBiases = featureWeights + 2 * size_t(768 * hidden);
    const size_t outputWeights = featureBiases + 2 * size_t(hidden),
                 outputBiases = outputWeights + 4 * size_t(buckets * hidden);
    const int bucket = std::min((count - 2) * buckets / 32, buckets - 1);
    int64_t sum = 0;
    for (int half = 0; half < 2; half++) {
        const int view = half == 0 ? stm : 1 - stm;
        // With the king mirror, a view whose own king stands on files e-h sees files a <-> h.
        int fileFlip = 0;
        for (int k = 0; k < count; k++)
            if (codes[k] == (view == White ? 6 : -6) && kingMirror && squares[k] % 8 >= 4)
                fileFlip = 7;
        for (int i = 0; i < hidden; i++) {
            int32_t acc = I16At(file, featureBiases + 2 * size_t(i));
            for (int k = 0; k < count; k++) {
                const int colour = codes[k] < 0 ? Black : White, type = std::abs(codes[k]);
                const int index = 384 * (colour != view) + 64 * (type - 1) +
                                  ((view == White ? squares[k] : squares[k] ^ 56) ^ fileFlip);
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

// The shipped net given 8 output buckets and the king mirror, each bucket's head scaled a little
// differently so that the buckets differ: a net of both options that plays much like the shipped
// one (trained with mirrored records, that net is nearly the same on both half-boards).
inline std::shared_ptr<const NetWeights> BucketedMirroredNet() {
    static const std::shared_ptr<const NetWeights> made = [] {
        std::size_t size = 0;
        const unsigned char* bytes = ResourceData("NET", size);
        Network<float> net;
        int scale = 0;
        EXPECT_EQ(NetFromFile(std::vector<uint8_t>(bytes, bytes + size), net, scale), "");
        EXPECT_EQ(WidenNet(net, {8, true}), "");
        const size_t head = 2 * size_t(net.hidden);
        for (size_t b = 0; b < 8; b++)
            for (size_t i = 0; i < head; i++)
                net.params[net.OutputWeights() + b * head + i] *= float(0.8 + 0.05 * double(b));
        const std::vector<uint8_t> file = QuantisedNet(net, scale);
        auto weights = std::make_shared<NetWeights>();
        EXPECT_EQ(ReadNetwork(*weights, file.data(), file.size()), "");
        return std::shared_ptr<const NetWeights>(weights);
    }();
    return made;
}

}  // namespace nettest
