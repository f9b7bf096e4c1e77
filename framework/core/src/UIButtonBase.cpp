#include "framework/core/UIButtonBase.h"

#include <string>

#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace Korvel::Framework {

Engine::Button* UIButtonBase::button() {
    if (!_button) {
        Engine::SceneObject* object = gameObjectCached();
        Engine::Button* found = object->GetComponent<Engine::Button>();
        if (!found) found = object->GetComponentInChildren<Engine::Button>(false);
        _button = found;
    }
    return _button.get();
}

void UIButtonBase::OnCreated() {
    if (Engine::Button* target = button()) {
        // Ends with this component, so a click after it alone was destroyed
        // reaches nothing. The call goes through the virtual hook, so the most
        // derived override runs.
        _click = target->onClick.Listen(this, &UIButtonBase::Button_OnClick);
    } else {
        Engine::Log::Warning(std::string(typeName()) + " on '" + sceneObject()->path() + "' has no button to listen to");
    }
    OnButtonCreated();
}

}  // namespace Korvel::Framework
