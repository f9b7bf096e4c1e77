/*
 * Caches the object's RichText, looking again while none is held, then runs OnTextCreated on
 * creation.
 */
#include "framework/core/UITextBase.h"

#include "engine/SceneObject.h"

namespace Korvel::Framework {

Engine::RichText* UITextBase::text() {
    if (!_text) _text = sceneObject()->GetComponent<Engine::RichText>();
    return _text.get();
}

void UITextBase::OnCreated() {
    _text = text();
    OnTextCreated();
}

}  // namespace Korvel::Framework
