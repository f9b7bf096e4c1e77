#include "DemoComponents.h"
#include "engine/App.h"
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

}  // namespace

// Every type a scene of the build list can name must be known before the
// first scene loads: the splash and the game scene, and the engine demo,
// which stays loadable by name.
int main(int argc, char** argv) {
    return Engine::App::Main(
        argc, argv,
        [] {
            RegisterGameContentTypes();
            Demo::RegisterComponents();
        },
        StopServices);
}
