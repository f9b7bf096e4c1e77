#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace Engine {

// Identity of an engine-owned thing: a slot in the object table and the
// generation the slot had when the thing was made. A reused slot has a new
// generation, so an old id never finds the newcomer.
struct ObjectId {
    uint32_t slot = UINT32_MAX;
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr bool IsNone() const { return slot == UINT32_MAX; }
};

// Base of everything the engine owns: scene objects, components and assets.
// The engine alone deletes them; the program refers to them through Handle<T>.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return _id; }
    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // Looks an id up in the object table: the live object, or nullptr.
    static Object* Find(ObjectId id);
    static size_t liveCount();

private:
    ObjectId _id;
    std::string _name;
};

class EmptyHandleError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Non-owning reference to an engine object. Reads as empty once the engine has
// destroyed the object, also after its slot is reused.
template <class T>
class Handle {
public:
    constexpr Handle() = default;
    constexpr Handle(std::nullptr_t) {}
    Handle(T* object) : _id(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : _id(other.id()) {}

    T* get() const {
        if (_id.IsNone()) return nullptr;
        // The static type was known when the handle was made, and a slot with
        // the same generation holds the same object.
        return static_cast<T*>(Object::Find(_id));
    }
    T* operator->() const {
        T* p = get();
        if (!p) throw EmptyHandleError("use of an empty or destroyed engine object");
        return p;
    }
    T& operator*() const { return *operator->(); }
    // The liveness test: false when empty or destroyed.
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return _id; }
    // Identity comparison (a destroyed object still equals its own old handles).
    bool operator==(const Handle& o) const { return _id == o._id; }
    bool operator==(const T* p) const { return get() == p; }
    void Reset() { _id = {}; }

private:
    ObjectId _id;
};

// "Empty or destroyed": the test the program uses on every stored reference.
template <class T>
bool IsAlive(const Handle<T>& h) { return static_cast<bool>(h); }

// Checked down-cast between handles.
template <class To, class From>
Handle<To> HandleCast(const Handle<From>& h) { return Handle<To>(dynamic_cast<To*>(h.get())); }

}  // namespace Engine
