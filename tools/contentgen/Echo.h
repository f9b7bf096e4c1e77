#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "Filter.h"
#include "Signal.h"

namespace ContentGen {

struct EchoSettings {
    double delay = 0.375;     // seconds; a multiple of the grid step keeps echoes in time
    double feedback = 0.35;
    double mix = 0.3;         // level of the first echo
    double lowpass = 4000.0;  // each repeat is darker than the last
    bool pingPong = true;     // repeats alternate between the sides
};

// A tempo delay. Echoes are added to the signal passing through.
class Echo {
public:
    explicit Echo(const EchoSettings& s)
        : _s(s), _left(static_cast<size_t>(std::max(1, Frames(s.delay))), 0.0f), _right(_left.size(), 0.0f),
          _toneL(s.lowpass), _toneR(s.lowpass) {}

    void Process(float& l, float& r) {
        const float dl = _left[_index], dr = _right[_index];
        const auto fb = static_cast<float>(_s.feedback);
        if (_s.pingPong) {
            _left[_index] = _toneL.Low(0.5f * (l + r) + dr * fb);
            _right[_index] = _toneR.Low(dl * fb);
        } else {
            _left[_index] = _toneL.Low(l + dl * fb);
            _right[_index] = _toneR.Low(r + dr * fb);
        }
        if (++_index == _left.size()) _index = 0;
        l += static_cast<float>(dl * _s.mix);
        r += static_cast<float>(dr * _s.mix);
    }

    // Seconds until the repeats have fallen by 60 dB.
    double decayTime() const {
        const double fb = std::clamp(_s.feedback, 1e-3, 0.99);
        return _s.delay * (1.0 + std::log(1e-3) / std::log(fb));
    }

private:
    EchoSettings _s;
    std::vector<float> _left, _right;
    size_t _index = 0;
    OnePole _toneL, _toneR;
};

}  // namespace ContentGen
