/*
 * Works out which engine roles a component plays and stores the answer in the component as a bit
 * mask. The tests are independent, so one component can carry several roles.
 */
#include "ComponentRoles.h"

#include "engine/Drawing.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutController.h"
#include "engine/ui/RectClip.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/StaticLayer.h"
#include "engine/ui/UiGraphic.h"

namespace Engine {

uint16_t ComponentRoles::Find(const Component& c) {
    // KNOWN keeps the mask nonzero even when no role matches; otherwise Of would repeat the search
    // on every call.
    uint16_t roles = KNOWN;
    if (dynamic_cast<const Drawable*>(&c)) roles |= DRAWABLE;
    if (auto* d = dynamic_cast<const CanvasDrawable*>(&c)) {
        roles |= CANVAS_DRAWABLE;
        // Stored as a byte distance because the CanvasDrawable base need not start at the
        // Component's address.
        c._canvasDrawableOffset =
            static_cast<int32_t>(reinterpret_cast<const char*>(d) - reinterpret_cast<const char*>(&c));
    }
    if (dynamic_cast<const UiGraphic*>(&c)) roles |= UI_GRAPHIC;
    if (dynamic_cast<const CanvasGroup*>(&c)) roles |= CANVAS_GROUP;
    if (dynamic_cast<const RectClip*>(&c)) roles |= RECT_CLIP;
    if (dynamic_cast<const StaticLayer*>(&c)) roles |= STATIC_LAYER;
    if (dynamic_cast<const LayoutController*>(&c)) roles |= LAYOUT_CONTROLLER;
    if (dynamic_cast<const RectTransform*>(&c)) roles |= RECT_TRANSFORM;
    c._roles = roles;
    return roles;
}

}  // namespace Engine
