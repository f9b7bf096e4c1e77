/*
 * Renders single notes into sample buffers, working out each sample from its time in seconds.
 * Synth and SynthWide share SynthCore for oscillators, pitch movement and the filter; Bowed runs
 * Synth and then colours its result, while the other voices carry their own loops. Oscillators,
 * filters and delay lines keep state from sample to sample, so samples must be made in order.
 * Random phases and noise come from the caller's generator, so adding, dropping or reordering a
 * draw changes the sound of this note and of whatever is drawn afterwards.
 */
#include "InstrumentVoices.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Filter.h"
#include "Music.h"
#include "Oscillator.h"

namespace ContentGen {

namespace {

// Last step of each voice. Bowed passes through it twice, once inside Synth and again after its
// body filters, which can move the ends off zero.
void Finish(Mono& m) { FadeEdges(m, 24, 96); }

// State for one note. It keeps a reference to the parameters, so they must outlive it, and its
// oscillators and filter move on with each call: call Osc once per voice per sample, and Filter
// once per sample.
struct SynthCore {
    const SynthParams& p;
    std::vector<Oscillator> saws, pulses;
    Oscillator sub, tri;
    std::vector<double> detune;
    Svf filter;
    double lfoPhase;

    SynthCore(const SynthParams& params, Rng& rng) : p(params), lfoPhase(rng.Uniform()) {
        const int voices = std::max(1, p.unison);
        // Both phases are drawn even when saw or pulse is silent, so changing those levels does
        // not shift later random draws.
        for (int v = 0; v < voices; ++v) {
            saws.emplace_back(rng.Uniform());
            pulses.emplace_back(rng.Uniform());
            // Spaces the copies evenly from -1 to 1: three voices at 7 cents get -7, 0 and +7. A
            // single voice stays in tune, and testing for it avoids dividing by zero.
            const double spread = voices == 1 ? 0.0 : (2.0 * v / (voices - 1) - 1.0);
            detune.push_back(Cents(spread * p.detuneCents));
        }
    }

    // One sample of voice `v` (or all voices when v < 0) before the filter.
    double Osc(double hz, int v) {
        double s = 0.0;
        if (p.saw != 0.0) s += p.saw * saws[v].Saw(hz * detune[v]);
        if (p.pulse != 0.0) s += p.pulse * pulses[v].Pulse(hz * detune[v], p.pulseWidth);
        return s;
    }

    double Pitch(double hz, double t) {
        double f = hz;
        // The offset shrinks exponentially towards the true pitch. With 12 semitones the note
        // starts at twice hz, and after one glideTime about 4.4 semitones remain.
        if (p.glideSemitones != 0.0) f *= std::pow(2.0, p.glideSemitones / 12.0 * std::exp(-t / p.glideTime));
        if (p.vibratoCents != 0.0 && t > p.vibratoDelay) {
            // Vibrato grows to full depth over 0.3 s once the delay has passed, so the pitch does
            // not jump when it starts.
            const double depth = std::min(1.0, (t - p.vibratoDelay) / 0.3) * p.vibratoCents;
            f *= Cents(depth * std::sin(TWO_PI * (lfoPhase + p.vibratoHz * t)));
        }
        return f;
    }

