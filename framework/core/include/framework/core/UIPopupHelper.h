#pragma once

#include "engine/Transform.h"

namespace Korvel::Framework {

// Static access to the popup layer: the transform under which popups, the
// tutorial frame, toasts and effects are placed.
class UIPopupHelper {
public:
    UIPopupHelper() = delete;

    // The popup layer, or nullptr until one is set. Held as a handle, so a
    // layer that was destroyed reads as unset instead of dangling.
    static Engine::Transform* popupRoot();
    // nullptr unsets it.
    static void SetPopupRoot(Engine::Transform* root);
};

}  // namespace Korvel::Framework
