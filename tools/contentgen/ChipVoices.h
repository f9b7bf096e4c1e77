#pragma once

#include <vector>

#include "Signal.h"

// Voices of old game consoles: pulse waves of a few fixed widths, a stepped
// triangle, volume in sixteen steps, pitch tricks done at the 60 Hz frame rate.
namespace ContentGen {

enum class ChipWave { Pulse12, Pulse25, Pulse50, Triangle };

struct ChipParams {
    ChipWave wave = ChipWave::Pulse25;
    double attack = 0.002;
    double decay = 0.3;       // time constant down to `sustain`
    double sustain = 0.6;
    double release = 0.04;
    double vibratoCents = 0.0, vibratoHz = 6.0, vibratoDelay = 0.2;
    double slideSemitonesPerSecond = 0.0;
    std::vector<int> arpeggio;  // semitone offsets cycled every frame
    double arpeggioHz = 60.0;
    double pwmDepth = 0.0, pwmHz = 0.0;  // width wobble around the wave's width
};
Mono Chip(double hz, double gate, const ChipParams& p);

// Coarse sample-and-hold and few bits, as a console's sample channel plays
// back a voice.
void Crush(Mono& sound, double holdHz, int bits);

}  // namespace ContentGen
