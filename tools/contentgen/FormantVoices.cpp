/*
 * Makes sung, whispered and beatboxed sounds by sending a pitched buzz or plain noise through
 * band-pass filters tuned to vowel resonances. For a sung note the source gives one sample at a
 * time, the filter bank colours it, and an amplitude envelope closes it; the bank is retuned every
 * few samples as the vowel path moves on. Choir sums many sources before filtering, so its singers
 * share one tract per side. Shout wraps a strained sung note behind a breath. Randomness comes
 * from the caller's generator, so the order of draws is part of the resulting sound.
 */
#include "FormantVoices.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "DrumVoices.h"
#include "Filter.h"
#include "Music.h"
#include "Oscillator.h"

namespace ContentGen {

namespace {

constexpr int FORMANTS = 5;
constexpr int UPDATE_EVERY = 32;  // samples between tract updates: glides stay smooth, the cost low

struct FormantSet {
    std::array<double, FORMANTS> freq, width, gainDb;
};

// Centre frequency, bandwidth and level of the first five resonances, per
// register and vowel (A E I O U), from published measurements of singers.
const FormantSet& Table(Register r, Vowel v) {
    static const FormantSet BASS[5] = {
        {{600, 1040, 2250, 2450, 2750}, {60, 70, 110, 120, 130}, {0, -7, -9, -9, -20}},
        {{400, 1620, 2400, 2800, 3100}, {40, 80, 100, 120, 120}, {0, -12, -9, -12, -18}},
        {{250, 1750, 2600, 3050, 3340}, {60, 90, 100, 120, 120}, {0, -30, -16, -22, -28}},
        {{400, 750, 2400, 2600, 2900}, {40, 80, 100, 120, 120}, {0, -11, -21, -20, -40}},
        {{350, 600, 2400, 2675, 2950}, {40, 80, 100, 120, 120}, {0, -20, -32, -28, -36}},
    };
    static const FormantSet TENOR[5] = {
        {{650, 1080, 2650, 2900, 3250}, {80, 90, 120, 130, 140}, {0, -6, -7, -8, -22}},
        {{400, 1700, 2600, 3200, 3580}, {70, 80, 100, 120, 120}, {0, -14, -12, -14, -20}},
        {{290, 1870, 2800, 3250, 3540}, {40, 90, 100, 120, 120}, {0, -15, -18, -20, -30}},
        {{400, 800, 2600, 2800, 3000}, {40, 80, 100, 120, 120}, {0, -10, -12, -12, -26}},
        {{350, 600, 2700, 2900, 3300}, {40, 60, 100, 120, 120}, {0, -20, -17, -14, -26}},
    };
    static const FormantSet ALTO[5] = {
        {{800, 1150, 2800, 3500, 4950}, {80, 90, 120, 130, 140}, {0, -4, -20, -36, -60}},
        {{400, 1600, 2700, 3300, 4950}, {60, 80, 120, 150, 200}, {0, -24, -30, -35, -60}},
        {{350, 1700, 2700, 3700, 4950}, {50, 100, 120, 150, 200}, {0, -20, -30, -36, -60}},
        {{450, 800, 2830, 3500, 4950}, {70, 80, 100, 130, 135}, {0, -9, -16, -28, -55}},
        {{325, 700, 2530, 3500, 4950}, {50, 60, 170, 180, 200}, {0, -12, -30, -40, -64}},
    };
    static const FormantSet SOPRANO[5] = {
        {{800, 1150, 2900, 3900, 4950}, {80, 90, 120, 130, 140}, {0, -6, -32, -20, -50}},
        {{350, 2000, 2800, 3600, 4950}, {60, 100, 120, 150, 200}, {0, -20, -15, -40, -56}},
        {{270, 2140, 2950, 3900, 4950}, {60, 90, 100, 120, 120}, {0, -12, -26, -26, -44}},
        {{450, 800, 2830, 3800, 4950}, {70, 80, 100, 130, 135}, {0, -11, -22, -22, -50}},
        {{325, 700, 2700, 3800, 4950}, {50, 60, 170, 180, 200}, {0, -16, -35, -40, -60}},
    };
    // The enumerator's value is the row number, so the rows above must stay in the order in which
    // Vowel is declared.
    const int i = static_cast<int>(v);
    switch (r) {
        case Register::Bass: return BASS[i];
        case Register::Tenor: return TENOR[i];
        case Register::Alto: return ALTO[i];
        default: return SOPRANO[i];
    }
}

// Mixes two tracts, x running from 0 for a to 1 for b. Frequencies move by equal ratios, as pitch
// is heard, while widths and decibels move linearly: halfway from 800 to 400 Hz is 566 Hz, not
// 600.
FormantSet Blend(const FormantSet& a, const FormantSet& b, double x) {
    FormantSet out;
    for (int k = 0; k < FORMANTS; ++k) {
        out.freq[k] = a.freq[k] * std::pow(b.freq[k] / a.freq[k], x);
        out.width[k] = a.width[k] + (b.width[k] - a.width[k]) * x;
        out.gainDb[k] = a.gainDb[k] + (b.gainDb[k] - a.gainDb[k]) * x;
    }
    return out;
}

// The tract at `t` seconds along a vowel path.
FormantSet TractAt(const std::vector<VowelPoint>& path, Register r, double t) {
    // An empty path sings A throughout. Otherwise the points must be in ascending time, as the
    // scan below stops at the first one still ahead.
    if (path.empty()) return Table(r, Vowel::A);
    size_t i = 0;
    while (i + 1 < path.size() && path[i + 1].time <= t) ++i;
    if (i + 1 >= path.size() || t <= path[i].time) return Table(r, path[i].vowel);
    // Each glide takes at most 80 ms and ends on the next point.
    const double glide = std::min(0.08, path[i + 1].time - path[i].time);
    // The checks above leave t strictly between two points, so glide is above zero. With points at
    // 0 and 0.6 s the first vowel holds until 0.52 s, and x reaches 0.5 at 0.56 s.
    const double x = std::clamp((t - (path[i + 1].time - glide)) / glide, 0.0, 1.0);
    // The cubic has zero slope at both ends, so a glide starts and stops without a corner.
    return Blend(Table(r, path[i].vowel), Table(r, path[i + 1].vowel), x * x * (3 - 2 * x));
}

// Five band-pass filters in parallel, each with its own level, summed into one output. The gains
// start at zero, so the bank is silent until Set is called; later calls retune it while the
// filters keep ringing.
class FormantBank {
public:
    void Set(const FormantSet& s, double shift, double widthScale) {
        for (int k = 0; k < FORMANTS; ++k) {
            const double f = s.freq[k] * shift;
            // Q is centre over bandwidth, so shifting a formant keeps its width in hertz. A 600 Hz
            // formant 60 Hz wide has a Q of 10; widthScale 2.6 lowers that to about 3.8, a
            // blurrier vowel.
            _filters[k].Set(f, f / (s.width[k] * widthScale));
            _gain[k] = DbToGain(s.gainDb[k]);
        }
    }
    double Process(double x) {
        double y = 0.0;
        for (int k = 0; k < FORMANTS; ++k) y += _filters[k].Band(x) * _gain[k];
        return y;
    }

private:
    std::array<Svf, FORMANTS> _filters;
    std::array<double, FORMANTS> _gain{};
};

// A slow random drift in cents: new targets every 60 ms, smoothed.
class Wander {
public:
    Wander(double cents, Rng& rng) : _cents(cents), _rng(rng.Fork(0x57a9)), _smooth(2.5) {}
    double Next(int i) {
        // Sample 0 picks the first target, so i has to count up from 0. The smoother starts at
        // zero, which makes each voice begin on pitch and drift away from there.
        if (i % Frames(0.06) == 0) _target = _rng.Bipolar() * _cents;
        return _smooth.Low(_target);
    }

private:
    double _cents;
    Rng _rng;
    OnePole _smooth;
    double _target = 0.0;
};

// One singer's buzzing source with its pitch movements, before the tract.
class Glottis {
public:
    // Members are initialised in declaration order and several draw from rng, so reordering them
    // changes every note made from a given seed. p is kept by reference and must outlive this
    // object.
    Glottis(double hz, double gate, const SingParams& p, Rng& rng)
        : _hz(hz), _gate(gate), _p(p), _osc(rng.Uniform()), _wander(p.wanderCents, rng), _rng(rng.Fork(0xb4ea7)),
          _vibratoPhase(rng.Uniform()), _vibratoHz(p.vibratoHz * rng.Range(0.93, 1.07)),
          _tilt(1500.0 + 7000.0 * p.brightness), _breathTone(2500.0) {}

