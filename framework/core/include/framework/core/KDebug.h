#pragma once

#include <concepts>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Log.h"
#include "engine/Math.h"

namespace Korvel::Framework {

// A message pattern that cannot be filled: a placeholder past the arguments, an
// unclosed or unescaped brace, or a format specifier (not supported).
class FormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A class that declares its dotted full name once, as TYPE_NAME.
template <class T>
concept NamedType = requires {
    { T::TYPE_NAME } -> std::convertible_to<std::string_view>;
};

// Debug output: messages to the engine's log (plain ones at debug level) and
// lines through Engine::DebugDraw.
//
// Messages with arguments are patterns with positional placeholders, {0}, {1}
// ..., optionally aligned ({0,5} pads on the left, {0,-5} on the right); {{ and
// }} stand for braces. A message without arguments is logged as it is, braces
// and all, so text from outside never trips the pattern rules. A pattern that
// does not fit its arguments throws FormatError.
class KDebug {
public:
    // An oriented box for drawing box casts: four front corners relative to the
    // centre; the back corners mirror them through the centre.
    class Box {
    public:
        Box() = default;
        // Front corners at z = -hz: top-left (-hx, hy), top-right (hx, hy),
        // bottom-left (-hx, -hy), bottom-right (hx, -hy).
        Box(Engine::Vec3 origin, Engine::Vec3 halfExtents);
        Box(Engine::Vec3 origin, Engine::Vec3 halfExtents, Engine::Quat orientation);

        Engine::Vec3 localFrontTopLeft() const { return _localFrontTopLeft; }
        Engine::Vec3 localFrontTopRight() const { return _localFrontTopRight; }
        Engine::Vec3 localFrontBottomLeft() const { return _localFrontBottomLeft; }
        Engine::Vec3 localFrontBottomRight() const { return _localFrontBottomRight; }
        Engine::Vec3 origin() const { return _origin; }

        Engine::Vec3 localBackTopLeft() const { return -_localFrontBottomRight; }
        Engine::Vec3 localBackTopRight() const { return -_localFrontBottomLeft; }
        Engine::Vec3 localBackBottomLeft() const { return -_localFrontTopRight; }
        Engine::Vec3 localBackBottomRight() const { return -_localFrontTopLeft; }

        Engine::Vec3 frontTopLeft() const { return _origin + localFrontTopLeft(); }
        Engine::Vec3 frontTopRight() const { return _origin + localFrontTopRight(); }
        Engine::Vec3 frontBottomLeft() const { return _origin + localFrontBottomLeft(); }
        Engine::Vec3 frontBottomRight() const { return _origin + localFrontBottomRight(); }
        Engine::Vec3 backTopLeft() const { return _origin + localBackTopLeft(); }
        Engine::Vec3 backTopRight() const { return _origin + localBackTopRight(); }
        Engine::Vec3 backBottomLeft() const { return _origin + localBackBottomLeft(); }
        Engine::Vec3 backBottomRight() const { return _origin + localBackBottomRight(); }

        // Turns the four front corners about the centre.
        void Rotate(Engine::Quat orientation);

    private:
        Engine::Vec3 _localFrontTopLeft;
        Engine::Vec3 _localFrontTopRight;
        Engine::Vec3 _localFrontBottomLeft;
        Engine::Vec3 _localFrontBottomRight;
        Engine::Vec3 _origin;
    };

    // `message` unchanged, or wrapped as "<color=#RRGGBB>message</color>".
    template <class M>
    static void Log(const M& message) {
        Engine::Log::Debug(Text(message));
    }
    template <class M>
    static void Log(const M& message, Engine::Color color) {
        Engine::Log::Debug(ColorTag(color) + Text(message) + "</color>");
    }
    // `message` filled with the arguments; coloured as above when a colour comes
    // first (a colour right after the message is always taken as the colour).
    template <class A0, class... A>
        requires(!std::same_as<A0, Engine::Color>)
    static void Log(std::string_view message, const A0& arg0, const A&... args) {
        Engine::Log::Debug(Format(message, {Text(arg0), Text(args)...}));
    }
    template <class A0, class... A>
    static void Log(std::string_view message, Engine::Color color, const A0& arg0, const A&... args) {
        Engine::Log::Debug(Format(ColorTag(color) + std::string(message) + "</color>", {Text(arg0), Text(args)...}));
    }
    // "[Full.Type.Name]:" then the filled message, as in Log<Game::DataSettings>("saved {0}", n).
    template <NamedType T, class... A>
    static void Log(std::string_view message, const A&... args) {
        Engine::Log::Debug(Format("[{0}]:", {std::string(T::TYPE_NAME)}) + Filled(message, args...));
    }

