#pragma once

#include <algorithm>
#include <cmath>

namespace ContentGen {

// Attack (linear rise), decay (exponential fall to the sustain level, `decay`
// being the time to get 95% of the way), release after the gate closes.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 1.0;
    double release = 0.1;
};

// Level at `t` seconds into a note whose gate is open for `gate` seconds.
// It is exactly 0 from `gate + release` on, so a note has a definite end.
inline double AdsrLevel(const Adsr& e, double t, double gate) {
    auto held = [&](double u) {
        if (u < e.attack) return u / e.attack;
        u -= e.attack;
        return e.sustain + (1.0 - e.sustain) * std::exp(-3.0 * u / std::max(e.decay, 1e-6));
    };
    if (t < 0.0) return 0.0;
    if (t < gate) return held(t);
    const double x = (t - gate) / std::max(e.release, 1e-6);
    if (x >= 1.0) return 0.0;
    static const double TAIL = std::exp(-4.0);
    return held(gate) * (std::exp(-4.0 * x) - TAIL) / (1.0 - TAIL);
}

inline double AdsrLength(const Adsr& e, double gate) { return gate + e.release; }

// A struck sound: a short linear rise, then an exponential fall with time
// constant `decay`.
inline double PercLevel(double t, double attack, double decay) {
    if (t < 0.0) return 0.0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Rises and falls once over `length` seconds (a sine arch): swells, gusts.
inline double ArchLevel(double t, double length) {
    if (t <= 0.0 || t >= length) return 0.0;
    return std::sin(3.14159265358979323846 * t / length);
}

}  // namespace ContentGen
