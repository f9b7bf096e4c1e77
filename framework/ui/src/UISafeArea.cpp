/*
 * Keeps a panel inside the screen's safe area by turning that pixel rectangle into anchors.
 * Refresh polls the screen each frame and calls ApplySafeArea only when the area, size or
 * orientation differs from the last reading, so the anchors are not rewritten every frame.
 */
#include "framework/ui/UISafeArea.h"

#include <cstdio>
#include <string>

#include "engine/FieldVisitor.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/World.h"

namespace Korvel::Framework {

void UISafeArea::BindFields(Engine::FieldVisitor& v) {
    Component::BindFields(v);
    v.Field("ConformX", ConformX);
    v.Field("ConformY", ConformY);
    v.Field("Logging", Logging);
}

void UISafeArea::OnCreated() {
    Panel = Engine::RectTransform::Of(sceneObject());
    if (!Panel) {
        Engine::Log::Error("Cannot apply safe area - no RectTransform found on " + sceneObject()->name());
        // The whole object goes, not just this component.
        Engine::Destroy(sceneObject());
        return;
    }
    Refresh();
}

void UISafeArea::OnFrame() {
    Refresh();
}

void UISafeArea::Refresh() {
    if (!Panel) return;
    const Engine::PixelRect safeArea = Engine::Screen::safeArea();
    const int w = Engine::Screen::width(), h = Engine::Screen::height();
    const Engine::ScreenOrientation orientation = Engine::Screen::orientation();
    if (safeArea == LastSafeArea && w == LastScreenWidth && h == LastScreenHeight && orientation == LastOrientation)
        return;
    LastScreenWidth = w;
    LastScreenHeight = h;
    LastOrientation = orientation;
    ApplySafeArea(safeArea);
}

void UISafeArea::ApplySafeArea(Engine::PixelRect r) {
    // Stored before ConformX and ConformY change r; otherwise Refresh would compare the raw area
    // with an altered one and apply it again every frame.
    LastSafeArea = r;
    ++_applyCount;
    const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
    if (!ConformX) {
        r.x = 0;
        r.width = w;
    }
    if (!ConformY) {
        r.y = 0;
        r.height = h;
    }
    // The check keeps the divisions clear of 0. On a 1000 x 2000 screen an area with y=100 and
    // height=1800 gives anchors from 0.05 to 0.95 in y.
    if (w >= 1 && h >= 1) {
        Engine::Vec2 min{r.x / w, r.y / h};
        Engine::Vec2 max{(r.x + r.width) / w, (r.y + r.height) / h};
        // Written so that a not-a-number reading fails the test too.
        if (min.x >= 0 && min.y >= 0 && max.x >= 0 && max.y >= 0) Panel->SetAnchors(min, max);
    }
    if (Logging) {
        char line[256];
        // Shows r after the ConformX and ConformY overrides, not the raw reading.
        std::snprintf(line, sizeof line, "x=%g, y=%g, w=%g, h=%g on full extents w=%g, h=%g", r.x, r.y, r.width,
                      r.height, w, h);
        Engine::Log::Debug("New safe area applied to " + sceneObject()->name() + ": " + line);
    }
}

}  // namespace Korvel::Framework
