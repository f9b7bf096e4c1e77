#pragma once

#include <vector>

#include "Envelope.h"
#include "Rng.h"
#include "Signal.h"

// Pitched voices. `gate` is how long the key is held (seconds); a voice lasts
// gate plus its release and ends at zero.
namespace ContentGen {

// Subtractive synth: saw, pulse and sub oscillators, optionally several
// detuned copies, through a resonant low-pass with its own envelope.
struct SynthParams {
    double saw = 1.0, pulse = 0.0, pulseWidth = 0.5, sub = 0.0, triangle = 0.0;
    double noise = 0.0;  // breath or grit, through the same filter
    int unison = 1;
    double detuneCents = 0.0;
    Adsr amp;
    double cutoff = 2000.0, resonance = 0.7;
    double filterEnv = 0.0;     // octaves above `cutoff` at the envelope's peak
    double filterDecay = 0.2;   // time constant of the filter envelope
    double keyTrack = 0.0;      // 1: cutoff follows the pitch
    double sweepHz = 0.0, sweepOctaves = 0.0;  // slow cutoff wobble
    double vibratoHz = 5.0, vibratoCents = 0.0, vibratoDelay = 0.25;
    double glideSemitones = 0.0, glideTime = 0.05;  // starts this far off pitch
    double drive = 0.0;
};
Mono Synth(double hz, double gate, const SynthParams& p, Rng& rng);
// Unison copies spread from left to right.
Stereo SynthWide(double hz, double gate, const SynthParams& p, double spread, Rng& rng);

// Two-operator FM with an optional second modulator for a bright attack
// (electric piano tines, bells, mallets, music boxes).
struct FmParams {
    double ratio = 1.0, index = 2.0, indexDecay = 0.4, indexFloor = 0.2;
    double ratio2 = 0.0, index2 = 0.0, index2Decay = 0.02;
    double detuneCents = 0.0;
    double decay = 1.0;  // amplitude time constant while held
    double attack = 0.002, release = 0.08;
};
Mono Fm(double hz, double gate, const FmParams& p);

// A plucked string (a delay line whose loss filter sets the tone).
// `brightness` 0..1 colours the pluck; `sustain` is the 60 dB decay time.
Mono Pluck(double hz, double gate, double brightness, double sustain, Rng& rng);

// Additive tone wheels: `drawbars` are the levels of the partials at
// 0.5, 1, 1.5, 2, 3, 4, 5, 6, 8 times the pitch.
Mono Organ(double hz, double gate, const std::vector<double>& drawbars, const Adsr& amp, double tremoloHz,
           Rng& rng);

// A bowed string: detuned saws through body resonances, with slow vibrato.
Mono Bowed(double hz, double gate, double attack, double release, double brightness, Rng& rng);

// A piano tone from slightly stretched partials; `detuneCents` puts a second,
// mistuned string beside the first (an old upright).
Mono Piano(double hz, double gate, double brightness, double detuneCents, Rng& rng);

}  // namespace ContentGen
