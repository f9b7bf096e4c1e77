#pragma once

#include <string>
#include <vector>

#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/ObjectTemplate.h"
#include "engine/SceneObject.h"
#include "game/TypeVFX.h"

// One effect pool as authored in PoolController's list, with the copies made
// for it so far.
struct PoolObject {
    // Carried with the content for the authoring tool's list; nothing reads it.
    std::string name;
    TypeVFX typePool = TypeVFX::None;
    // Copies made when the controller is created.
    int initCreate = 5;
    Engine::Handle<Engine::ObjectTemplate> objectPool;
    // Every copy made for this pool, in creation order. A copy destroyed from
    // outside stays here and reads empty.
    std::vector<Engine::Handle<Engine::SceneObject>> lstObjectWasPool;

    // A new pool of the same kind, count and template, with no name and no copies.
    static PoolObject instance(const PoolObject& pool);

    void BindFields(Engine::FieldVisitor& v);
};
