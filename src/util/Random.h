#pragma once
// Random numbers from a 64-bit state (SplitMix64): the same seed gives the same sequence on every
// machine.

#include <cstdint>

class Random {
  public:
    explicit Random(uint64_t seed = 0) : state(seed) {}

    // The next 64 random bits.
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A number in 0..n-1 (n > 0).
    uint64_t Below(uint64_t n) { return Next() % n; }

    // A number in [0, 1).
    double Fraction() { return double(Next() >> 11) * 0x1.0p-53; }

    // A number in [-1, 1).
    double Uniform() { return double(Next() >> 11) * 0x1.0p-52 - 1.0; }

  private:
    uint64_t state;
};
