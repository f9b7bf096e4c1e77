/*
 * Turns stereo input into reverberation one sample at a time. The input is averaged to mono, held
 * in the pre-delay, fed to both channels' delay banks and mixed back by width. The constructor
 * fixes the delay lengths, and the buffers carry the tail between calls. Only the wet signal comes
 * out.
 */
#include "Reverb.h"

#include <algorithm>
#include <cmath>

#include "Signal.h"

namespace ContentGen {

namespace {

// Mutually prime lengths (in samples at 44.1 kHz, scaled to our rate) so the
// combs' echoes do not pile up on each other.
constexpr std::array<int, 8> COMB_LENGTHS = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> ALLPASS_LENGTHS = {556, 441, 341, 225};
constexpr int STEREO_SPREAD = 23;
constexpr float INPUT_GAIN = 0.015f;
// Brings the summed combs back to about the level that went in.
constexpr float WET_GAIN = 3.0f;

// The floor of 8 keeps a tiny size from making an empty buffer, which the index wrap could not
// handle.
size_t Scaled(int length, double size) {
    return static_cast<size_t>(std::max(8.0, std::round(length * size * SAMPLE_RATE / 44100.0)));
}

}  // namespace

Reverb::Reverb(const ReverbSettings& settings) : _settings(settings) {
    _preDelay.assign(static_cast<size_t>(std::max(1, Frames(settings.preDelay))), 0.0f);
    double total = 0.0;
    for (size_t i = 0; i < COMB_LENGTHS.size(); ++i) {
        _left.combs[i].buffer.assign(Scaled(COMB_LENGTHS[i], settings.size), 0.0f);
        _right.combs[i].buffer.assign(Scaled(COMB_LENGTHS[i] + STEREO_SPREAD, settings.size), 0.0f);
        total += static_cast<double>(_left.combs[i].buffer.size());
    }
    _meanComb = total / COMB_LENGTHS.size();
    for (size_t i = 0; i < ALLPASS_LENGTHS.size(); ++i) {
        // All-passes ignore the room size; only the combs scale with it.
        _left.allpasses[i].buffer.assign(Scaled(ALLPASS_LENGTHS[i], 1.0), 0.0f);
        _right.allpasses[i].buffer.assign(Scaled(ALLPASS_LENGTHS[i] + STEREO_SPREAD, 1.0), 0.0f);
    }
}

float Reverb::Channel::Process(float input, float feedback, float damping) {
    float sum = 0.0f;
    for (Comb& c : combs) {
        const float out = c.buffer[c.index];
        // A one-pole low-pass inside the loop, so high frequencies fade faster: damping 0 passes
        // the echo unchanged, 1 freezes the store.
        c.store = out * (1.0f - damping) + c.store * damping;
        c.buffer[c.index] = input + c.store * feedback;
        if (++c.index == c.buffer.size()) c.index = 0;
        sum += out;
    }
    for (Allpass& a : allpasses) {
        const float delayed = a.buffer[a.index];
        a.buffer[a.index] = sum + delayed * 0.5f;
        if (++a.index == a.buffer.size()) a.index = 0;
        // Uses the sum from before this stage, so the buffer write must come first. A lone 1 comes
        // out as -1, then 1 and 0.5 at successive buffer lengths.
        sum = delayed - sum;
    }
    return sum;
}

void Reverb::Process(float inLeft, float inRight, float& outLeft, float& outRight) {
    const float input = _preDelay[_preIndex] * INPUT_GAIN;
    _preDelay[_preIndex] = 0.5f * (inLeft + inRight);
    if (++_preIndex == _preDelay.size()) _preIndex = 0;
    const auto feedback = static_cast<float>(_settings.feedback);
    const auto damping = static_cast<float>(_settings.damping);
    const float l = _left.Process(input, feedback, damping);
    const float r = _right.Process(input, feedback, damping);
    // Width 1 gives weights 1 and 0; width 0 gives 0.5 and 0.5, making both sides equal.
    const auto wet1 = static_cast<float>(0.5 + 0.5 * _settings.width);
    const auto wet2 = static_cast<float>(0.5 - 0.5 * _settings.width);
    outLeft = (l * wet1 + r * wet2) * WET_GAIN;
    outRight = (r * wet1 + l * wet2) * WET_GAIN;
}

// Each round trip loses -20 * log10(feedback) dB, so 60 dB takes 3 / -log10(feedback) trips: about
// 39.6 at 0.84. Damping is not counted, and feedback must stay below 1.
double Reverb::decayTime() const {
    const double loop = _meanComb / SAMPLE_RATE;
    return 3.0 * loop / -std::log10(std::max(1e-3, _settings.feedback)) + _settings.preDelay;
}

}  // namespace ContentGen
