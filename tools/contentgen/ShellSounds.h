#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Signal.h"

// The game shell's own clips (the settings asset FactorySound): a soft press
// click and a few short cues and loops in the stage's palette. Made at the
// mixer's rate, stereo, starting and ending at silence.
namespace ContentGen {

struct ShellClip {
    std::string field;  // the FactorySound field it fills: "sfxClick"
    std::string path;   // relative to the content root: "sounds/shell/click.wav"
    Stereo clip;
};

// Every FactorySound clip, in the asset's field order. The same seed gives
// the same samples.
std::vector<ShellClip> RenderShellSounds(uint64_t seed);

// The FactorySound asset naming those clips.
std::string FactorySoundJson();
constexpr const char* FACTORY_SOUND_FILE = "resources/SingletonScriptableObjects/Game.FactorySound.json";

}  // namespace ContentGen
