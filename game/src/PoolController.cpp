/*
 * Keeps reusable copies of effect templates, grouped by TypeVFX, so that showing an effect usually
 * wakes a sleeping copy instead of building one. OnSingletonCreated fills each pool and maps its
 * type to its index in `_poolObjects`; GetObjectByType then looks up through that map. A copy's
 * active flag is the only record of its use: inactive means free, so deactivating a copy returns
 * it to its pool.
 */
#include "game/PoolController.h"

#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/Transform.h"

namespace {

// A copy may be destroyed elsewhere while its handle stays in the list, so each walk over a pool
// tests this first.
bool IsLive(const Engine::Handle<Engine::SceneObject>& copy) { return copy && !copy->isDestroyPending(); }

void HideAll(PoolObject& pool) {
    for (const auto& copy : pool.lstObjectWasPool)
        if (IsLive(copy)) copy->SetActive(false);
}

}  // namespace

void PoolController::OnSingletonCreated() {
    for (size_t i = 0; i < _poolObjects.size(); ++i) {
        PoolObject& pool = _poolObjects[i];
        try {
            for (int n = 0; n < pool.initCreate; ++n) {
                Engine::SceneObject* copy = MakeCopy(pool);
                copy->SetActive(false);
                pool.lstObjectWasPool.emplace_back(copy);
            }
        } catch (const std::exception& e) {
            // A broken entry must not keep the entries after it from filling.
            Engine::Log::Error("PoolController: pool " + std::to_string(i) + " (" + ToString(pool.typePool) +
                               ") cannot be filled: " + e.what());
        }
        // The first entry of a type wins; a later duplicate is filled but never reached by type.
        // An entry that failed to fill is mapped too, so its type is still found.
        _mapper.try_emplace(pool.typePool, i);
    }
}

Engine::SceneObject* PoolController::MakeCopy(const PoolObject& pool) {
    if (!pool.objectPool)
        throw std::invalid_argument("the pool of " + ToString(pool.typePool) + " has no effect template");
    Engine::SceneObject* copy = Engine::Instantiate(pool.objectPool.get());
    copy->transform()->SetPosition(Engine::Vec3{});
    copy->transform()->SetRotation(Engine::Quat::Identity());
    copy->SetParent(sceneObject(), true);
    return copy;
}

PoolObject& PoolController::Pool(TypeVFX typePool) {
    auto found = _mapper.find(typePool);
    // Asking for a type with no entry throws instead of returning null, in HidePool as well as
    // GetObjectByType.
    if (found == _mapper.end()) throw MissingPoolError("PoolController has no pool of " + ToString(typePool));
    return _poolObjects[found->second];
}

Engine::SceneObject* PoolController::GetObjectByType(TypeVFX typePool, Engine::Vec3 pos, Engine::Quat quater) {
    PoolObject& pool = Pool(typePool);
    for (const auto& copy : pool.lstObjectWasPool) {
        if (!IsLive(copy) || copy->activeSelf()) continue;
        // Placed before it is activated, so the copy does not wake where it was last used.
        copy->transform()->SetPosition(pos);
        copy->transform()->SetRotation(quater);
        copy->SetActive(true);
        return copy.get();
    }
    // No free copy is left, so the pool grows for good: with initCreate 2, a third effect wanted
    // at the same time adds a third copy, which later calls reuse.
    Engine::SceneObject* copy = MakeCopy(pool);
    copy->transform()->SetPosition(pos);
    copy->transform()->SetRotation(quater);
    copy->SetActive(true);
    pool.lstObjectWasPool.emplace_back(copy);
    Engine::Log::Warning("INIT POOL INSTACE = " + ToString(typePool));
    return copy;
}

void PoolController::HideAllPool() {
    for (PoolObject& pool : _poolObjects) HideAll(pool);
}

void PoolController::HidePool(TypeVFX typePool) { HideAll(Pool(typePool)); }

void PoolController::BindFields(Engine::FieldVisitor& v) {
    MonoSingleton::BindFields(v);
    v.Field("_poolObjects", _poolObjects);
}

void RegisterEffectPoolTypes() { Engine::ComponentRegistry::Register<PoolController>(); }
