#pragma once

#include <cstdint>

namespace Engine {

// The engine's shared random generator. For a given seed it gives the same
// sequence on every build and platform. Without InitState it is seeded from
// the clock at start.
class Random {
public:
    static void InitState(uint32_t seed);
    // The seed of the current sequence, so that a run can be replayed.
    static uint32_t seed();

    // min <= result < max; returns min when max <= min.
    static int Range(int min, int max);
    // Between min and max with both ends reachable, in 2^24 even steps.
    static float Range(float min, float max);
    // 0..1, both ends included.
    static float value();
};

}  // namespace Engine
