#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/SettingsAsset.h"
#include "engine/render/DrawTypes.h"

namespace Engine {

// A material for UI images, kept as an asset so that content and code can
// hand the same one around (the game's grey material for tray icons):
//     {"type": "Engine.UiMaterial", "fields": {"shading": "Greyscale"}}
// An image without a material draws its sprite's own colours.
class UiMaterial : public SettingsAsset {
    ENGINE_SETTINGS_ASSET(Engine.UiMaterial)

    UiMaterial() = default;
    explicit UiMaterial(Material shading_) : shading(shading_) {}

    Material shading = Material::Greyscale;

    void BindFields(FieldVisitor& v) override;
};

}  // namespace Engine
