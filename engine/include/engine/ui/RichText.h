#pragma once

#include <string>
#include <utility>

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Math.h"

namespace Engine {

class FieldVisitor;

// A UI text with inline markup (bold, colour and size tags), the base that the
// UI canvas work extends with layout and drawing. For now it holds what scripts
// read and set: the text, its font size and its colour.
class RichText : public Component {
    ENGINE_COMPONENT(Engine.RichText)

    RichText() : Component(false) {}

    const std::string& text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }

    float fontSize = 36;
    Color color = Color::Black();

    void BindFields(FieldVisitor& v) override;

private:
    std::string _text;
};

}  // namespace Engine
