#include "engine/ui/RichText.h"

#include "engine/FieldVisitor.h"

namespace Engine {

void RichText::BindFields(FieldVisitor& v) {
    v.Field("text", _text);
    v.Field("fontSize", fontSize);
    v.Field("color", color);
}

}  // namespace Engine
