/*
 * Marks its scene object to outlive scene changes as soon as it is created.
 */
#include "game/shell/KeptAcrossSceneChanges.h"

#include "engine/SceneObject.h"
#include "engine/World.h"

namespace Game {

void KeptAcrossSceneChanges::OnCreated() {
    Engine::KeepAcrossScenes(sceneObject());
}

}  // namespace Game
