#include <cstdio>
#include <cstdlib>
#include <string>

#include "DemoComponents.h"
#include "engine/App.h"
#include "engine/DataFolder.h"
#include "engine/PrintableText.h"
#include "game/GameContentTypes.h"
#include "platform/Task.h"
#include "sdk/KorvelSdk.h"
#include "tween/Tween.h"

namespace {

// What lives beside the engine goes at quit in this order, once every scene
// object is gone and while the engine still runs; static destruction then
// finds nothing left to tear down. Each step may still use the ones after it.
void StopServices() {
    // No stand-in thread may run while the rest goes.
    Platform::StopBackgroundWork();
    // The SDK's ad provider cancels its reload timers, which are tweens.
    Korvel::KorvelSdk::Shutdown();
    // Last: pending delayed calls (the reset's empty-outs, clip starts) hold
    // callbacks whose captures may refer to anything above.
    Tween::Shutdown();
}

// BEATSTAGE_DATA_SHARING=yes|no answers the first-start data-sharing
// question for unattended runs (scripts and tests start from a fresh data
// folder and cannot wait on a question). False when the value is not one.
bool PresetDataSharingFromEnvironment() {
    const char* value = std::getenv("BEATSTAGE_DATA_SHARING");
    if (value == nullptr || *value == '\0') return true;
    const std::string text(value);
    if (text != "yes" && text != "no") {
        std::fprintf(stderr, "BEATSTAGE_DATA_SHARING: expected yes or no, got '%s'\n",
                     Engine::PrintableText(text).c_str());
        return false;
    }
    Korvel::KorvelSdk::PresetDataSharing(text == "yes" ? Korvel::SharingChoice::Allowed
                                                       : Korvel::SharingChoice::Refused);
    return true;
}

}  // namespace

// Every type a scene of the build list can name must be known before the
// first scene loads: the splash and the game scene, and the engine demo,
// which stays loadable by name.
int main(int argc, char** argv) {
    // Before the command line is read: --version and the data folder need it.
    Engine::AppInfo::SetIdentity(BEATSTAGE_APP_ID, BEATSTAGE_APP_NAME, BEATSTAGE_VERSION);
    if (!PresetDataSharingFromEnvironment()) return 2;
    return Engine::App::Main(
        argc, argv,
        [] {
            RegisterGameContentTypes();
            Demo::RegisterComponents();
        },
        StopServices);
}
