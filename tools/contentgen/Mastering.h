#pragma once

#include <cstdint>
#include <vector>

#include "Signal.h"

// Turning rendered phrases into clips the game can loop and layer.
namespace ContentGen {

// Every clip's loudness is set to this (plus the design's own offset) before
// the mode's shared gain; dB of weighted, gated mean square.
constexpr double REFERENCE_LOUDNESS_DB = -20.0;
// Peaks more than this far above a sound's loudness are held down by a
// limiter, so that one spiky sound cannot push the whole mode down.
constexpr double MAX_CREST_DB = 13.0;
// The loudest any seven sounds of a mode may get together.
constexpr double MIX_PEAK_TARGET = 0.89;
constexpr int MIX_VOICES = 7;
// Raised-cosine ramps at both ends of every clip, in frames.
constexpr int CLIP_FADE_IN = 96;
constexpr int CLIP_FADE_OUT = 144;

// Loudness of a phrase heard as a loop, in dB: a weighting that hears bass
// less and presence more, mean square over 400 ms blocks, quiet blocks
// (more than 10 dB under the average) left out.
double LoopLoudnessDb(const Stereo& phrase);

// A phrase made ready: offset removed (as a loop, so the ends still meet),
// loudness set to REFERENCE_LOUDNESS_DB + levelDb, peaks limited to
// MAX_CREST_DB above that, cut into `beatFrames` clips whose ends are ramped
// to zero.
std::vector<Stereo> FinishPhrase(Stereo phrase, int beatFrames, double levelDb);

// A sound as the game plays it: its clips one per beat, each started
// `delayFrames` after the beat.
struct PlayedSound {
    const std::vector<Stereo>* clips;
    int delayFrames;
};

// An upper bound on the peak of any `voices` of `sounds` playing together,
// whatever clip each is on and with starts up to 20 ms late: per 10 ms of the
// beat, the loudest `voices` sounds' peaks added up.
double MixPeakBound(const std::vector<PlayedSound>& sounds, int beatFrames, int voices);

// Holds every peak of the loop `phrase` at or under `ceiling`: the gain
// falls over 3 ms ahead of a peak and recovers over about 80 ms.
void LimitLoop(Stereo& phrase, double ceiling);

void ApplyGain(std::vector<Stereo>& clips, double gain);

// Interleaved 16-bit samples, rounded to nearest.
std::vector<int16_t> ToPcm16(const Stereo& clip);

}  // namespace ContentGen