    double Next(int i) {
        const double t = Seconds(i);
        double f = _hz * Cents(_wander.Next(i));
        // The offset is full at the start and shrinks exponentially: -5 semitones with a scoopTime
        // of 0.25 s is down to about -1.8 after 0.25 s.
        if (_p.scoopSemitones != 0.0) f *= std::pow(2.0, _p.scoopSemitones / 12.0 * std::exp(-t / _p.scoopTime));
        // The bend grows linearly, reaches its full size as the gate closes and stays there
        // through the release. The floor of 1 ms guards against a zero gate.
        if (_p.bendSemitones != 0.0) f *= std::pow(2.0, _p.bendSemitones / 12.0 * std::min(1.0, t / std::max(_gate, 1e-3)));
        if (_p.vibratoCents != 0.0 && t > _p.vibratoDelay) {
            // Vibrato fades in over a quarter of a second after its delay, so the pitch doesn't
            // start to swing abruptly.
            const double depth = std::min(1.0, (t - _p.vibratoDelay) / 0.25) * _p.vibratoCents;
            f *= Cents(depth * std::sin(TWO_PI * (_vibratoPhase + _vibratoHz * t)));
        }
        if (_p.roughness != 0.0) f *= 1.0 + _p.roughness * 0.03 * _rng.Bipolar();
        const double phase = _osc.phase();
        const double saw = _osc.Saw(f);
        // The saw's slope taken out leaves a train of pulses with a flat
        // spectrum, which the tract then shapes.
        const double pulse = saw - 0.92 * _last;
        _last = saw;
        // Air is strongest while the phase is below 0.4 and drops to 0.35 after that, so the
        // breath pulses with the pitch instead of lying over it as steady hiss.
        const double air = _breathTone.High(_rng.Bipolar()) * (phase < 0.4 ? 1.0 : 0.35);
        // breath trades buzz for air: at 0.22 the pulse is scaled by 0.78 and the air by 0.66.
        return _tilt.Low(pulse * (1.0 - _p.breath) + air * _p.breath * 3.0);
    }

private:
    double _hz, _gate;
    const SingParams& _p;
    Oscillator _osc;
    Wander _wander;
    Rng _rng;
    double _vibratoPhase, _vibratoHz;
    OnePole _tilt, _breathTone;
    double _last = 0.0;
};

}  // namespace

Mono Sing(double hz, double gate, const SingParams& p, Rng& rng) {
    const int n = Frames(AdsrLength(p.amp, gate));
    Mono out(n);
    Glottis source(hz, gate, p, rng);
    FormantBank tract;
    for (int i = 0; i < n; ++i) {
        // The test is true at sample 0, so the tract is tuned before any sound passes through it.
        if (i % UPDATE_EVERY == 0) tract.Set(TractAt(p.vowels, p.voice, Seconds(i)), p.formantShift, 1.0);
        const double v = tract.Process(source.Next(i));
        // Saturation comes before the envelope, so the strain in the tone stays the same while the
        // note fades.
        out[i] = static_cast<float>(Saturate(v * 1.5, 1.0 + p.roughness * 2.0) * AdsrLevel(p.amp, Seconds(i), gate));
    }
    FadeEdges(out, 24, 96);
    return out;
}

// The filters are linear, so filtering the sum equals summing filtered singers, at the cost of two
// banks however many sing. Saturation would break that equality, and this path has none.
Stereo Choir(const std::vector<double>& hzs, double gate, const SingParams& p, int singers, Rng& rng) {
    const int n = Frames(AdsrLength(p.amp, gate));
    Stereo out(n);
    struct Singer {
        Glottis source;
        double left, right;
    };
    std::vector<Singer> section;
    section.reserve(hzs.size() * static_cast<size_t>(singers));
    for (double hz : hzs)
        for (int s = 0; s < singers; ++s) {
            const double pan = rng.Range(-0.8, 0.8);
            section.push_back({Glottis(hz * Cents(rng.Range(-7.0, 7.0)), gate, p, rng), 0.5 * (1.0 - pan),
                               0.5 * (1.0 + pan)});
        }
    FormantBank left, right;
    // Voices with unrelated phases add up in power, so the level is divided by the root of their
    // number: six singers give 2 / 2.45, about 0.82. The minimum of 1 covers an empty pitch list.
    const double norm = 2.0 / std::sqrt(static_cast<double>(std::max<size_t>(1, section.size())));
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        if (i % UPDATE_EVERY == 0) {
            const FormantSet tract = TractAt(p.vowels, p.voice, t);
            // The sides get tracts 1.5% smaller and larger in shift, so even a centred singer
            // sounds slightly different left and right.
            left.Set(tract, p.formantShift * 0.985, 1.15);
            right.Set(tract, p.formantShift * 1.015, 1.15);
        }
        double l = 0.0, r = 0.0;
        for (Singer& s : section) {
            const double v = s.source.Next(i);
            l += v * s.left;
            r += v * s.right;
        }
        const double env = AdsrLevel(p.amp, t, gate) * norm * 1.5;
        out.left[i] = static_cast<float>(left.Process(l) * env);
        out.right[i] = static_cast<float>(right.Process(r) * env);
    }
    FadeEdges(out.left, 24, 96);
    FadeEdges(out.right, 24, 96);
    return out;
}