    template <class... A>
    static void LogWarning(std::string_view message, const A&... args) {
        Engine::Log::Warning(Filled(message, args...));
    }
    template <class... A>
    static void LogError(std::string_view message, const A&... args) {
        Engine::Log::Error(Filled(message, args...));
    }
    // Log an error when the condition holds (or fails); nothing else happens.
    template <class... A>
    static void AssertIfTrue(bool condition, std::string_view message, const A&... args) {
        if (condition) LogError(message, args...);
    }
    template <class... A>
    static void AssertIfFalse(bool condition, std::string_view message, const A&... args) {
        if (!condition) LogError(message, args...);
    }

    // Debug lines; a duration of 0 lasts one frame.
    static void DrawLine(Engine::Vec3 start, Engine::Vec3 end, Engine::Color color = Engine::Color::White(),
                         float duration = 0);
    static void DrawRay(Engine::Vec3 origin, Engine::Vec3 direction, Engine::Color color = Engine::Color::White(),
                        float duration = 0);
    // A white circle in the XY plane from lines `angleStep` degrees apart.
    // Throws std::invalid_argument unless 0.0036 <= angleStep (at most 100000
    // lines) and it is finite.
    static void DrawCircle(Engine::Vec3 center, float radius, float angleStep);

    // Kept for callers of the box-cast helpers; they draw nothing.
    static void DrawBox(Engine::Vec3 origin, Engine::Vec3 halfExtents, Engine::Quat orientation,
                        Engine::Color color = Engine::Color::White());
    static void DrawBox(const Box& box, Engine::Color color = Engine::Color::White());
    static void DrawBoxCastBox(Engine::Vec3 origin, Engine::Vec3 halfExtents, Engine::Quat orientation,
                               Engine::Vec3 direction, float distance, Engine::Color color = Engine::Color::White());
    static void DrawBoxCastOnHit(Engine::Vec3 origin, Engine::Vec3 halfExtents, Engine::Quat orientation,
                                 Engine::Vec3 direction, float hitInfoDistance,
                                 Engine::Color color = Engine::Color::White());

    // `pattern` with its placeholders filled (rules above).
    static std::string Format(std::string_view pattern, const std::vector<std::string>& args);
    // Six upper-case hexadecimal digits RRGGBB, each channel clamped to 0..1 and rounded.
    static std::string ColorHex(Engine::Color color);

    // How a value reads in a message: text as it is, True/False, numbers in
    // their shortest exact form, vectors and colours as (x, y, ...), enums by
    // number, anything else through its operator<<.
    template <class T>
    static std::string Text(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return value ? "True" : "False";
        } else if constexpr (std::is_pointer_v<T> && std::is_convertible_v<T, std::string_view>) {
            return value ? std::string(value) : std::string();
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(value));
        } else if constexpr (std::is_same_v<T, char>) {
            return std::string(1, value);
        } else if constexpr (std::is_integral_v<T>) {
            return std::to_string(value);
        } else if constexpr (std::is_same_v<T, float>) {
            return FloatText(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            return DoubleText(static_cast<double>(value));
        } else if constexpr (std::is_enum_v<T>) {
            return std::to_string(static_cast<std::underlying_type_t<T>>(value));
        } else if constexpr (std::is_same_v<T, Engine::Vec2>) {
            return "(" + FloatText(value.x) + ", " + FloatText(value.y) + ")";
        } else if constexpr (std::is_same_v<T, Engine::Vec3>) {
            return "(" + FloatText(value.x) + ", " + FloatText(value.y) + ", " + FloatText(value.z) + ")";
        } else if constexpr (std::is_same_v<T, Engine::Color>) {
            return "(" + FloatText(value.r) + ", " + FloatText(value.g) + ", " + FloatText(value.b) + ", " +
                   FloatText(value.a) + ")";
        } else {
            static_assert(requires(std::ostream& out) { out << value; }, "KDebug::Text: no way to write this type");
            std::ostringstream out;
            out << value;
            return out.str();
        }
    }

private:
    static std::string ColorTag(Engine::Color color) { return "<color=#" + ColorHex(color) + ">"; }
    template <class... A>
    static std::string Filled(std::string_view message, const A&... args) {
        if constexpr (sizeof...(A) == 0) return std::string(message);
        else return Format(message, {Text(args)...});
    }
    static std::string FloatText(float value);
    static std::string DoubleText(double value);

    // Where a box cast's box stands on a hit; a direction of length 1e-5 or
    // less counts as none.
    static Engine::Vec3 CastCenterOnCollision(Engine::Vec3 origin, Engine::Vec3 direction, float hitInfoDistance);
    static Engine::Vec3 RotatePointAroundPivot(Engine::Vec3 point, Engine::Vec3 pivot, Engine::Quat rotation);
};

}  // namespace Korvel::Framework