    double Filter(double x, double hz, double t, double gate) {
        // The filter envelope starts at 1 and decays from the note's start whatever the gate. With
        // filterEnv at 2 the cutoff begins at four times its base.
        const double env = t < gate + p.amp.release ? std::exp(-t / p.filterDecay) : 0.0;
        double cutoff = p.cutoff * std::pow(2.0, p.filterEnv * env);
        // The factor is 1 at 261.63 Hz. With keyTrack at 0.5, an octave above that raises the
        // cutoff by about 1.41.
        if (p.keyTrack != 0.0) cutoff *= std::pow(hz / 261.63, p.keyTrack);
        if (p.sweepOctaves != 0.0) cutoff *= std::pow(2.0, p.sweepOctaves * std::sin(TWO_PI * (lfoPhase + p.sweepHz * t)));
        filter.Set(cutoff, p.resonance);
        return filter.Low(x);
    }
};

}  // namespace

Mono Synth(double hz, double gate, const SynthParams& p, Rng& rng) {
    const int n = Frames(AdsrLength(p.amp, gate));
    Mono out(n);
    SynthCore core(p, rng);
    const int voices = static_cast<int>(core.saws.size());
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        const double f = core.Pitch(hz, t);
        double s = 0.0;
        for (int v = 0; v < voices; ++v) s += core.Osc(f, v);
        // Detuned copies add roughly by power rather than amplitude, so the square root keeps
        // loudness steady: four voices are divided by 2. The layers below are added afterwards, so
        // unison does not change their level.
        s /= std::sqrt(static_cast<double>(voices));
        if (p.sub != 0.0) s += p.sub * core.sub.Sine(f * 0.5);
        if (p.triangle != 0.0) s += p.triangle * core.tri.Triangle(f);
        if (p.noise != 0.0) s += p.noise * rng.Bipolar();
        s = core.Filter(s, f, t, gate);
        // Saturation comes before the amplitude envelope, so the note keeps its grit as it fades
        // instead of turning cleaner.
        out[i] = static_cast<float>(Saturate(s, p.drive) * AdsrLevel(p.amp, t, gate));
    }
    Finish(out);
    return out;
}

Stereo SynthWide(double hz, double gate, const SynthParams& p, double spread, Rng& rng) {
    const int n = Frames(AdsrLength(p.amp, gate));
    Stereo out(n);
    // Only the left core's oscillators and pitch are used. The right one is there for its filter,
    // whose state must stay separate per channel, but building it still draws random numbers.
    SynthCore left(p, rng), right(p, rng);
    const int voices = static_cast<int>(left.saws.size());
    std::vector<double> pan(voices);
    for (int v = 0; v < voices; ++v) pan[v] = voices == 1 ? 0.0 : spread * (2.0 * v / (voices - 1) - 1.0);
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        const double f = left.Pitch(hz, t);
        double l = 0.0, r = 0.0;
        for (int v = 0; v < voices; ++v) {
            const double s = left.Osc(f, v);
            l += s * (1.0 - pan[v]) * 0.5;
            r += s * (1.0 + pan[v]) * 0.5;
        }
        // A centred voice puts half its signal on each side, so the 2 restores it; with spread at
        // 0 the voices reach each channel as loud as in Synth.
        const double norm = 2.0 / std::sqrt(static_cast<double>(voices));
        const double env = AdsrLevel(p.amp, t, gate);
        double subTone = p.sub != 0.0 ? p.sub * left.sub.Sine(f * 0.5) : 0.0;
        // One noise value feeds both channels, so noise and sub stay in the middle.
        if (p.noise != 0.0) subTone += p.noise * rng.Bipolar();
        out.left[i] = static_cast<float>(Saturate(left.Filter(l * norm + subTone, f, t, gate), p.drive) * env);
        out.right[i] = static_cast<float>(Saturate(right.Filter(r * norm + subTone, f, t, gate), p.drive) * env);
    }
    Finish(out.left);
    Finish(out.right);
    return out;
}

Mono Fm(double hz, double gate, const FmParams& p) {
    const int n = Frames(gate + p.release);
    Mono out(n);
    double carrier = 0.0, mod = 0.0, mod2 = 0.0;
    const double f = hz * Cents(p.detuneCents);
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        // The modulation depth falls from index to indexFloor, dulling the tone. With the defaults
        // it goes from 2.0 towards 0.2 and is about 0.86 after 0.4 s.
        const double index = p.indexFloor + (p.index - p.indexFloor) * std::exp(-t / p.indexDecay);
        const double index2 = p.index2 * std::exp(-t / p.index2Decay);
        const double m = index * std::sin(TWO_PI * mod) + index2 * std::sin(TWO_PI * mod2);
        double env = PercLevel(t, p.attack, p.decay);
        if (t > gate) env *= std::max(0.0, 1.0 - (t - gate) / p.release);
        out[i] = static_cast<float>(std::sin(TWO_PI * carrier + m) * env);
        carrier += f / SAMPLE_RATE;
        mod += f * p.ratio / SAMPLE_RATE;
        mod2 += f * p.ratio2 / SAMPLE_RATE;
        // Phases count in cycles, so dropping whole ones leaves the sines unchanged and keeps
        // precision on long notes.
        carrier -= std::floor(carrier);
        mod -= std::floor(mod);
        mod2 -= std::floor(mod2);
    }
    Finish(out);
    return out;
}

