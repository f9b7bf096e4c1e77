#pragma once

#include <string>

#include "engine/Object.h"

namespace Engine {
class ObjectTemplate;
class SceneObject;
}  // namespace Engine

namespace Korvel::Framework {

// What ComponentPool and PrefabPool copy: an object template asset, or a live
// scene object used as one (often kept inactive, so that its copies are made
// inactive and wake up only when first handed out). Held by handle, so a
// source the engine has destroyed reads as gone instead of dangling.
class PoolTemplate {
public:
    PoolTemplate(const Engine::ObjectTemplate* objectTemplate);
    PoolTemplate(Engine::SceneObject* original);

    // A new copy at the root of the active scene. Throws std::invalid_argument
    // when the source was empty or has been destroyed.
    Engine::SceneObject* Instantiate() const;
    // The template's file or the original's path, for messages.
    std::string Describe() const;

private:
    Engine::Handle<const Engine::ObjectTemplate> _objectTemplate;
    Engine::Handle<Engine::SceneObject> _original;
};

}  // namespace Korvel::Framework
