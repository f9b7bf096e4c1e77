#pragma once

#include <vector>

#include "Rng.h"
#include "Signal.h"

// Struck and noise percussion. Each call makes one hit as a mono buffer that
// starts and ends at zero.
namespace ContentGen {

struct KickParams {
    double startHz = 160.0, endHz = 48.0;
    double sweep = 0.035;  // time constant of the pitch drop, seconds
    double decay = 0.28;   // time constant of the body
    double click = 0.25;   // level of the beater's click
    double drive = 1.4;
    double attack = 0.0015;
};
Mono Kick(const KickParams& p, Rng& rng);

struct SnareParams {
    double toneHz = 190.0;
    double toneDecay = 0.05;
    double noiseDecay = 0.13;
    double tone = 0.55, noise = 0.8;
    double highPass = 1200.0, lowPass = 9000.0;
};
Mono Snare(const SnareParams& p, Rng& rng);

// A hand clap: a few quick bursts of band-passed noise, then a short tail.
Mono Clap(double tail, double centreHz, Rng& rng);

// Metallic cymbal: six detuned square partials plus noise, high-passed.
Mono HiHat(double decay, double brightness, Rng& rng);

// A tuned drum with a little pitch drop: toms, congas, taiko.
Mono Tom(double hz, double decay, double bend, double noise, Rng& rng);

Mono Shaker(double length, double centreHz, Rng& rng);

// A hard resonant click: wood block, clave, rim, clock tick.
Mono Block(double hz, double decay, Rng& rng);

// A struck metal object with inharmonic partials: `ratios` times `hz`, the
// higher ones dying faster. `shimmer` detunes a twin of each partial.
Mono MetalHit(double hz, const std::vector<double>& ratios, double decay, double shimmer, Rng& rng);

// Burst of shift-register noise whose clock falls from `rateHz` to `endRateHz`.
Mono ChipNoiseHit(double rateHz, double endRateHz, double decay, bool shortMode, double length);

// Kick of a console: a stepped triangle falling fast in pitch.
Mono ChipKick(double startHz, double endHz, double length);

}  // namespace ContentGen