Mono Pluck(double hz, double gate, double brightness, double sustain, Rng& rng) {
    const double release = 0.06;
    const int n = Frames(gate + release);
    Mono out(n);
    // Loop delay = line + half a sample (the averaging filter) + the all-pass,
    // which takes the fraction so the string is in tune.
    const double period = SAMPLE_RATE / hz - 0.5;
    int length = static_cast<int>(std::floor(period));
    double frac = period - length;
    // Keeps the fraction between 0.15 and 1.15. Near 0 the all-pass coefficient would approach 1
    // and ring for a long time. A period of 100.1 becomes 99 cells plus 1.1, giving a coefficient
    // of about -0.05.
    if (frac < 0.15) {
        length -= 1;
        frac += 1.0;
    }
    const double c = (1.0 - frac) / (1.0 + frac);
    // Gain per trip round the loop, chosen so that hz * sustain trips multiply to 0.001, which is
    // -60 dB. At 200 Hz and 2 s that is 400 trips of about 0.983.
    const double loss = std::pow(1e-3, 1.0 / (hz * sustain));
    std::vector<double> line(static_cast<size_t>(std::max(2, length)));
    OnePole tone(400.0 + brightness * 9000.0);
    for (double& v : line) v = tone.Low(rng.Bipolar());
    // The averaging filter passes a constant offset untouched, so one left in the noise would die
    // away only as slowly as the loss allows. It is removed before the loop starts.
    double mean = 0.0;
    for (double v : line) mean += v;
    mean /= static_cast<double>(line.size());
    for (double& v : line) v -= mean;
    size_t at = 0;
    double last = 0.0, apIn = 0.0, apOut = 0.0;
    for (int i = 0; i < n; ++i) {
        const double x = line[at];
        const double t = Seconds(i);
        const double mute = t < gate ? 1.0 : std::max(0.0, 1.0 - (t - gate) / release);
        out[i] = static_cast<float>(x * mute);
        const double avg = 0.5 * (x + last) * loss;
        last = x;
        const double ap = c * avg + apIn - c * apOut;
        apIn = avg;
        apOut = ap;
        // Written back to the cell just read, so it returns after one full turn of the line.
        line[at] = ap;
        if (++at == line.size()) at = 0;
    }
    Finish(out);
    return out;
}

Mono Organ(double hz, double gate, const std::vector<double>& drawbars, const Adsr& amp, double tremoloHz,
           Rng& rng) {
    static constexpr std::array<double, 9> RATIOS = {0.5, 1, 1.5, 2, 3, 4, 5, 6, 8};
    const int n = Frames(AdsrLength(amp, gate));
    Mono out(n);
    std::array<Oscillator, 9> wheels;
    for (auto& w : wheels) w = Oscillator(rng.Uniform());
    const double trem = rng.Uniform();
    double total = 0.0;
    for (double d : drawbars) total += d;
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        double s = 0.0;
        // Partials at 18 kHz or above are skipped to stay clear of aliasing: at 2500 Hz the 8x
        // wheel (20 kHz) is silent and the 6x one (15 kHz) sounds. Missing drawbars count as
        // silent.
        for (size_t k = 0; k < RATIOS.size() && k < drawbars.size(); ++k)
            if (drawbars[k] > 0.0 && hz * RATIOS[k] < 18000.0) s += drawbars[k] * wheels[k].Sine(hz * RATIOS[k]);
        const double tremolo = 1.0 - 0.12 * (0.5 + 0.5 * std::sin(TWO_PI * (trem + tremoloHz * t)));
        // Dividing by the drawbar sum keeps the mix within full scale however many are out. The
        // small floor turns an empty or all-zero set into silence instead of a division by zero.
        out[i] = static_cast<float>(s / std::max(total, 1e-6) * tremolo * AdsrLevel(amp, t, gate));
    }
    Finish(out);
    return out;
}

