/*
 * Quaternion rotations and their conversion to and from Euler angles in degrees. FromEuler and
 * ToEuler share one order, Y * X * Z, so a change to one must be matched in the other.
 */
#include "engine/Math.h"

#include <numbers>

namespace Engine {

namespace {
constexpr float DEG = std::numbers::pi_v<float> / 180.0f;

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input: -90 stays -90 here and becomes 270.
    if (d < 0) d += 360.0f;
    if (d >= 360.0f - 1e-4f) d = 0;  // 359.99998 reads as 0, not as a near-full turn
    return d;
}
}  // namespace

Quat Quat::AxisAngle(Vec3 axis, float degrees) {
    float len = axis.Length();
    if (len == 0) return Identity();
    float half = degrees * DEG * 0.5f;
    // Dividing by the length here means the axis need not be normalised.
    float s = std::sin(half) / len;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quat Quat::FromEuler(Vec3 d) {
    // The right-hand factor acts first: z, then x, then y.
    return AxisAngle({0, 1, 0}, d.y) * AxisAngle({1, 0, 0}, d.x) * AxisAngle({0, 0, 1}, d.z);
}

Vec3 Quat::ToEuler() const {
    // Inverse of Y * X * Z: read the rotation matrix's terms.
    float sinX = 2.0f * (w * x - y * z);
    Vec3 out;
    if (std::fabs(sinX) >= 0.99999f) {
        // Gimbal lock: put the whole turn into y.
        out.x = std::copysign(90.0f, sinX);
        // At x = 90 only y - z can be recovered, and at x = -90 only y + z; that value goes into
        // y, with z set to 0.
        out.y = std::atan2(2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) / DEG;
        out.y = -out.y;
        out.z = 0;
    } else {
        out.x = std::asin(sinX) / DEG;
        out.y = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) / DEG;
        out.z = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) / DEG;
    }
    return {Wrap360(out.x), Wrap360(out.y), Wrap360(out.z)};
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w,
            w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::Rotate(Vec3 v) const {
    // v' = q v q^-1, expanded.
    Vec3 u{x, y, z};
    auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    // This short form holds only for a unit quaternion.
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

}  // namespace Engine
