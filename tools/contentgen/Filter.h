/*
 * Per-sample filters that shape tone by running one input at a time through a small recurrence
 * held in the object. Coefficients are worked out from a frequency clamped below half the sample
 * rate, while the state variables carry over from sample to sample, so each channel or voice needs
 * an object of its own. Setting a new cutoff leaves that state alone, which lets a sweep retune in
 * mid-signal without restarting the filter. Every processing call advances the state, so make just
 * one per input sample.
 */
#pragma once

#include <algorithm>
#include <cmath>

#include "Signal.h"

namespace ContentGen {

// State-variable filter in trapezoidal form: it stays stable and quiet while
// its cutoff moves every sample, which sweeps and formant glides need.
class Svf {
public:
    Svf() { Set(1000.0, 0.7071); }
    Svf(double hz, double q) { Set(hz, q); }

    void Set(double hz, double q) {
        hz = std::clamp(hz, 5.0, 0.49 * SAMPLE_RATE);
        const double g = std::tan(PI * hz / SAMPLE_RATE);
        // Damping is the inverse of q; the floor of 0.05 avoids a division by zero and keeps the
        // damping at 20 or less.
        _k = 1.0 / std::max(q, 0.05);
        _a1 = 1.0 / (1.0 + g * (g + _k));
        _a2 = g * _a1;
        _a3 = g * _a2;
    }
    void Process(double x) {
        const double v3 = x - _ic2;
        const double v1 = _a1 * _ic1 + _a2 * v3;
        const double v2 = _ic2 + _a2 * _ic1 + _a3 * v3;
        _ic1 = 2.0 * v1 - _ic1;
        _ic2 = 2.0 * v2 - _ic2;
        _low = v2;
        _band = v1;
        _high = x - _k * v1 - v2;
    }
    float Low(double x) { Process(x); return static_cast<float>(_low); }
    float High(double x) { Process(x); return static_cast<float>(_high); }
    // Band-pass scaled to unity gain at its centre, whatever the Q.
    float Band(double x) { Process(x); return static_cast<float>(_band * _k); }

    // These read the outputs of the last Process call without advancing the filter, so one call
    // can serve several bands.
    double low() const { return _low; }
    double high() const { return _high; }
    double band() const { return _band * _k; }

private:
    double _k = 1.0, _a1 = 0.0, _a2 = 0.0, _a3 = 0.0;
    double _ic1 = 0.0, _ic2 = 0.0;
    double _low = 0.0, _band = 0.0, _high = 0.0;
};

class OnePole {
public:
    // Until Set is called _a is 0, so Low returns its input unchanged and High returns 0.
    OnePole() = default;
    explicit OnePole(double hz) { Set(hz); }
    void Set(double hz) { _a = std::exp(-TWO_PI * std::clamp(hz, 1.0, 0.49 * SAMPLE_RATE) / SAMPLE_RATE); }
    float Low(double x) {
        _z = x * (1.0 - _a) + _z * _a;
        return static_cast<float>(_z);
    }
    float High(double x) { return static_cast<float>(x - Low(x)); }

private:
    double _a = 0.0, _z = 0.0;
};

// Second-order sections for fixed tone shaping (shelves, peaks).
class Biquad {
public:
    static Biquad HighPass(double hz, double q) {
        const auto [w, cw, alpha] = Prepare(hz, q);
        (void)w;
        return Normalised(0.5 * (1 + cw), -(1 + cw), 0.5 * (1 + cw), 1 + alpha, -2 * cw, 1 - alpha);
    }
    static Biquad Peak(double hz, double q, double gainDb) {
        const auto [w, cw, alpha] = Prepare(hz, q);
        (void)w;
        // Dividing by 40 rather than 20 gives the root of the wanted gain, because a raises the
        // numerator and lowers the denominator: 6 dB makes a about 1.413, and the peak a squared,
        // about 2.
        const double a = std::pow(10.0, gainDb / 40.0);
        return Normalised(1 + alpha * a, -2 * cw, 1 - alpha * a, 1 + alpha / a, -2 * cw, 1 - alpha / a);
    }
    static Biquad HighShelf(double hz, double gainDb) {
        const double a = std::pow(10.0, gainDb / 40.0);
        const auto [w, cw, alpha] = Prepare(hz, 0.7071);
        (void)w;
        const double sa = 2.0 * std::sqrt(a) * alpha;
        return Normalised(a * ((a + 1) + (a - 1) * cw + sa), -2 * a * ((a - 1) + (a + 1) * cw),
                          a * ((a + 1) + (a - 1) * cw - sa), (a + 1) - (a - 1) * cw + sa,
                          2 * ((a - 1) - (a + 1) * cw), (a + 1) - (a - 1) * cw - sa);
    }

    float Process(double x) {
        const double y = _b0 * x + _s1;
        // _s1 needs the previous _s2, so it has to be updated first.
        _s1 = _b1 * x - _a1 * y + _s2;
        _s2 = _b2 * x - _a2 * y;
        return static_cast<float>(y);
    }

private:
    struct Prep {
        double w, cw, alpha;
    };
    static Prep Prepare(double hz, double q) {
        const double w = TWO_PI * std::clamp(hz, 5.0, 0.49 * SAMPLE_RATE) / SAMPLE_RATE;
        return {w, std::cos(w), std::sin(w) / (2.0 * q)};
    }
    // Scaling by a0 makes the leading feedback coefficient 1, which is why Process neither stores
    // nor applies it.
    static Biquad Normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
        Biquad f;
        f._b0 = b0 / a0;
        f._b1 = b1 / a0;
        f._b2 = b2 / a0;
        f._a1 = a1 / a0;
        f._a2 = a2 / a0;
        return f;
    }

    double _b0 = 1, _b1 = 0, _b2 = 0, _a1 = 0, _a2 = 0;
    double _s1 = 0, _s2 = 0;
};

}  // namespace ContentGen
