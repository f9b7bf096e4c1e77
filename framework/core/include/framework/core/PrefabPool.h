#pragma once

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "framework/core/ObjectPool.h"
#include "framework/core/PoolTemplate.h"

namespace Korvel::Framework {

// A pool of copies of a template in the scene, handed out as the copies' root
// objects: activated when taken, deactivated when given back. Copies that do
// not fit in the inactive stack stay in the scene, deactivated. Main thread only.
class PrefabPool : public ObjectPool<Engine::Handle<Engine::SceneObject>> {
public:
    explicit PrefabPool(PoolTemplate prefabLink, int defaultCapacity = 10);
};

}  // namespace Korvel::Framework
