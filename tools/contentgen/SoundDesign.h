#pragma once

#include <vector>

#include "Catalogue.h"
#include "Music.h"
#include "Rng.h"
#include "Track.h"

namespace ContentGen {

// Draws a sound's whole phrase (as many bars as it has clips) on the track.
using RenderPhrase = void (*)(Track& track, const Grid& grid, Rng& rng);

struct SoundDesign {
    Kind kind;
    const char* name;  // what a player hears: "Kick", "Ghost wail"
    int clips;         // bars in the phrase, one clip each (1 to 4)
    int delaySteps;    // sixteenths after the beat at which each clip starts
    double levelDb;    // loudness against the mode's reference level
    RenderPhrase render;
};

// One design per kind; the order does not matter (the generator sorts them
// into tray order).
std::vector<SoundDesign> NormalDesigns();
std::vector<SoundDesign> HorrorDesigns();
std::vector<SoundDesign> VeskoDesigns();
std::vector<SoundDesign> Designs(Mode mode);

}  // namespace ContentGen
