#pragma once

#include "engine/Component.h"
#include "engine/render/DrawTypes.h"

namespace Engine {

class RectTransform;

// A component that takes part in the layout pass of its object's rectangle:
// BeforePlacing runs before the rectangle is placed from its anchored values
// (to set its size, scale or its children's places), AfterPlacing once it is
// placed (to correct the placement by where it landed on the screen). Both get
// the object's rectangle transform and its parent's rectangle. Controllers of
// one object run in component order; disabled ones are skipped.
class LayoutController : public Component {
public:
    LayoutController() : Component(false) {}

    virtual void BeforePlacing(RectTransform& /*self*/, const Rect& /*parentRect*/) {}
    virtual void AfterPlacing(RectTransform& /*self*/, const Rect& /*parentRect*/) {}
};

}  // namespace Engine