Mono Bowed(double hz, double gate, double attack, double release, double brightness, Rng& rng) {
    SynthParams p;
    p.saw = 1.0;
    p.unison = 3;
    p.detuneCents = 7.0;
    p.amp = {attack, 0.3, 0.9, release};
    p.cutoff = 900.0 + 3000.0 * brightness;
    p.keyTrack = 0.5;
    p.resonance = 0.6;
    p.vibratoHz = 5.3;
    p.vibratoCents = 16.0;
    p.vibratoDelay = attack * 0.5;
    Mono tone = Synth(hz, gate, p, rng);
    // The wooden body: a few fixed resonances whatever the note.
    Biquad body1 = Biquad::Peak(290.0, 2.0, 5.0), body2 = Biquad::Peak(1100.0, 1.6, 3.0),
           body3 = Biquad::Peak(2900.0, 1.5, -4.0);
    OnePole bowNoise(2500.0);
    for (size_t i = 0; i < tone.size(); ++i) {
        // The scratch is scaled by the tone's own level, so it follows the envelope and vanishes
        // where the tone is silent.
        const double scratch = bowNoise.Low(rng.Bipolar()) * 0.04 * std::fabs(tone[i]);
        tone[i] = body3.Process(body2.Process(body1.Process(tone[i] + scratch)));
    }
    Finish(tone);
    return tone;
}

Mono Piano(double hz, double gate, double brightness, double detuneCents, Rng& rng) {
    const double release = 0.12;
    const int n = Frames(gate + release);
    Mono out(n);
    const int partials = std::clamp(static_cast<int>(9000.0 / hz), 1, 24);
    // A little stretch, as real strings have, without pulling the note sharp.
    const double stretch = 0.00002;
    struct Partial {
        Oscillator a, b;
        double hz, level, decay;
    };
    std::vector<Partial> ps;
    for (int k = 1; k <= partials; ++k) {
        // Dividing by the first partial's stretch leaves it exactly at hz, while the tenth comes
        // out about 1.7 cents sharp.
        const double f = hz * k * std::sqrt((1.0 + stretch * k * k) / (1.0 + stretch));
        const double level = std::pow(static_cast<double>(k), -1.1 + 0.5 * brightness) *
                             (k == 1 ? 1.0 : std::fabs(std::sin(PI * k * 0.13)) + 0.2);
        // Higher partials and higher notes die sooner: at 220 Hz the first partial gets 1.28 and
        // the fourth 0.8. The second string's phase is drawn even when detuneCents is 0 and it
        // stays silent.
        ps.push_back({Oscillator(rng.Uniform()), Oscillator(rng.Uniform()), f, level,
                      1.6 * std::pow(220.0 / hz, 0.4) / (1.0 + 0.25 * k)});
    }
    const double twin = Cents(detuneCents);
    Svf hammer(hz * 6.0, 0.8);
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        double s = 0.0;
        for (Partial& p : ps) {
            const double e = PercLevel(t, 0.0015, p.decay);
            s += p.level * e * (p.a.Sine(p.hz) + (detuneCents != 0.0 ? p.b.Sine(p.hz * twin) : 0.0));
        }
        s += hammer.Band(rng.Bipolar()) * PercLevel(t, 0.0005, 0.008) * 0.3;
        const double damper = t < gate ? 1.0 : std::max(0.0, 1.0 - (t - gate) / release);
        out[i] = static_cast<float>(s * damper * 0.4);
    }
    Finish(out);
    return out;
}

}  // namespace ContentGen
