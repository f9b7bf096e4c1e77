/*
 * Turns values into message text and sends debug shapes to the engine's DebugDraw. Format expands
 * numbered placeholders in one pass over the pattern, using ReadNumber for the digits and Fail for
 * errors, while ColorHex, FloatText and DoubleText produce strings that can serve as its
 * arguments. The cast helpers share CastCenterOnCollision to find where a moved box ends up. Box
 * keeps its corners relative to its origin, so turning it leaves its position alone.
 */
#include "framework/core/KDebug.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "DebugCircle.h"
#include "engine/DebugDraw.h"

namespace Korvel::Framework {

using Engine::Color;
using Engine::Quat;
using Engine::Vec3;

namespace {

// Alignments beyond this are mistakes that would allocate without bound.
constexpr long MAX_ALIGNMENT = 1000000;

// Being noreturn, it lets Format use each check as a guard: nothing after a failed check runs, and
// no half-built message is returned.
[[noreturn]] void Fail(std::string_view pattern, const std::string& problem) {
    throw FormatError("message pattern \"" + std::string(pattern) + "\": " + problem);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads digits at `i`; false when there are none or the number exceeds `limit`.
bool ReadNumber(std::string_view s, size_t& i, long limit, long& out) {
    size_t start = i;
    out = 0;
    while (i < s.size() && IsDigit(s[i])) {
        out = out * 10 + (s[i] - '0');
        // Testing after each digit stops `out` before a long run of digits can overflow it. The
        // limit itself is accepted: with limit 2, "2" passes and "3" fails.
        if (out > limit) return false;
        ++i;
    }
    return i > start;
}

// Clamps before scaling, so lround sees only values between 0 and 1: 0.5 becomes 127.5, which
// rounds to 128.
int Channel(float c) {
    if (!(c > 0)) return 0;  // also NaN
    if (c >= 1) return 255;
    return static_cast<int>(std::lround(c * 255.0f));
}

// to_chars without a precision writes the fewest digits that read back as the same value. F must
// stay the caller's type: 0.1f gives "0.1", but widened to double it would give
// "0.10000000149011612". For float and double the text fits well within 64 bytes.
template <class F>
std::string ShortestText(F value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

}  // namespace

// ---- Box ------------------------------------------------------------------------------

KDebug::Box::Box(Vec3 origin, Vec3 halfExtents)
    : _localFrontTopLeft{-halfExtents.x, halfExtents.y, -halfExtents.z},
      _localFrontTopRight{halfExtents.x, halfExtents.y, -halfExtents.z},
      _localFrontBottomLeft{-halfExtents.x, -halfExtents.y, -halfExtents.z},
      _localFrontBottomRight{halfExtents.x, -halfExtents.y, -halfExtents.z},
      _origin(origin) {}

// The delegated constructor has to fill the corners first, since Rotate turns whatever they hold.
KDebug::Box::Box(Vec3 origin, Vec3 halfExtents, Quat orientation) : Box(origin, halfExtents) { Rotate(orientation); }

// Turns the stored corners in place, so successive calls add up instead of replacing the earlier
// orientation.
void KDebug::Box::Rotate(Quat orientation) {
    const Vec3 zero;
    _localFrontTopLeft = RotatePointAroundPivot(_localFrontTopLeft, zero, orientation);
    _localFrontTopRight = RotatePointAroundPivot(_localFrontTopRight, zero, orientation);
    _localFrontBottomLeft = RotatePointAroundPivot(_localFrontBottomLeft, zero, orientation);
    _localFrontBottomRight = RotatePointAroundPivot(_localFrontBottomRight, zero, orientation);
}

// ---- messages -------------------------------------------------------------------------

std::string KDebug::Format(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        // Only a '}' outside a placeholder gets here, because a placeholder's own closing brace is
        // consumed further down.
        if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            Fail(pattern, "a '}' at " + std::to_string(i) + " closes nothing (write }} for a brace)");
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // `start` stays on the '{' for the error messages while `i` moves on to the number.
        const size_t start = i++;
        long index = 0;
        // The limit is inclusive, so with two arguments {2} passes here and is caught by the range
        // check below, while {3} already fails here.
        if (!ReadNumber(pattern, i, static_cast<long>(args.size()), index))
            Fail(pattern, "the placeholder at " + std::to_string(start) + " needs an argument number below " +
                              std::to_string(args.size()));
        long alignment = 0;
        bool left = false;
        if (i < pattern.size() && pattern[i] == ',') {
            ++i;
            if (i < pattern.size() && pattern[i] == '-') {
                left = true;
                ++i;
            }
            if (!ReadNumber(pattern, i, MAX_ALIGNMENT, alignment))
                Fail(pattern, "the placeholder at " + std::to_string(start) + " has a bad alignment");
        }
        // Tested before the closing brace, so that {0:F2} reports the specifier and not an
        // unclosed placeholder.
        if (i < pattern.size() && pattern[i] == ':')
            Fail(pattern, "the placeholder at " + std::to_string(start) + " has a format specifier, which is not supported");
        if (i >= pattern.size() || pattern[i] != '}')
            Fail(pattern, "the placeholder at " + std::to_string(start) + " is not closed");
        ++i;
        if (index >= static_cast<long>(args.size()))
            Fail(pattern, "placeholder {" + std::to_string(index) + "} but " + std::to_string(args.size()) +
                              (args.size() == 1 ? " argument" : " arguments"));
        const std::string& arg = args[static_cast<size_t>(index)];
        // Comparing first keeps the unsigned subtraction from wrapping when the argument is the
        // longer one; such an argument is kept whole. With "ab", {0,5} puts three spaces before it
        // and {0,-5} three after it. Widths count bytes.
        size_t pad = static_cast<size_t>(alignment) > arg.size() ? static_cast<size_t>(alignment) - arg.size() : 0;
        if (!left) out.append(pad, ' ');
        out += arg;
        if (left) out.append(pad, ' ');
    }
    return out;
}

std::string KDebug::ColorHex(Color color) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string hex;
    // Alpha is left out. Each channel gives two digits, high half first: 128 splits into 8 and 0,
    // so "80".
    for (float c : {color.r, color.g, color.b}) {
        int v = Channel(c);
        hex += DIGITS[v >> 4];
        hex += DIGITS[v & 15];
    }
    return hex;
}

std::string KDebug::FloatText(float value) { return ShortestText(value); }
std::string KDebug::DoubleText(double value) { return ShortestText(value); }

// ---- lines ----------------------------------------------------------------------------

void KDebug::DrawLine(Vec3 start, Vec3 end, Color color, float duration) {
    Engine::DebugDraw::Line(start, end, color, duration);
}

void KDebug::DrawRay(Vec3 origin, Vec3 direction, Color color, float duration) {
    Engine::DebugDraw::Ray(origin, direction, color, duration);
}

void KDebug::DrawCircle(Vec3 center, float radius, float angleStep) {
    DebugCircle::Draw("KDebug::DrawCircle", center, radius, angleStep, DebugCircle::Plane::XY,
                      [](Vec3 a, Vec3 b) { Engine::DebugDraw::Line(a, b, Color::White(), 0); });
}

void KDebug::DrawBox(Vec3, Vec3, Quat, Color) {}
void KDebug::DrawBox(const Box&, Color) {}

void KDebug::DrawBoxCastBox(Vec3 origin, Vec3 halfExtents, Quat orientation, Vec3 direction, float distance,
                            Color color) {
    DrawBox(origin, halfExtents, orientation, color);
    DrawBox(CastCenterOnCollision(origin, direction, distance), halfExtents, orientation, color);
}

void KDebug::DrawBoxCastOnHit(Vec3 origin, Vec3 halfExtents, Quat orientation, Vec3 direction, float hitInfoDistance,
                              Color color) {
    DrawBox(CastCenterOnCollision(origin, direction, hitInfoDistance), halfExtents, orientation, color);
}

// The direction is normalised first, so its length does not stretch the distance: direction (0, 0,
// 2) with distance 5 moves the origin by (0, 0, 5). A length of 1e-5 or less falls back to Vec3{},
// which avoids a division by zero.
Vec3 KDebug::CastCenterOnCollision(Vec3 origin, Vec3 direction, float hitInfoDistance) {
    float length = direction.Length();
    Vec3 unit = length > 1e-5f ? direction * (1.0f / length) : Vec3{};
    return origin + unit * hitInfoDistance;
}

Vec3 KDebug::RotatePointAroundPivot(Vec3 point, Vec3 pivot, Quat rotation) {
    return pivot + rotation.Rotate(point - pivot);
}

}  // namespace Korvel::Framework
