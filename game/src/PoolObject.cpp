/*
 * Describes one pool of effect copies and binds its fields.
 */
#include "game/PoolObject.h"

PoolObject PoolObject::instance(const PoolObject& pool) {
    // The name and the list of copies are left at their defaults, so the two pools never share
    // copies.
    PoolObject made;
    made.typePool = pool.typePool;
    made.initCreate = pool.initCreate;
    made.objectPool = pool.objectPool;
    return made;
}

void PoolObject::BindFields(Engine::FieldVisitor& v) {
    v.Field("name", name);
    v.Field("typePool", typePool, TYPE_VFX_NAMES);
    v.Field("initCreate", initCreate);
    v.Field("objectPool", objectPool);
    v.Field("lstObjectWasPool", lstObjectWasPool);
}
