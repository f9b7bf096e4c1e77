#include "engine/Random.h"

#include <chrono>
#include <mutex>

namespace Engine {

namespace {

// xoshiro128**: small, fast and exactly defined, so a seed replays the same
// sequence everywhere (std:: distributions differ between library versions).
struct Generator {
    uint32_t state[4] {};
    uint32_t seed = 0;

    static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

    void Seed(uint32_t value) {
        seed = value;
        // splitmix64 spreads the seed over the whole state; neighbouring seeds
        // would otherwise start out correlated.
        uint64_t x = value;
        for (int i = 0; i < 2; ++i) {
            uint64_t z = (x += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            z ^= z >> 31;
            state[2 * i] = static_cast<uint32_t>(z);
            state[2 * i + 1] = static_cast<uint32_t>(z >> 32);
        }
        if ((state[0] | state[1] | state[2] | state[3]) == 0) state[0] = 1;  // the one state it cannot leave
    }

    uint32_t Next() {
        uint32_t result = Rotl(state[1] * 5, 7) * 9;
        uint32_t t = state[1] << 9;
        state[2] ^= state[0];
        state[3] ^= state[1];
        state[1] ^= state[2];
        state[0] ^= state[3];
        state[2] ^= t;
        state[3] = Rotl(state[3], 11);
        return result;
    }

    // Uniform in [0, span) without modulo bias; span 0 means the full 2^32.
    uint32_t Below(uint32_t span) {
        if (span == 0) return Next();
        uint32_t threshold = (0u - span) % span;  // 2^32 mod span
        for (;;) {
            uint32_t r = Next();
            if (r >= threshold) return r % span;
        }
    }
};

std::mutex s_mutex;

Generator& Shared() {
    static Generator s_generator = [] {
        Generator g;
        auto now = std::chrono::system_clock::now().time_since_epoch();
        uint64_t ticks = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
        g.Seed(static_cast<uint32_t>(ticks ^ (ticks >> 32)));
        return g;
    }();
    return s_generator;
}

constexpr uint32_t FLOAT_STEPS = 1u << 24;

}  // namespace

void Random::InitState(uint32_t seed) {
    std::lock_guard lock(s_mutex);
    Shared().Seed(seed);
}

uint32_t Random::seed() {
    std::lock_guard lock(s_mutex);
    return Shared().seed;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    uint32_t r;
    {
        std::lock_guard lock(s_mutex);
        r = Shared().Below(span);
    }
    return static_cast<int>(static_cast<int64_t>(min) + r);
}

float Random::Range(float min, float max) {
    uint32_t k;
    {
        std::lock_guard lock(s_mutex);
        k = Shared().Below(FLOAT_STEPS + 1);
    }
    // Exact ends, whatever rounding does in between.
    if (k == 0) return min;
    if (k == FLOAT_STEPS) return max;
    // In double so that max - min cannot overflow for far-apart floats.
    return static_cast<float>(min + (static_cast<double>(max) - min) * k / FLOAT_STEPS);
}

float Random::value() { return Range(0.0f, 1.0f); }

}  // namespace Engine
