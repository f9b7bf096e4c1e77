/*
 * Provides a shared parent transform for services, created on first request and kept across scene
 * changes. If the static handle is empty, the next call to parent() creates a new root.
 */
#include "framework/core/SingletonService.h"

#include "engine/SceneObject.h"
#include "engine/World.h"

namespace Korvel::Framework {

Engine::Handle<Engine::Transform> SingletonService::s_servicesObjectTransform;

Engine::Transform* SingletonService::parent() {
    if (!s_servicesObjectTransform) {
        Engine::SceneObject* root = Engine::SceneObject::Create(OBJECT_NAME);
        Engine::KeepAcrossScenes(root);
        s_servicesObjectTransform = root->transform();
    }
    return s_servicesObjectTransform.get();
}

}  // namespace Korvel::Framework
