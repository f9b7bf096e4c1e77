/*
 * Gathers the registration of content types in one call: skeleton content, SDK components and
 * framework types first, then the game's own groups. A group can keep its list beside its types,
 * as RegisterDataSharingTypes does for the popup and the component that opens it. A type added to
 * such a list needs no change here, while a new group needs a call of its own.
 */
#include "game/GameContentTypes.h"

#include "framework/core/UIPopupRootSetter.h"
#include "framework/ui/AudioTypes.h"
#include "framework/ui/FeedbackTypes.h"
#include "framework/ui/SceneButtons.h"
#include "framework/ui/AnimationSequence.h"
#include "framework/ui/UIButtonOpenPopup.h"
#include "game/DataSharingQuestion.h"
#include "game/GameModelTypes.h"
#include "game/Home.h"
#include "game/KeyboardPlay.h"
#include "game/PoolController.h"
#include "game/StageTypes.h"
#include "game/TrayTypes.h"
#include "game/TutorialManager.h"
#include "game/shell/RemoteCsvItem.h"
#include "game/shell/ShellTypes.h"
#include "sdk/SdkComponents.h"
#include "skeleton/SkeletonContent.h"

void RegisterGameContentTypes() {
    Skeleton::RegisterSkeletonContent();
    Korvel::RegisterSdkComponents();
    Korvel::Framework::RegisterPopupRootTypes();
    Korvel::Framework::RegisterFeedbackTypes();
    Korvel::Framework::RegisterAudioTypes();
    Korvel::Framework::RegisterSceneLoaderTypes();
    Korvel::Framework::RegisterPopupTypes();
    Korvel::Framework::RegisterAnimationSequenceTypes();
    RegisterGameModelTypes();
    RegisterStageTypes();
    RegisterTrayTypes();
    RegisterHomeTypes();
    RegisterKeyboardTypes();
    RegisterTutorialTypes();
    RegisterEffectPoolTypes();
    Game::RegisterShellTypes();
    Game::RegisterRemoteCsvTypes();
    Game::RegisterDataSharingTypes();
}
