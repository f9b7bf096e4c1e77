/*
 * Renders console-style notes and degrades finished sounds to match. Chip works out pitch, volume
 * and pulse width anew for each sample and feeds them to one oscillator, whose state carries over
 * between samples. Crush works in place on a sound that already exists. Both end with short edge
 * fades against clicks.
 */
#include "ChipVoices.h"

#include <algorithm>
#include <cmath>

#include "Filter.h"
#include "Music.h"
#include "Oscillator.h"

namespace ContentGen {

namespace {

double Width(ChipWave w) {
    switch (w) {
        case ChipWave::Pulse12: return 0.125;
        case ChipWave::Pulse25: return 0.25;
        default: return 0.5;
    }
}

}  // namespace

Mono Chip(double hz, double gate, const ChipParams& p) {
    const int n = Frames(gate + p.release);
    Mono out(n);
    Oscillator osc;
    const int frameLength = SAMPLE_RATE / 60;
    OnePole volumeSmoother(400.0);
    double held = 0.0;
    // Rises linearly to 1, falls exponentially towards sustain, and after the gate is scaled
    // linearly down to 0. With the default decay of 0.3 and sustain of 0.6, the level 0.3 s after
    // the attack is 0.6 + 0.4 * 0.37, about 0.75.
    auto LevelAt = [&](double t) {
        double level = t < p.attack ? t / p.attack
                                    : p.sustain + (1.0 - p.sustain) * std::exp(-(t - p.attack) / p.decay);
        if (t > gate) level *= std::max(0.0, 1.0 - (t - gate) / p.release);
        return level;
    };
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        double f = hz;
        if (!p.arpeggio.empty()) {
            // With offsets 0, 4, 7 at 60 Hz, t = 0.07 gives step 4, and 4 % 3 picks the offset 4.
            const auto step = static_cast<size_t>(std::floor(t * p.arpeggioHz)) % p.arpeggio.size();
            f *= std::pow(2.0, p.arpeggio[step] / 12.0);
        }
        if (p.slideSemitonesPerSecond != 0.0) f *= std::pow(2.0, p.slideSemitonesPerSecond * t / 12.0);
        if (p.vibratoCents != 0.0 && t > p.vibratoDelay) {
            // Vibrato moves once per video frame, in steps.
            const double frameTime = std::floor(t * 60.0) / 60.0;
            f *= Cents(p.vibratoCents * std::sin(TWO_PI * p.vibratoHz * (frameTime - p.vibratoDelay)));
        }
        // Sixteen volume steps, changed once per frame (taking the level the
        // frame ends on, so a note sounds from its first frame); the smoother
        // keeps the steps from ticking.
        if (i % frameLength == 0) held = std::round(LevelAt(t + 1.0 / 60.0) * 15.0) / 15.0;
        const double vol = volumeSmoother.Low(held);
        double s;
        if (p.wave == ChipWave::Triangle) {
            s = osc.SteppedTriangle(f);
        } else {
            double w = Width(p.wave);
            // The clamp keeps a deep wobble from reaching width 0 or 1, where a pulse turns into a
            // constant.
            if (p.pwmDepth != 0.0) w = std::clamp(w + p.pwmDepth * std::sin(TWO_PI * p.pwmHz * t), 0.05, 0.95);
            s = osc.Pulse(f, w);
        }
        out[i] = static_cast<float>(s * vol);
    }
    FadeEdges(out, 24, 96);
    return out;
}

void Crush(Mono& sound, double holdHz, int bits) {
    // One bit goes to the sign: 4 bits give 8 steps per side, so 0.3 becomes 2 / 8 = 0.25.
    const double levels = std::pow(2.0, bits - 1);
    // Starting at 1 makes the first sample be taken at once instead of holding silence.
    double phase = 1.0, held = 0.0;
    for (float& v : sound) {
        phase += holdHz / SAMPLE_RATE;
        if (phase >= 1.0) {
            phase -= std::floor(phase);
            held = std::round(v * levels) / levels;
        }
        v = static_cast<float>(held);
    }
    FadeEdges(sound, 24, 96);
}

}  // namespace ContentGen
