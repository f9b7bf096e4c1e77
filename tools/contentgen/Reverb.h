#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace ContentGen {

struct ReverbSettings {
    double feedback = 0.84;  // of the combs; sets the decay time
    double damping = 0.3;    // high frequencies lost on every round trip (0..1)
    double size = 1.0;       // scales every delay length: bigger rooms, sparser echoes
    double width = 1.0;      // 0 mono, 1 fully decorrelated left and right
    double preDelay = 0.012; // seconds before the first reflection
};

// Parallel feedback combs into series all-passes, per channel with slightly
// different lengths so the two sides are decorrelated.
class Reverb {
public:
    explicit Reverb(const ReverbSettings& settings);

    void Process(float inLeft, float inRight, float& outLeft, float& outRight);

    // Seconds until the tail has fallen by 60 dB.
    double decayTime() const;

private:
    struct Comb {
        std::vector<float> buffer;
        std::size_t index = 0;
        float store = 0.0f;
    };
    struct Allpass {
        std::vector<float> buffer;
        std::size_t index = 0;
    };
    struct Channel {
        std::array<Comb, 8> combs;
        std::array<Allpass, 4> allpasses;
        float Process(float input, float feedback, float damping);
    };

    ReverbSettings _settings;
    std::vector<float> _preDelay;
    std::size_t _preIndex = 0;
    Channel _left, _right;
    double _meanComb = 0.0;
};

}  // namespace ContentGen
