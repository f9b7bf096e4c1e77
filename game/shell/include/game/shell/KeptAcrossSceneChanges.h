#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"

namespace Game {

// Keeps the root object it sits on across scene changes, for what must outlive
// the scene that made it: the lock list is placed in the splash, where remote
// configuration usually arrives, and has to be there for later loads and its
// retries too.
class KeptAcrossSceneChanges : public Engine::Component {
    ENGINE_COMPONENT(Game.KeptAcrossSceneChanges)

protected:
    void OnCreated() override;
};

}  // namespace Game
