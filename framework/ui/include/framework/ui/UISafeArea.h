#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Object.h"
#include "engine/Screen.h"
#include "engine/ui/RectTransform.h"

namespace Korvel::Framework {

// Fits a full-screen panel to the part of the screen that no notch or rounded
// corner covers, by setting its anchors to the safe area's share of the
// screen. It re-applies only when the safe area, the screen size or the
// orientation has changed since it last did.
//
// Authored fields: "ConformX", "ConformY" (follow the safe area across /
// up and down; default true), "Logging" (log each application).
class UISafeArea : public Engine::Component {
    ENGINE_COMPONENT(Korvel.Framework.UISafeArea)

    Engine::Handle<Engine::RectTransform> Panel;
    Engine::PixelRect LastSafeArea;
    int LastScreenWidth = 0, LastScreenHeight = 0;
    Engine::ScreenOrientation LastOrientation = Engine::ScreenOrientation::AutoRotation;
    bool ConformX = true;
    bool ConformY = true;
    bool Logging = false;

    // Reads the safe area and applies it when anything has changed.
    void Refresh();
    // How many times an area was applied (each one is a layout change).
    int applyCount() const { return _applyCount; }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    void ApplySafeArea(Engine::PixelRect r);

    int _applyCount = 0;
};

}  // namespace Korvel::Framework