Mono Whisper(const std::vector<Syllable>& syllables, Register voice, Rng& rng) {
    double end = 0.0;
    for (const Syllable& s : syllables) end = std::max(end, s.start + s.length);
    const int n = Frames(end + 0.01);
    Mono out(n);
    for (const Syllable& s : syllables) {
        const int start = Frames(s.start), len = Frames(s.length);
        FormantBank tract;
        tract.Set(TractAt({{0.0, s.vowel}}, voice, 0.0), 1.0, 2.6);
        Svf hiss(s.consonant == 's' ? 7000.0 : s.consonant == 'f' ? 3000.0 : 2200.0,
                 s.consonant == 's' ? 2.0 : 1.2);
        // A hiss takes 40% of the syllable up to 120 ms: 80 ms of a 0.2 s syllable, but 120 ms of
        // a 0.5 s one. Other consonants last 25 ms.
        const double consonantLength = s.consonant == 's' || s.consonant == 'f' ? std::min(0.12, s.length * 0.4)
                                       : s.consonant == 0                       ? 0.0
                                                                                : 0.025;
        for (int i = 0; i < len && start + i < n; ++i) {
            const double t = Seconds(i);
            const double noise = rng.Bipolar();
            double v = 0.0;
            // The consonant's arch runs 30 ms past its nominal end, overlapping the rising vowel
            // so that no gap opens between them.
            if (consonantLength > 0.0 && t < consonantLength + 0.03) {
                const double ce = ArchLevel(t, consonantLength + 0.03);
                v += (s.consonant == 'h' ? tract.Process(noise) * 1.5 : hiss.Band(noise) * 0.5) * ce;
            }
            if (t > consonantLength) {
                const double vt = t - consonantLength, vl = s.length - consonantLength;
                // A 40 ms rise times a curved fall to zero at the syllable's end. Rounding can
                // carry t just past that end, and pow of a negative base with exponent 1.5 would
                // be NaN, hence the max.
                const double ve = std::min(1.0, vt / 0.04) * std::pow(std::max(0.0, 1.0 - vt / vl), 1.5);
                v += tract.Process(noise) * 2.2 * ve;
            }
            out[start + i] += static_cast<float>(v);
        }
    }
    FadeEdges(out, 24, 96);
    return out;
}

