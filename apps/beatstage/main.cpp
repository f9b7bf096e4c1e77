#include "DemoComponents.h"
#include "engine/App.h"
#include "framework/core/UIPopupRootSetter.h"
#include "game/GameModelTypes.h"
#include "game/Home.h"
#include "game/PoolController.h"
#include "game/StageTypes.h"
#include "game/TrayTypes.h"
#include "game/TutorialManager.h"
#include "sdk/SdkComponents.h"
#include "skeleton/SkeletonContent.h"

// Every type a scene of the build list can name must be known before the
// first scene loads: the splash (SDK), the game scene (game model, stage,
// tray, home, tutorial, effect pool, popup layer, skeleton views) and the
// engine demo, which stays loadable by name.
int main(int argc, char** argv) {
    return Engine::App::Main(argc, argv, [] {
        Skeleton::RegisterSkeletonContent();
        Korvel::RegisterSdkComponents();
        Korvel::Framework::RegisterPopupRootTypes();
        RegisterGameModelTypes();
        RegisterStageTypes();
        RegisterTrayTypes();
        RegisterHomeTypes();
        RegisterTutorialTypes();
        RegisterEffectPoolTypes();
        Demo::RegisterComponents();
    });
}
