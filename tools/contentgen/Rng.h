#pragma once

#include <cstdint>

namespace ContentGen {

// SplitMix64. Fully defined here, so a seed gives the same numbers with every
// compiler and standard library (the standard distributions do not promise
// that), which keeps the generated files byte for byte the same.
class Rng {
public:
    explicit Rng(uint64_t seed) : _state(seed) {}

    uint64_t Next() {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [0, 1)
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    // [-1, 1)
    float Bipolar() { return static_cast<float>(Uniform() * 2.0 - 1.0); }
    // [0, n)
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Uniform() * n); }
    bool Chance(double p) { return Uniform() < p; }

    // An independent stream named by `salt`: one per sound, so that changing
    // one sound's design leaves every other sound's random details alone.
    Rng Fork(uint64_t salt) const {
        Rng r(_state ^ (salt * 0xD1B54A32D192ED03ull + 0x2545F4914F6CDD1Dull));
        r.Next();
        return r;
    }

private:
    uint64_t _state;
};

}  // namespace ContentGen
