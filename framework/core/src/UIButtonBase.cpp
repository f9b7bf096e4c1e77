#include "framework/core/UIButtonBase.h"

#include <string>

#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace Korvel::Framework {

namespace {
// Identity of the click listener, with the component as its owner.
const char CLICK_KEY = 0;
}  // namespace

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
    MonoCached::OnCreated();
    Engine::Button* target = button();
    if (!target) {
        Engine::Log::Warning(std::string(typeName()) + " on '" + sceneObject()->path() + "' has no button to listen to");
        return;
    }
    // The listener stays with the button for good. It holds this component by
    // handle, so a click after this component alone was destroyed does nothing.
    // The call goes through the virtual hook, so the most derived override runs.
    Engine::Handle<UIButtonBase> self(this);
    target->onClick.Add(Engine::Listener<>::Make(this, &CLICK_KEY, [self] {
        if (UIButtonBase* live = self.get()) live->Button_OnClick();
    }));
}

}  // namespace Korvel::Framework
