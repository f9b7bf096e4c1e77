/*
 * Supplies ObjectPool with the functions to create, activate and deactivate scene objects.
 */
#include "framework/core/PrefabPool.h"

#include "engine/SceneObject.h"

namespace Korvel::Framework {

namespace {

// An element the engine has destroyed throws Engine::EmptyHandleError here.
void Activate(const Engine::Handle<Engine::SceneObject>& element) { element->SetActive(true); }
void Deactivate(const Engine::Handle<Engine::SceneObject>& element) { element->SetActive(false); }

}  // namespace

// The lambda captures its own copy of the link, so creating elements later does not depend on the
// constructor's argument.
PrefabPool::PrefabPool(PoolTemplate prefabLink, int defaultCapacity)
    : ObjectPool([prefabLink] { return Engine::Handle<Engine::SceneObject>(prefabLink.Instantiate()); }, &Activate,
                 &Deactivate, false, true, defaultCapacity, 10000) {}

}  // namespace Korvel::Framework
