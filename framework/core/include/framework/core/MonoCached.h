#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace Korvel::Framework {

// Component base that remembers its own scene object and transform on first
// use, so hot paths do not look them up again.
class MonoCached : public Engine::Component {
public:
    Engine::Transform* transformCached() {
        if (!_transform) _transform = transform();
        return _transform.get();
    }
    Engine::SceneObject* gameObjectCached() {
        if (!_gameObject) _gameObject = sceneObject();
        return _gameObject.get();
    }

protected:
    MonoCached() = default;

private:
    Engine::Handle<Engine::SceneObject> _gameObject;
    Engine::Handle<Engine::Transform> _transform;
};

}  // namespace Korvel::Framework
