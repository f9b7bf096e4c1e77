#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Catalogue.h"
#include "Raster.h"

// The picture half of the content: sound icons, the performer skeleton and
// its atlas, and the stage backgrounds, listed in sprites/manifest.json:
//
//   {
//     "format": 1,
//     "performer": {"skeleton": "skeletons/performer", "atlas": "sprites/performer-atlas",
//                   "defaultSkins": {"Normal": "default_normal", "Horror": "default_horror",
//                                    "Vesko": "default_normal"},
//                   "idle": "idle",
//                   "dances": {"beat": {"Normal": "dance_beat", "Horror": "dance_beat_horror",
//                                       "Vesko": "dance_beat"}, ...}},
//     "kinds": [                      // tray order
//       {"kind": "Black", "family": "beat",
//        "colorNormal": "#33333d", "colorDark": "#15151a",   // UICharacterConfig
//        "icons": {"Normal": "sprites/icons/normal/black", ...},
//        "skins": {"Normal": "Normal_Black", ...}}, ...],
//     "backgrounds": {"normal": ["sprites/backgrounds/normal/sky", ".../far", ".../near"],
//                     "horror": [...]},
//     "speaker": {"skeleton": "skeletons/speaker", "atlas": "sprites/speaker-atlas",
//                 "idle": "idle", "action": "action"},
//     "props": {"speaker": "sprites/props/speaker", "trayButton": "sprites/ui/tray-button",
//               "panelSound": "sprites/ui/panel-sound", ...}
//   }
//
// Paths are sprite asset paths (the file without ".png"), relative to the
// content root.
namespace ContentGen {

// The tray colours of a kind: its own colour and a darker one for pressed and
// locked states. Horror and Vesko icons start from the same colour.
Rgb KindColor(Kind kind);
Rgb KindDarkColor(Kind kind);
// The colour a kind is drawn in for a mode: Horror's are darker and muddier.
Rgb ModeColor(Mode mode, Kind kind);

std::string IconPath(Mode mode, Kind kind);   // "sprites/icons/normal/black"
std::string SkinName(Mode mode, Kind kind);   // "Normal_Black", as the sounds name them
std::string DanceName(Family family, Mode mode);  // "dance_beat", "dance_beat_horror"

constexpr int ICON_SIZE = 256;
// One icon: the family's silhouette in the kind's colour, in the mode's style.
Canvas DrawIcon(Mode mode, Kind kind);

constexpr const char* PERFORMER_SKELETON = "skeletons/performer";
constexpr const char* PERFORMER_ATLAS = "sprites/performer-atlas";
constexpr const char* DEFAULT_SKIN_NORMAL = "default_normal";
constexpr const char* DEFAULT_SKIN_HORROR = "default_horror";
// Writes <out>/sprites/performer-atlas.png and <out>/skeletons/performer.skeleton.json.
void WritePerformer(const std::filesystem::path& out);

// A speaker cabinet with a woofer, a tweeter and a small LED: "idle" breathes
// slowly (SPEAKER_IDLE_LENGTH, looping), "action" pumps the cones on every
// quarter of a 2 s bar (looping). One skin, "default": speakers are hidden in
// Horror. One skeleton unit is SPEAKER_PIXELS_PER_UNIT atlas pixels, and the
// skeleton's origin is the middle of the cabinet's bottom edge.
constexpr const char* SPEAKER_SKELETON = "skeletons/speaker";
constexpr const char* SPEAKER_ATLAS = "sprites/speaker-atlas";
constexpr const char* SPEAKER_IDLE = "idle";
constexpr const char* SPEAKER_ACTION = "action";
constexpr double SPEAKER_IDLE_LENGTH = 4.0;
constexpr double SPEAKER_ACTION_LENGTH = TIME_BEAT_NORMAL;
constexpr double SPEAKER_PIXELS_PER_UNIT = 100;
// Writes <out>/sprites/speaker-atlas.png and <out>/skeletons/speaker.skeleton.json.
void WriteSpeaker(const std::filesystem::path& out);

constexpr int BACKGROUND_WIDTH = 1920, BACKGROUND_HEIGHT = 1080;
// "sky", "far", "near": back to front.
const char* const* BackgroundLayers();
// Writes <out>/sprites/backgrounds/<set>/<layer>.png for "normal" and "horror".
void WriteBackgrounds(const std::filesystem::path& out, uint64_t seed);

// Props and interface pictures, by role ("speaker", "trayButton", "hand",
// "title", "modeNormal", "panelSound", ...) in the order written. Interface
// icons and backgrounds the game tints are white (or light greys) on clear.
const std::vector<std::pair<std::string, std::string>>& PropPaths();
// Writes every picture PropPaths() names.
void WriteProps(const std::filesystem::path& out);

// Everything above plus the icons and sprites/manifest.json. The same seed
// gives the same bytes. Throws std::runtime_error naming a file it cannot write.
void WriteLooks(const std::filesystem::path& out, uint64_t seed);

}  // namespace ContentGen
