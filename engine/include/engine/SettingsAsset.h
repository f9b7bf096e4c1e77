#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/Object.h"

namespace Engine {

class FieldVisitor;

// A named set of authored values kept as an asset, e.g. the game's factory
// configuration. A subclass names itself with ENGINE_SETTINGS_ASSET(Game.X),
// binds its fields and is registered with ComponentRegistry::Register<T>().
// File: {"type": "Game.FactoryConfig", "fields": {...}}. Loaded through
// Resources, which owns it; its name() is the path it was loaded by.
class SettingsAsset : public Object {
public:
    ~SettingsAsset() override;

    virtual void BindFields(FieldVisitor&) {}
    virtual const char* typeName() const;
};

}  // namespace Engine
