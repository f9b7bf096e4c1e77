#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/RichText.h"

namespace Korvel::Framework {

// Base of the components that drive the rich-text UI text on their own object.
class UITextBase : public Engine::Component {
public:
    // The rich text on this object, or nullptr.
    Engine::RichText* text();

protected:
    UITextBase() = default;

    // Sealed: the text is looked up first, then the derived OnTextCreated runs.
    void OnCreated() final;
    virtual void OnTextCreated() {}

private:
    Engine::Handle<Engine::RichText> _text;
};

}  // namespace Korvel::Framework
