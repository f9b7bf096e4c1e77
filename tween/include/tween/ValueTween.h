#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>

#include "engine/Object.h"
#include "tween/Handle.h"
#include "tween/Values.h"

namespace Tween {

namespace Detail {
// A setter kept inside the tween itself, so writing a value each frame reaches
// the target without any allocation or indirection through std::function.
constexpr std::size_t BINDING_BYTES = 32;
struct Binding {
    alignas(16) unsigned char bytes[BINDING_BYTES];
};
// Writes `value` through the binding to the object `target`; false when the
// object is gone.
using WriteFn = bool (*)(const Binding& binding, Engine::ObjectId target, const float* value);

struct ValueSetup {
    Engine::ObjectId target;
    WriteFn write = nullptr;
    Binding binding{};
    std::function<void(const float*)> freeWrite;  // for tweens without a target object
    int components = 1;
    float from[4] = {};
    float to[4] = {};
    float duration = 0;
};
Handle CreateValue(ValueSetup& setup);

template <class Set>
void StoreSetter(Binding& b, const Set& set) {
    static_assert(std::is_trivially_copyable_v<Set> && sizeof(Set) <= BINDING_BYTES && alignof(Set) <= 16,
                  "a bound setter must be a member function pointer or a small trivially copyable callable; "
                  "use the To(getter, setter, ...) form for anything else");
    ::new (static_cast<void*>(b.bytes)) Set(set);
}

template <class T, class V, class Set>
bool WriteThrough(const Binding& b, Engine::ObjectId target, const float* value) {
    Engine::Object* object = Engine::Object::Find(target);
    if (!object) return false;
    const Set& set = *std::launder(reinterpret_cast<const Set*>(b.bytes));
    std::invoke(set, *static_cast<T*>(object), ValueTraits<V>::Read(value));
    return true;
}

template <class T, class V, class Set>
Handle MakeBound(const Engine::Handle<T>& target, const V& start, const V& end, Set set, float duration) {
    ValueSetup setup;
    setup.target = target.id();
    setup.write = &WriteThrough<T, V, Set>;
    StoreSetter(setup.binding, set);
    setup.components = ValueTraits<V>::SIZE;
    ValueTraits<V>::Write(start, setup.from);
    ValueTraits<V>::Write(end, setup.to);
    setup.duration = duration;
    return CreateValue(setup);
}

template <class T, class Get>
using ValueOf = std::remove_cvref_t<std::invoke_result_t<Get, T&>>;
}  // namespace Detail

// A tween of one property of an engine object, from its value now to `end`.
// `get` and `set` are member function pointers (&Transform::localScale,
// &Transform::SetLocalScale) or small trivially copyable callables taking the
// object (and the value). The tween holds the object by handle and stops
// without touching it once the object is destroyed. An empty or destroyed
// target gives an empty handle.
template <class T, class Get, class Set>
    requires std::invocable<Get, T&> && TweenableValue<Detail::ValueOf<T, Get>>
Handle To(const Engine::Handle<T>& target, Get get, Set set, Detail::ValueOf<T, Get> end, float duration) {
    T* object = target.get();
    if (!object) return {};
    Detail::ValueOf<T, Get> start = std::invoke(get, *object);
    return Detail::MakeBound(target, start, end, set, duration);
}
template <class T, class Get, class Set>
    requires std::invocable<Get, T&> && TweenableValue<Detail::ValueOf<T, Get>>
Handle To(T* target, Get get, Set set, Detail::ValueOf<T, Get> end, float duration) {
    return To(Engine::Handle<T>(target), get, set, end, duration);
}

// The same with an explicit start value; nothing is read from the object.
template <class T, TweenableValue V, class Set>
Handle FromTo(const Engine::Handle<T>& target, Set set, V start, std::type_identity_t<V> end, float duration) {
    if (!target) return {};
    return Detail::MakeBound(target, start, end, set, duration);
}
template <class T, TweenableValue V, class Set>
Handle FromTo(T* target, Set set, V start, std::type_identity_t<V> end, float duration) {
    return FromTo(Engine::Handle<T>(target), set, start, end, duration);
}

// A tween of any value reached through plain callables (no target object; use
// StopWith when the callables reach into one).
template <class Get, class Set>
    requires std::invocable<Get> && TweenableValue<std::remove_cvref_t<std::invoke_result_t<Get>>>
Handle To(Get get, Set set, std::remove_cvref_t<std::invoke_result_t<Get>> end, float duration) {
    using V = std::remove_cvref_t<std::invoke_result_t<Get>>;
    Detail::ValueSetup setup;
    setup.freeWrite = [set = std::move(set)](const float* v) { std::invoke(set, ValueTraits<V>::Read(v)); };
    setup.components = ValueTraits<V>::SIZE;
    ValueTraits<V>::Write(std::invoke(get), setup.from);
    ValueTraits<V>::Write(end, setup.to);
    setup.duration = duration;
    return Detail::CreateValue(setup);
}

}  // namespace Tween
