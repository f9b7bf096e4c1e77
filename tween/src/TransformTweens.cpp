/*
 * Builds tweens for a transform's position, scale and rotation by pairing a way to read the
 * current value with a way to write it. Moves and scales go through To: whole vectors use the
 * Transform member functions, single axes use lambdas that read the vector, replace one component
 * and write it back. Rotations read their start angles here, because the shortest end depends on
 * that start, and hand both to Detail::MakeBound.
 */
#include "tween/TransformTweens.h"

#include <cmath>

#include "tween/ValueTween.h"

namespace Tween {

using Engine::Transform;
using Engine::Vec3;
using TransformHandle = Engine::Handle<Transform>;

namespace {

// End angles that each differ from the start by at most half a turn (an exact
// half turn goes the positive way).
Vec3 ShortestEnd(Vec3 start, Vec3 end) {
    // From 350 to 10 the difference is -340, which remainder turns into 20, so the end becomes 370
    // and the tween doesn't sweep back through 180. Ends can therefore lie outside 0 to 360.
    auto near = [](float from, float to) {
        double turn = std::remainder(static_cast<double>(to) - from, 360.0);
        // remainder can return -180 as well as 180 for a half turn; this folds both into 180.
        if (turn <= -180) turn += 360;
        return static_cast<float>(from + turn);
    };
    return {near(start.x, end.x), near(start.y, end.y), near(start.z, end.z)};
}

// Returns a reference so that callers can read or assign the component. It needs a named vector,
// as a temporary can't bind to it.
template <int AXIS>
float& Axis(Vec3& v) {
    if constexpr (AXIS == 0) return v.x;
    else if constexpr (AXIS == 1) return v.y;
    else return v.z;
}

template <int AXIS>
Handle MoveAxis(const TransformHandle& t, float end, float duration) {
    return To(
        t, [](Transform& tr) { Vec3 p = tr.position(); return Axis<AXIS>(p); },
        [](Transform& tr, float v) {
            // The position is read afresh on each write, so changes made meanwhile to the other
            // two axes survive and tweens on different axes can run together.
            Vec3 p = tr.position();
            Axis<AXIS>(p) = v;
            tr.SetPosition(p);
        },
        end, duration);
}

template <int AXIS>
Handle MoveLocalAxis(const TransformHandle& t, float end, float duration) {
    return To(
        t, [](Transform& tr) { Vec3 p = tr.localPosition(); return Axis<AXIS>(p); },
        [](Transform& tr, float v) {
            Vec3 p = tr.localPosition();
            Axis<AXIS>(p) = v;
            tr.SetLocalPosition(p);
        },
        end, duration);
}

template <int AXIS>
Handle ScaleAxis(const TransformHandle& t, float end, float duration) {
    return To(
        t, [](Transform& tr) { Vec3 s = tr.localScale(); return Axis<AXIS>(s); },
        [](Transform& tr, float v) {
            Vec3 s = tr.localScale();
            Axis<AXIS>(s) = v;
            tr.SetLocalScale(s);
        },
        end, duration);
}

}  // namespace

Handle Move(const TransformHandle& t, Vec3 end, float duration) {
    return To(t, &Transform::position, &Transform::SetPosition, end, duration);
}
Handle MoveX(const TransformHandle& t, float end, float duration) { return MoveAxis<0>(t, end, duration); }
Handle MoveY(const TransformHandle& t, float end, float duration) { return MoveAxis<1>(t, end, duration); }
Handle MoveZ(const TransformHandle& t, float end, float duration) { return MoveAxis<2>(t, end, duration); }

Handle MoveLocal(const TransformHandle& t, Vec3 end, float duration) {
    return To(t, &Transform::localPosition, &Transform::SetLocalPosition, end, duration);
}
Handle MoveLocalX(const TransformHandle& t, float end, float duration) { return MoveLocalAxis<0>(t, end, duration); }
Handle MoveLocalY(const TransformHandle& t, float end, float duration) { return MoveLocalAxis<1>(t, end, duration); }
Handle MoveLocalZ(const TransformHandle& t, float end, float duration) { return MoveLocalAxis<2>(t, end, duration); }

// Gives all three axes the same end, so proportions aren't kept: (1, 2, 4) scaled to 2 ends at (2,
// 2, 2).
Handle Scale(const TransformHandle& t, float end, float duration) { return Scale(t, Vec3{end, end, end}, duration); }
Handle Scale(const TransformHandle& t, Vec3 end, float duration) {
    return To(t, &Transform::localScale, &Transform::SetLocalScale, end, duration);
}
Handle ScaleX(const TransformHandle& t, float end, float duration) { return ScaleAxis<0>(t, end, duration); }
Handle ScaleY(const TransformHandle& t, float end, float duration) { return ScaleAxis<1>(t, end, duration); }
Handle ScaleZ(const TransformHandle& t, float end, float duration) { return ScaleAxis<2>(t, end, duration); }

Handle Rotate(const TransformHandle& t, Vec3 endDegrees, float duration, AngleMode mode) {
    Transform* tr = t.get();
    // A target that is already gone yields an empty handle and no tween.
    if (!tr) return {};
    const Vec3 start = tr->eulerAngles();
    // Outside Shortest the end is used as given: 0 to 720 makes two full turns, where Shortest
    // would reduce it to none.
    const Vec3 end = mode == AngleMode::Shortest ? ShortestEnd(start, endDegrees) : endDegrees;
    return Detail::MakeBound(t, start, end, &Transform::SetEulerAngles, duration);
}

Handle RotateLocal(const TransformHandle& t, Vec3 endDegrees, float duration, AngleMode mode) {
    Transform* tr = t.get();
    if (!tr) return {};
    // Start and setter must both be local; a world start would make the rotation jump under a
    // rotated parent.
    const Vec3 start = tr->localEulerAngles();
    const Vec3 end = mode == AngleMode::Shortest ? ShortestEnd(start, endDegrees) : endDegrees;
    return Detail::MakeBound(t, start, end, &Transform::SetLocalEulerAngles, duration);
}

}  // namespace Tween
