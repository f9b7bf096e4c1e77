#include "DemoComponents.h"
#include "engine/App.h"
#include "engine/DataFolder.h"
#include "game/GameContentTypes.h"

// Every type a scene of the build list can name must be known before the
// first scene loads: the splash and the game scene, and the engine demo,
// which stays loadable by name.
int main(int argc, char** argv) {
    // Before the command line is read: --version and the data folder need it.
    Engine::AppInfo::SetIdentity(BEATSTAGE_APP_ID, BEATSTAGE_APP_NAME, BEATSTAGE_VERSION);
    return Engine::App::Main(argc, argv, [] {
        RegisterGameContentTypes();
        Demo::RegisterComponents();
    });
}
