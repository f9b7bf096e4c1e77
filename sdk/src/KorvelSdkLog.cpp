#include "sdk/KorvelSdkLog.h"

#include "engine/SceneObject.h"
#include "engine/World.h"

namespace Korvel {

void KorvelSdkLog::OnCreated() {
    INSTANCE = this;
    // Only a root object can be kept; a child goes along with its root.
    if (!sceneObject()->parent()) Engine::KeepAcrossScenes(sceneObject());
}

}  // namespace Korvel
