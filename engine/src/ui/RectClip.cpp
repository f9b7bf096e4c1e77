/*
 * Gives the clip area: the screen box of the object's RectTransform, or an empty one without it.
 */
#include "engine/ui/RectClip.h"

#include "engine/ui/RectTransform.h"

namespace Engine {

Rect RectClip::screenBox() const {
    const RectTransform* rt = RectTransform::Of(sceneObject());
    return rt ? rt->screenRect() : Rect{};
}

}  // namespace Engine
