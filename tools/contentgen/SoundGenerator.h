#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "Signal.h"

// The sound half of the content: every mode's twenty sounds as clips.
namespace ContentGen {

struct RenderedSound {
    Kind kind;
    Family family;
    std::string name;   // "Kick"
    std::string skin;   // "Normal_Black": the performer's look and the sound's lock key
    double timeDelay;   // seconds after the beat each clip starts
    std::vector<std::string> clipPaths;  // relative to the content root, in play order
    std::vector<Stereo> clips;           // exactly one beat each
};

struct RenderedMode {
    Mode mode;
    double timeBeat;
    int beatFrames;
    double gain;  // shared by the mode's sounds so seven of them stay under full scale
    std::vector<RenderedSound> sounds;  // tray order
};

// What the content says about `mode`'s sounds (kinds, names, skins, delays,
// clip paths, in tray order) without rendering them: `clips` stay empty and
// `gain` is 1. Cheap, so the settings writers need not render anything.
RenderedMode DescribeMode(Mode mode);

// Renders every sound of `mode`. The same seed gives the same samples.
RenderedMode RenderMode(Mode mode, uint64_t seed);

// "sounds/normal/black_0.wav"
std::string ClipPath(Mode mode, Kind kind, int index);

// Writes <out>/sounds/<mode>/<kind>_<n>.wav (48 kHz 16-bit stereo) for all
// three modes, the shell's clips under <out>/sounds/shell/ (ShellSounds.h)
// and <out>/sounds/manifest.json (see Manifest.h). Throws
// std::runtime_error naming the file when one cannot be written.
void WriteSounds(const std::filesystem::path& out, uint64_t seed);

}  // namespace ContentGen
