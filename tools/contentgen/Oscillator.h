#pragma once

#include <cmath>

#include "Signal.h"

namespace ContentGen {

// The correction that turns a jump of height 2 into a band-limited step
// (two-sample polynomial), so saws and pulses stay clean up high.
inline double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One phase, several shapes. Each call returns the sample at the current
// phase and then advances by `hz`, so the frequency may change every sample.
class Oscillator {
public:
    explicit Oscillator(double phase = 0.0) : _phase(phase - std::floor(phase)) {}

    double phase() const { return _phase; }

    float Sine(double hz) {
        const double v = std::sin(TWO_PI * _phase);
        Advance(hz);
        return static_cast<float>(v);
    }
    float Saw(double hz) {
        const double dt = Step(hz);
        const double v = 2.0 * _phase - 1.0 - PolyBlep(_phase, dt);
        Advance(hz);
        return static_cast<float>(v);
    }
    // Mean-free: the offset a narrow pulse carries is taken out.
    float Pulse(double hz, double width) {
        const double dt = Step(hz);
        double v = _phase < width ? 1.0 : -1.0;
        v += PolyBlep(_phase, dt);
        double t2 = _phase + 1.0 - width;
        t2 -= std::floor(t2);
        v -= PolyBlep(t2, dt);
        Advance(hz);
        return static_cast<float>(v - (2.0 * width - 1.0));
    }
    // Starts at zero going up, like the sine.
    float Triangle(double hz) {
        const double v = TriangleAt(_phase);
        Advance(hz);
        return static_cast<float>(v);
    }
    // A triangle in sixteen steps, the grainy bass of old game consoles.
    float SteppedTriangle(double hz) {
        const double v = std::round(TriangleAt(_phase) * 7.5 + 7.5) / 7.5 - 1.0;
        Advance(hz);
        return static_cast<float>(v);
    }

    void Advance(double hz) {
        _phase += hz / SAMPLE_RATE;
        _phase -= std::floor(_phase);
    }

private:
    static double Step(double hz) { return std::fabs(hz) / SAMPLE_RATE; }
    static double TriangleAt(double p) {
        if (p < 0.25) return 4.0 * p;
        if (p < 0.75) return 2.0 - 4.0 * p;
        return 4.0 * p - 4.0;
    }

    double _phase;
};

}  // namespace ContentGen
