#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Object.h"

namespace Engine {

// Operations of engine objects by name, so that content can say what a UI
// event calls ({"target": {"ref": "quitPopup"}, "call": "SpawnPopup"}).
// An operation registered for a class serves its subclasses too. Each library
// registers its operations beside its content types, at start-up.
namespace Operations {

using Call = std::function<void(Object&)>;

void RegisterCall(std::string_view name, bool (*accepts)(const Object*), Call call);

template <class T>
void Register(std::string_view name, void (T::*method)()) {
    static_assert(std::is_base_of_v<Object, T>);
    RegisterCall(
        name, [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; },
        [method](Object& o) { (static_cast<T&>(o).*method)(); });
}
// For operations whose result the caller of a UI event has no use for.
template <class T, class R>
    requires(!std::is_void_v<R>)
void Register(std::string_view name, R (T::*method)()) {
    static_assert(std::is_base_of_v<Object, T>);
    RegisterCall(
        name, [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; },
        [method](Object& o) { (void)(static_cast<T&>(o).*method)(); });
}

// What `name` does on `target`: its own operation, or, for a scene object
// without one, that of its first component that has it. `receiver` is set to
// the object the call goes to. nullptr when none has it.
const Call* Find(Object* target, std::string_view name, Object** receiver = nullptr);

}  // namespace Operations
}  // namespace Engine
