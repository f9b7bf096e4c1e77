/*
 * Fetches one root object by position, giving nullptr for an unknown scene or index.
 */
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "WorldCore.h"

namespace Engine {

SceneObject* Scene::GetRoot(size_t index) const {
    auto* d = WorldCore::instance().FindScene(_handle);
    return d && index < d->roots.size() ? d->roots[index].get() : nullptr;
}

}  // namespace Engine
