#pragma once
// The App's random generator: every draw of a run follows from its seed.
#include <cstdint>
#include <random>

namespace vh {

class Random {
public:
    explicit Random(uint64_t seed = 1) : engine(seed) {}
    void Seed(uint64_t seed) { engine.seed(seed); }
    // An integer in [lo, hi): the upper bound is excluded; hi <= lo gives lo.
    int Range(int lo, int hi);
    // A float in [lo, hi]: both ends included.
    float Range(float lo, float hi);
    // A float in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }

private:
    std::mt19937_64 engine;
};

}  // namespace vh
