#pragma once

#include <cstdint>

#include "Rng.h"
#include "Signal.h"

namespace ContentGen {

// Pink (-3 dB per octave) noise from white: a few leaky integrators at spread
// rates, summed. Softer than white for wind and breath.
class PinkNoise {
public:
    float Process(float white) {
        _b0 = 0.99886 * _b0 + white * 0.0555179;
        _b1 = 0.99332 * _b1 + white * 0.0750759;
        _b2 = 0.96900 * _b2 + white * 0.1538520;
        _b3 = 0.86650 * _b3 + white * 0.3104856;
        _b4 = 0.55000 * _b4 + white * 0.5329522;
        _b5 = -0.7616 * _b5 - white * 0.0168980;
        const double pink = _b0 + _b1 + _b2 + _b3 + _b4 + _b5 + _b6 + white * 0.5362;
        _b6 = white * 0.115926;
        return static_cast<float>(pink * 0.11);
    }

private:
    double _b0 = 0, _b1 = 0, _b2 = 0, _b3 = 0, _b4 = 0, _b5 = 0, _b6 = 0;
};

// Noise of old game consoles: a 15-bit shift register clocked at `rate` Hz.
// The short mode (feedback from bit 6) repeats every 93 steps and sounds
// metallic and pitched.
class ChipNoise {
public:
    explicit ChipNoise(bool shortMode = false) : _short(shortMode) {}

    float Sample(double rate) {
        _phase += rate / SAMPLE_RATE;
        while (_phase >= 1.0) {
            _phase -= 1.0;
            const uint16_t bit = (_reg ^ (_reg >> (_short ? 6 : 1))) & 1u;
            _reg = static_cast<uint16_t>((_reg >> 1) | (bit << 14));
        }
        return (_reg & 1u) ? 1.0f : -1.0f;
    }

private:
    bool _short;
    uint16_t _reg = 1;
    double _phase = 0.0;
};

}  // namespace ContentGen
