#pragma once

#include <string>
#include <vector>

#include "SoundGenerator.h"

namespace ContentGen {

// sounds/manifest.json: what the scene and settings-asset writers need to
// know about the generated sounds. Paths are relative to the content root.
//
//   {
//     "format": 1,
//     "sampleRate": 48000, "channels": 2, "bitsPerSample": 16,
//     "timeBeatNormal": 2.0,          // FactoryConfig: beat of Normal and Vesko
//     "timeBeatHorror": 3.0,          // FactoryConfig: beat of Horror
//     "modes": [                      // Normal, Horror, Vesko
//       {"mode": "Normal", "timeBeat": 2.0, "beatFrames": 96000, "bpm": 120.0,
//        "key": "C major pentatonic",
//        "sounds": [                  // the mode's list, in tray order
//          {"kind": "Black",          // CharacterType name
//           "family": "beat",         // beat | melody | chord | voice | effect
//           "name": "Kick",
//           "skin": "Normal_Black",   // skin name and lock key
//           "timeDelay": 0.0,         // seconds
//           "clips": ["sounds/normal/black_0.wav", "sounds/normal/black_1.wav"]},
//          ...]},
//       ...]
//   }
//
// Every clip is exactly `beatFrames` frames long (timeBeat × 48000).
std::string ManifestJson(const std::vector<RenderedMode>& modes);

}  // namespace ContentGen
