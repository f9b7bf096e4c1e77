#include "game/BeatClock.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"

int64_t BeatClock::SamplesOf(double seconds) {
    // A day either way is far beyond any beat or delay and keeps the sums of
    // samples far from overflowing.
    constexpr double LIMIT = 24.0 * 3600;
    if (!std::isfinite(seconds)) return 0;
    return std::llround(std::clamp(seconds, -LIMIT, LIMIT) * Engine::AudioSystem::SAMPLE_RATE);
}

BeatClock::BeatClock(int64_t lengthSamples) : _length(std::max<int64_t>(1, lengthSamples)) {}

void BeatClock::SetLength(int64_t lengthSamples) {
    lengthSamples = std::max<int64_t>(1, lengthSamples);
    if (lengthSamples == _length) return;
    _start = beatStart();
    _beats = 0;
    _length = lengthSamples;
}

void BeatClock::Restart(int64_t sample) {
    _start = sample;
    _beats = 0;
    _running = true;
}

std::optional<int64_t> BeatClock::Advance(int64_t now) {
    if (!_running || now < nextBeat()) return std::nullopt;
    _beats = (now - _start) / _length;
    return beatStart();
}