Mono MouthKick(Rng& rng) {
    const int n = Frames(0.22);
    Mono out(n);
    double phase = 0.0;
    OnePole lips(900.0);
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        const double hz = 52.0 + 75.0 * std::exp(-t / 0.025);
        const double thump = std::sin(TWO_PI * phase) * PercLevel(t, 0.002, 0.06);
        // Phase is accumulated because the pitch falls from 127 towards 52 Hz; computing it as hz
        // times t would bend the sweep.
        phase += hz / SAMPLE_RATE;
        const double pop = lips.Low(rng.Bipolar()) * PercLevel(t, 0.0005, 0.007) * 2.5;
        out[i] = static_cast<float>(Saturate(thump + pop, 2.0));
    }
    FadeEdges(out, 8, 144);
    return out;
}

Mono MouthSnare(Rng& rng) {
    const int n = Frames(0.2);
    Mono out(n);
    Svf lowBand(1700.0, 1.6), highBand(4800.0, 1.2);
    FormantBank tract;
    // A vowel tract moved up by 1.2 and three times as wide gives the burst a mouth-like body
    // without a clear vowel.
    tract.Set(Table(Register::Tenor, Vowel::E), 1.2, 3.0);
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        const double noise = rng.Bipolar();
        const double burst = (lowBand.Band(noise) * 1.2 + highBand.Band(noise) * 0.9) * PercLevel(t, 0.0008, 0.045);
        const double body = tract.Process(noise) * PercLevel(t, 0.003, 0.03) * 1.2;
        out[i] = static_cast<float>(Saturate(burst + body, 1.5));
    }
    FadeEdges(out, 8, 144);
    return out;
}

