#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/ObjectTemplate.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "framework/core/UIButtonBase.h"
#include "tween/Handle.h"

namespace Game {

// A button that opens a settings-type screen: it makes its copy of `_screen`
// under the popup layer (once, reused while it lives) and posts EventSettings.
//
// The settings and the pause screen both open on that one event, so each
// opener keeps its screen only while it is itself shown: the home screen's
// opener drops its settings screen when the home screen hides, and the
// stage's opener its pause screen when the stage hides. Only the screen of
// the part of the game in view then hears the event.
//
// `_btnHome` (optional) is handed to a pause screen as its home target.
class UIButtonSettings : public Korvel::Framework::UIButtonBase {
    ENGINE_COMPONENT(Game.UIButtonSettings)

public:
    // The live screen, or nullptr.
    Engine::SceneObject* screen() const { return _copy.get(); }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void Button_OnClick() override;
    void OnDisabled() override;
    void OnDestroying() override;

private:
    void DropScreen();

    Engine::Handle<Engine::ObjectTemplate> _screen;
    Engine::Handle<Engine::Button> _btnHome;
    Engine::Handle<Engine::SceneObject> _copy;
    Tween::Handle _post;
};

}  // namespace Game
