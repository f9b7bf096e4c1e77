#pragma once

#include <cstddef>
#include <map>
#include <stdexcept>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "framework/core/MonoSingleton.h"
#include "game/PoolObject.h"
#include "game/TypeVFX.h"

// Asking for an effect kind that no authored pool has.
class MissingPoolError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// Keeps ready-made copies of visual effects, one pool per kind, so that showing
// an effect does not create an object each time. Copies live hidden under the
// controller; a copy is back in its pool once it is hidden again (by the effect
// itself or by HidePool/HideAllPool). Copies are never destroyed by the pool.
// Kept across scene changes. Main thread only.
class PoolController : public Korvel::Framework::MonoSingleton<PoolController> {
    ENGINE_COMPONENT(PoolController)

    // The first hidden copy of the kind's pool, else a new copy (with a
    // warning), placed in the world and shown. Throws MissingPoolError for a
    // kind with no pool, and std::invalid_argument when a new copy is needed
    // and the pool has no template.
    Engine::SceneObject* GetObjectByType(TypeVFX typePool, Engine::Vec3 pos, Engine::Quat quater);
    // Hides every live copy of every pool (also pools whose kind was authored twice).
    void HideAllPool();
    // Hides every live copy of the kind's pool; throws MissingPoolError when it has none.
    void HidePool(TypeVFX typePool);

    const std::vector<PoolObject>& poolObjects() const { return _poolObjects; }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnSingletonCreated() override;

private:
    PoolObject& Pool(TypeVFX typePool);
    Engine::SceneObject* MakeCopy(const PoolObject& pool);

    std::vector<PoolObject> _poolObjects;
    // Kind -> index into _poolObjects; the first entry of a kind wins. An index,
    // not a pointer, so that the entry is the authored one and stays valid.
    std::map<TypeVFX, size_t> _mapper;
};

// Registers PoolController with the content loader.
void RegisterEffectPoolTypes();