Mono MouthHat(double length, Rng& rng) {
    const int n = Frames(length);
    Mono out(n);
    Svf sibilance(7600.0, 2.2), tip(4000.0, 0.7);
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i);
        const double noise = rng.Bipolar();
        const double tick = tip.High(noise) * PercLevel(t, 0.0003, 0.004);
        // The hiss swells over 6 ms while the 4 ms tick dies, then falls as a square to reach zero
        // at the end of length.
        const double hiss = sibilance.Band(noise) * std::min(1.0, t / 0.006) * std::pow(1.0 - t / length, 2.0);
        out[i] = static_cast<float>(tick * 0.8 + hiss * 1.4);
    }
    FadeEdges(out, 8, 96);
    return out;
}

Mono Shout(double hz, const std::vector<VowelPoint>& vowels, double length, Register voice, Rng& rng) {
    SingParams p;
    p.voice = voice;
    // The release of 0.35 and the gate of 0.65 below add up to exactly length, so the voice lasts
    // length and the result 45 ms more.
    p.amp = {0.035, length * 0.5, 0.55, length * 0.35};
    p.vowels = vowels;
    const double onset = 0.045;
    p.vibratoCents = 0.0;
    p.wanderCents = 10.0;
    p.breath = 0.22;
    p.scoopSemitones = -1.5;
    p.bendSemitones = -4.0;
    p.roughness = 0.6;
    const double gate = length * 0.65;
    Mono voiced = Sing(hz, gate, p, rng);
    Mono out(voiced.size() + static_cast<size_t>(Frames(onset)));
    // The "h": breath through the first vowel's tract before the voice starts.
    FormantBank tract;
    tract.Set(TractAt(vowels, voice, 0.0), 1.0, 2.2);
    // The breath runs 20 ms into the voice to hide the join, so length has to exceed that for the
    // buffer to hold it.
    const int onsetFrames = Frames(onset + 0.02);
    for (int i = 0; i < onsetFrames; ++i)
        out[i] += static_cast<float>(tract.Process(rng.Bipolar()) * ArchLevel(Seconds(i), onset + 0.02) * 1.2);
    for (size_t i = 0; i < voiced.size(); ++i) out[i + Frames(onset)] += voiced[i];
    FadeEdges(out, 24, 96);
    return out;
}

}  // namespace ContentGen
