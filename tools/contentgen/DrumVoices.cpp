/*
 * Synthesises drum and percussion hits, one sample at a time. A voice sizes its buffer from its
 * decay or length, shapes tone and noise with envelopes, and passes the result through Finished
 * for the edge fades. Voices that take an Rng advance the caller's generator, so adding, removing
 * or reordering draws changes their sound and whatever is drawn from that generator later. Filters
 * and oscillators are local to a call, so hits share no other state here.
 */
#include "DrumVoices.h"

#include <array>
#include <cmath>

#include "Envelope.h"
#include "Filter.h"
#include "Noise.h"
#include "Oscillator.h"

namespace ContentGen {

namespace {

constexpr int EDGE = 48;  // 1 ms: the shortest ramp that still keeps a hit click-free

// Takes over the buffer and fades it in place. The fade-out is 144 samples, 3 ms, while the
// fade-in is kept much shorter by default so the attack stays sharp.
Mono Finished(Mono&& m, int fadeIn = 8) {
    FadeEdges(m, fadeIn, EDGE * 3);
    return std::move(m);
}

}  // namespace

Mono Kick(const KickParams& p, Rng& rng) {
    const int n = Frames(p.decay * 6.5 + p.attack);
    Mono out(n);
    double phase = 0.0;
    OnePole clickTone(2500.0);
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        // The pitch drops exponentially to endHz. From 150 Hz to 50 Hz, after one sweep time 37%
        // of the gap is left, which is about 87 Hz.
        const double hz = p.endHz + (p.startHz - p.endHz) * std::exp(-t / p.sweep);
        const double body = std::sin(TWO_PI * phase) * PercLevel(t, p.attack, p.decay);
        // The phase is summed up sample by sample. Computing it as hz * t would bend the wave
        // wrongly while hz is changing.
        phase += hz / SAMPLE_RATE;
        const double click = clickTone.Low(rng.Bipolar()) * p.click * 3.0 * PercLevel(t, 0.0005, 0.004);
        out[i] = static_cast<float>(Saturate(body + click, p.drive));
    }
    return Finished(std::move(out));
}

Mono Snare(const SnareParams& p, Rng& rng) {
    // The longer of the two decays sets the length, so neither the noise nor the tone is cut off
    // by the other.
    const int n = Frames(std::max(p.noiseDecay, p.toneDecay) * 6.5);
    Mono out(n);
    Oscillator a, b;
    Svf high(p.highPass, 0.7), low(p.lowPass, 0.7);
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        // Both tones start 35% sharp and settle with a 12 ms time constant: 200 Hz begins at 270
        // Hz.
        const double bend = 1.0 + 0.35 * std::exp(-t / 0.012);
        const double tone = (a.Sine(p.toneHz * bend) + 0.5 * b.Sine(p.toneHz * 1.62 * bend)) *
                            PercLevel(t, 0.001, p.toneDecay);
        const double noise = low.Low(high.High(rng.Bipolar())) * PercLevel(t, 0.001, p.noiseDecay);
        out[i] = static_cast<float>(Saturate(p.tone * tone + p.noise * noise, 1.2));
    }
    return Finished(std::move(out));
}

Mono Clap(double tail, double centreHz, Rng& rng) {
    const double burst = 0.0095;
    const int n = Frames(3 * burst + tail * 6.5);
    Mono out(n);
    Svf band(centreHz, 1.4);
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        double env;
        // Three bursts of 9.5 ms come first. The fmod restarts the envelope for each, and the
        // factor grows from 0.75 through 0.875 to 1, so the claps build up to the tail that starts
        // at 28.5 ms.
        if (t < 3 * burst) {
            const double u = std::fmod(t, burst);
            env = PercLevel(u, 0.0006, 0.0035) * (0.75 + 0.25 * std::floor(t / burst) / 2.0);
        } else {
            env = PercLevel(t - 3 * burst, 0.0008, tail);
        }
        out[i] = static_cast<float>(band.Band(rng.Bipolar()) * env * 1.6);
    }
    return Finished(std::move(out));
}

Mono HiHat(double decay, double brightness, Rng& rng) {
    static constexpr std::array<double, 6> PARTIALS = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    const int n = Frames(decay * 6.5 + 0.002);
    Mono out(n);
    std::array<Oscillator, 6> osc;
    // Random start phases keep the six pulses from all switching together on the first sample, and
    // make hits differ as the generator moves on.
    for (auto& o : osc) o = Oscillator(rng.Uniform());
    Svf band(8000.0 * brightness, 0.9), high(6500.0 * brightness, 0.7);
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        double metal = 0.0;
        for (size_t k = 0; k < osc.size(); ++k) metal += osc[k].Pulse(PARTIALS[k] * 1.7 * brightness, 0.5);
        const double source = metal / 6.0 + 0.6 * rng.Bipolar();
        // Some of the unfiltered source is mixed back in before the high-pass, so the sound is not
        // confined to the band filter's range.
        const double shaped = high.High(band.Band(source) + 0.3 * source);
        out[i] = static_cast<float>(shaped * PercLevel(t, 0.0008, decay) * 1.4);
    }
    return Finished(std::move(out));
}

