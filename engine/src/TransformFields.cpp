#include "engine/FieldVisitor.h"
#include "engine/Transform.h"

namespace Engine {

// Placement through its accessors; values are only set back when they changed,
// so that visiting (writing a copy, say) does not round a rotation through Euler angles.
void Transform::BindFields(FieldVisitor& v) {
    Vec3 position = localPosition();
    v.Field("position", position);
    if (position != localPosition()) SetLocalPosition(position);
    Vec3 rotation = localEulerAngles();
    v.Field("rotation", rotation);
    if (rotation != localEulerAngles()) SetLocalEulerAngles(rotation);
    Vec3 scale = localScale();
    v.Field("scale", scale);
    if (scale != localScale()) SetLocalScale(scale);
}

}  // namespace Engine
