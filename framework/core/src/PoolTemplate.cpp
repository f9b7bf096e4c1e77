/*
 * Holds what a pool copies, either an object template or an existing scene object, and makes new
 * instances from it. Both methods ask the handles afresh on every call and try the template first.
 * With neither available, Instantiate throws, while Describe still returns text for messages.
 */
#include "framework/core/PoolTemplate.h"

#include <stdexcept>

#include "engine/ObjectTemplate.h"
#include "engine/SceneObject.h"

namespace Korvel::Framework {

PoolTemplate::PoolTemplate(const Engine::ObjectTemplate* objectTemplate) : _objectTemplate(objectTemplate) {}

PoolTemplate::PoolTemplate(Engine::SceneObject* original) : _original(original) {}

Engine::SceneObject* PoolTemplate::Instantiate() const {
    if (const Engine::ObjectTemplate* objectTemplate = _objectTemplate.get()) return Engine::Instantiate(objectTemplate);
    if (Engine::SceneObject* original = _original.get()) return Engine::Instantiate(original);
    throw std::invalid_argument("the pool has nothing to copy: its template is empty or was destroyed");
}

std::string PoolTemplate::Describe() const {
    if (const Engine::ObjectTemplate* objectTemplate = _objectTemplate.get()) return "template " + objectTemplate->file();
    if (Engine::SceneObject* original = _original.get()) return "object " + original->path();
    return "an empty template";
}

}  // namespace Korvel::Framework