Mono Tom(double hz, double decay, double bend, double noise, Rng& rng) {
    const int n = Frames(decay * 6.5);
    Mono out(n);
    double phase = 0.0;
    Svf skin(hz * 3.0, 0.8);
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        // The bend is a fraction of the pitch: 0.5 at 100 Hz starts at 150 Hz and falls back with
        // a 30 ms time constant.
        const double f = hz * (1.0 + bend * std::exp(-t / 0.03));
        // The phase is left to grow without wrapping. Wrapped at 1, it would make the 1.5 overtone
        // jump by half a cycle at each wrap.
        const double body = std::sin(TWO_PI * phase) + 0.25 * std::sin(TWO_PI * phase * 1.5);
        phase += f / SAMPLE_RATE;
        const double hit = skin.Band(rng.Bipolar()) * noise * PercLevel(t, 0.0005, 0.02);
        out[i] = static_cast<float>(Saturate((body * 0.8 + hit) * PercLevel(t, 0.002, decay), 1.1));
    }
    return Finished(std::move(out), EDGE / 2);
}

Mono Shaker(double length, double centreHz, Rng& rng) {
    const int n = Frames(length);
    Mono out(n);
    Svf band(centreHz, 1.2);
    for (int i = 0; i < n; ++i) {
        // Progress through the sound, from 0 to just under 1, so the base of the power below stays
        // positive. The level peaks a quarter of the way in, and at 0.625 it is 0.5 to the power
        // 2.5, about 0.18.
        const double x = static_cast<double>(i) / n;
        // Beads hit the shell after a short throw: a soft rise, a quick fall.
        const double env = x < 0.25 ? x / 0.25 : std::pow(1.0 - (x - 0.25) / 0.75, 2.5);
        out[i] = static_cast<float>(band.Band(rng.Bipolar()) * env * 1.5);
    }
    return Finished(std::move(out));
}

Mono Block(double hz, double decay, Rng& rng) {
    const int n = Frames(decay * 7.0 + 0.002);
    Mono out(n);
    Svf res(hz, 18.0), res2(hz * 2.71, 12.0);
    Oscillator tone;
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        const double strike = rng.Bipolar() * PercLevel(t, 0.0002, 0.0012);
        // The strike is a very short noise burst that sets two narrow resonators ringing; they
        // sound on after it has faded, with a plain sine underneath to hold the pitch.
        const double v = 6.0 * res.Band(strike) + 3.0 * res2.Band(strike) + 0.6 * tone.Sine(hz) * PercLevel(t, 0.0005, decay);
        out[i] = static_cast<float>(v * PercLevel(t, 0.0003, decay * 1.4));
    }
    return Finished(std::move(out), 4);
}

Mono MetalHit(double hz, const std::vector<double>& ratios, double decay, double shimmer, Rng& rng) {
    const int n = Frames(decay * 6.5);
    Mono out(n);
    struct Partial {
        Oscillator a, b;
        double hz, twin, decay, level;
    };
    std::vector<Partial> partials;
    for (size_t k = 0; k < ratios.size(); ++k) {
        const double f = hz * ratios[k];
        // Partials above 21600 Hz are dropped to stay clear of half the sample rate, beyond which
        // they would fold back as false lower tones. A dropped partial draws no random numbers.
        if (f > 0.45 * SAMPLE_RATE) continue;
        // Two slightly detuned sines per partial beat against each other: at 1000 Hz a shimmer of
        // 0.004 puts the twin 2 to 4 Hz higher. Later ratios are quieter and die sooner, the sixth
        // with a quarter of the decay.
        partials.push_back({Oscillator(rng.Uniform() * 0.1), Oscillator(rng.Uniform() * 0.1), f,
                            f * (1.0 + shimmer * rng.Range(0.5, 1.0)), decay / (1.0 + 0.6 * k),
                            1.0 / (1.0 + 0.35 * k)});
    }
    Svf strikeTone(hz * 6.0, 0.7);
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        double v = 0.0;
        for (Partial& p : partials)
            v += (p.a.Sine(p.hz) + p.b.Sine(p.twin)) * 0.5 * p.level * PercLevel(t, 0.0008, p.decay);
        v += strikeTone.Band(rng.Bipolar()) * PercLevel(t, 0.0003, 0.006) * 0.8;
        out[i] = static_cast<float>(v * 0.4);
    }
    return Finished(std::move(out), 12);
}

Mono ChipNoiseHit(double rateHz, double endRateHz, double decay, bool shortMode, double length) {
    const int n = Frames(length);
    Mono out(n);
    ChipNoise noise(shortMode);
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        const double x = t / length;
        // Glides by equal ratios, not equal steps: from 8000 to 2000 the midpoint is 4000. Both
        // rates must be above zero.
        const double rate = rateHz * std::pow(endRateHz / rateHz, x);
        // Console volume moves in sixteen steps.
        const double vol = std::round(PercLevel(t, 0.0005, decay) * 15.0) / 15.0;
        out[i] = noise.Sample(rate) * static_cast<float>(vol);
    }
    // Filtering comes after the volume steps are applied, so it softens their edges as well as the
    // noise.
    OnePole smooth(14000.0);
    for (float& v : out) v = smooth.Low(v);
    return Finished(std::move(out), 24);
}

Mono ChipKick(double startHz, double endHz, double length) {
    const int n = Frames(length);
    Mono out(n);
    Oscillator osc;
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        const double hz = endHz + (startHz - endHz) * std::exp(-t / 0.018);
        // The decay is tied to a third of the length, so a longer kick also fades more slowly.
        const double vol = std::round(PercLevel(t, 0.001, length / 3.0) * 15.0) / 15.0;
        out[i] = osc.SteppedTriangle(hz) * static_cast<float>(vol);
    }
    OnePole smooth(9000.0);
    for (float& v : out) v = smooth.Low(v);
    return Finished(std::move(out), 24);
}

}  // namespace ContentGen
