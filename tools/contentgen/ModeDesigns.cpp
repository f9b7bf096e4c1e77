/*
 * Picks the list of sound designs for a mode, or an empty list for any other value.
 */
#include "SoundDesign.h"

namespace ContentGen {

std::vector<SoundDesign> Designs(Mode mode) {
    switch (mode) {
        case Mode::Normal: return NormalDesigns();
        case Mode::Horror: return HorrorDesigns();
        case Mode::Vesko: return VeskoDesigns();
    }
    return {};
}

}  // namespace ContentGen
