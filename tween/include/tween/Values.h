/*
 * Flattens each animatable value into plain floats and rebuilds it: To and FromTo store both ends
 * with Write, and the setter wrappers call Read on the floats they are handed.
 */
#pragma once

#include "engine/Math.h"

namespace Tween {

// The value types a tween can animate, seen as up to four floats that are
// interpolated one by one.
template <class V>
struct ValueTraits;

template <>
struct ValueTraits<float> {
    static constexpr int SIZE = 1;
    static void Write(float v, float* out) { out[0] = v; }
    static float Read(const float* in) { return in[0]; }
};

template <>
struct ValueTraits<Engine::Vec2> {
    static constexpr int SIZE = 2;
    static void Write(Engine::Vec2 v, float* out) { out[0] = v.x; out[1] = v.y; }
    static Engine::Vec2 Read(const float* in) { return {in[0], in[1]}; }
};

template <>
struct ValueTraits<Engine::Vec3> {
    static constexpr int SIZE = 3;
    static void Write(Engine::Vec3 v, float* out) { out[0] = v.x; out[1] = v.y; out[2] = v.z; }
    static Engine::Vec3 Read(const float* in) { return {in[0], in[1], in[2]}; }
};

template <>
struct ValueTraits<Engine::Color> {
    // Fills ValueSetup's from[4] and to[4] completely; a larger SIZE would need longer arrays
    // there.
    static constexpr int SIZE = 4;
    static void Write(Engine::Color v, float* out) { out[0] = v.r; out[1] = v.g; out[2] = v.b; out[3] = v.a; }
    static Engine::Color Read(const float* in) { return {in[0], in[1], in[2], in[3]}; }
};

// The primary template is declared but never defined, so a type without a specialization, such as
// int, fails the constraint.
template <class V>
concept TweenableValue = requires { ValueTraits<V>::SIZE; };

}  // namespace Tween
