#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/ContentRecord.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {

class Component;
class FieldVisitor;

// Authored fields by name. A component, settings asset or plain record lists its
// fields once, in BindFields, and the same code then serves every visitor: the
// content reader (file -> fields), the writer (fields -> description, for copies
// of live objects) and anything else that walks fields.
//
//     void Mover::BindFields(FieldVisitor& v) {
//         Behaviour::BindFields(v);          // a derived type binds its base first
//         v.Field("speed", _speed);
//         v.Field("target", _target);        // Handle<SceneObject>
//         v.Field("waypoints", _waypoints);  // std::vector<Vec3>
//         v.Field("mode", _mode, MODE_NAMES);  // enum by name
//     }
//
// A reader leaves a field that the file does not mention at its C++ default; a
// field in the file that no Field call asks for is an error (typos must not pass).

// A name for an enum value, for enums stored by name in content files.
template <class E>
struct EnumName {
    const char* name;
    E value;
};
struct EnumEntry {
    const char* name;
    int value;
};

// What a reference field may point at: the test applied to a found object and a
// name for messages.
struct ReferenceType {
    std::string name;
    bool (*accepts)(const Object*) = nullptr;
    // A reference to an object's id stands for the object's first component of this type.
    bool isComponent = false;
};

// A readable C++ type name, e.g. "Engine::SceneObject".
std::string TypeDisplayName(const std::type_info& type);

// A value that binds itself in a form of its own (a list, say) rather than as a
// record: `void BindAs(FieldVisitor&, const char* name)`.
template <class T>
concept SelfBinding = requires(T& t, FieldVisitor& v, const char* name) { t.BindAs(v, name); };

template <class T>
concept HasTypeName = requires {
    { T::TYPE_NAME } -> std::convertible_to<const char*>;
};

template <class T>
const ReferenceType& ReferenceTypeOf() {
    static_assert(std::is_base_of_v<Object, T>, "references point at engine objects");
    static const ReferenceType type = [] {
        ReferenceType t;
        if constexpr (HasTypeName<T>) t.name = T::TYPE_NAME;
        else t.name = TypeDisplayName(typeid(T));
        t.accepts = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
        t.isComponent = std::is_base_of_v<Component, T>;
        return t;
    }();
    return type;
}

// A plain struct bound field by field: a `void BindFields(FieldVisitor&)` member
// or a free `void BindFields(FieldVisitor&, T&)` found next to the type.
template <class T>
concept FieldRecord = !std::is_base_of_v<Object, T> &&
                      (requires(T& r, FieldVisitor& v) { r.BindFields(v); } ||
                       requires(T& r, FieldVisitor& v) { BindFields(v, r); });

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    // The primitive kinds. Inside a list `name` is nullptr and the call stands
    // for the list's next element.
    virtual void Field(const char* name, bool& value) = 0;
    virtual void Field(const char* name, int& value) = 0;
    virtual void Field(const char* name, float& value) = 0;
    virtual void Field(const char* name, double& value) = 0;
    virtual void Field(const char* name, std::string& value) = 0;
    virtual void Field(const char* name, Vec2& value) = 0;
    virtual void Field(const char* name, Vec3& value) = 0;
    virtual void Field(const char* name, Color& value) = 0;
    // An engine object: a scene object or component of the same file or copy,
    // or an asset. A reader only stores objects `type` accepts.
    virtual void Reference(const char* name, Object*& target, const ReferenceType& type) = 0;
    // An enum as its number, or by name when `names` is not empty.
    virtual void Enum(const char* name, int& value, std::span<const EnumEntry> names) = 0;

    // Structure. `count` is the list's length: set by a reader from the file,
    // taken from the caller by a writer. False: the field is absent, leave it be.
    // Every Begin that returned true is matched by its End.
    virtual bool BeginList(const char* name, size_t& count) = 0;
    virtual void EndList() = 0;
    virtual bool BeginRecord(const char* name) = 0;
    virtual void EndRecord() = 0;

    // Refuses the value being read or written, at the current place: a reader
    // reports it as a content error naming the file and path.
    [[noreturn]] virtual void Reject(const std::string& problem);

    template <SelfBinding T>
        requires(!FieldRecord<T>)
    void Field(const char* name, T& value) {
        value.BindAs(*this, name);
    }

    // A list whose entries name their own type ({"type": "Dotted.Name", ...
    // fields}); an entry is made anew when its type differs from what the
    // slot holds. A type that is not registered, or not a T, is refused.
    template <class T>
        requires std::is_base_of_v<ContentRecord, T>
    void Field(const char* name, std::vector<std::unique_ptr<T>>& values) {
        size_t count = values.size();
        if (!BeginList(name, count)) return;
        values.resize(count);
        for (auto& v : values) TypedRecord(v);
        EndList();
    }
    template <class T>
        requires std::is_base_of_v<ContentRecord, T>
    void TypedRecord(std::unique_ptr<T>& value) {
        if (!BeginRecord(nullptr)) return;
        std::string type = value ? value->typeName() : "";
        Field("type", type);
        if (!value || type != value->typeName()) {
            std::unique_ptr<ContentRecord> made = ContentRecords::Create(type);
            if (!dynamic_cast<T*>(made.get())) RejectRecordType<T>(type, made != nullptr);
            value.reset(static_cast<T*>(made.release()));
        }
        value->BindFields(*this);
        EndRecord();
    }

    template <class T>
    void Field(const char* name, Handle<T>& handle) {
        Object* target = handle.get();
        Reference(name, target, ReferenceTypeOf<T>());
        handle = Handle<T>(target ? dynamic_cast<T*>(target) : nullptr);
    }

    template <class E>
        requires std::is_enum_v<E>
    void Field(const char* name, E& value) {
        int v = static_cast<int>(value);
        Enum(name, v, {});
        value = static_cast<E>(v);
    }
    template <class E, size_t N>
        requires std::is_enum_v<E>
    void Field(const char* name, E& value, const EnumName<E> (&names)[N]) {
        Field(name, value, std::to_array(names));
    }
    template <class E, size_t N>
        requires std::is_enum_v<E>
    void Field(const char* name, E& value, const std::array<EnumName<E>, N>& names) {
        auto entries = Entries(names);
        int v = static_cast<int>(value);
        Enum(name, v, entries);
        value = static_cast<E>(v);
    }

    template <FieldRecord T>
    void Field(const char* name, T& record) {
        if (!BeginRecord(name)) return;
        if constexpr (requires(T& r, FieldVisitor& v) { r.BindFields(v); }) record.BindFields(*this);
        else BindFields(*this, record);
        EndRecord();
    }

    template <class T>
    void Field(const char* name, std::vector<T>& values) {
        List(name, values, [this](T& element) { Field(nullptr, element); });
    }
    template <class E, size_t N>
        requires std::is_enum_v<E>
    void Field(const char* name, std::vector<E>& values, const EnumName<E> (&names)[N]) {
        List(name, values, [this, &names](E& element) { Field(nullptr, element, names); });
    }
    template <class E, size_t N>
        requires std::is_enum_v<E>
    void Field(const char* name, std::vector<E>& values, const std::array<EnumName<E>, N>& names) {
        List(name, values, [this, &names](E& element) { Field(nullptr, element, names); });
    }
    void Field(const char* name, std::vector<bool>& values) {
        size_t count = values.size();
        if (!BeginList(name, count)) return;
        values.resize(count);
        for (size_t i = 0; i < count; ++i) {
            bool v = values[i];
            Field(nullptr, v);
            values[i] = v;
        }
        EndList();
    }

private:
    template <class T>
    [[noreturn]] void RejectRecordType(const std::string& type, bool registered) {
        auto names = ContentRecords::NamesAccepted([](const ContentRecord* r) { return dynamic_cast<const T*>(r) != nullptr; });
        RejectRecordType(type, registered, names);
    }
    [[noreturn]] void RejectRecordType(const std::string& type, bool registered, const std::vector<std::string>& names);

    template <class V, class F>
    void List(const char* name, V& values, F&& element) {
        size_t count = values.size();
        if (!BeginList(name, count)) return;
        values.resize(count);
        for (auto& v : values) element(v);
        EndList();
    }
    template <class E, size_t N>
    static std::array<EnumEntry, N> Entries(const std::array<EnumName<E>, N>& names) {
        std::array<EnumEntry, N> out{};
        for (size_t i = 0; i < N; ++i) out[i] = {names[i].name, static_cast<int>(names[i].value)};
        return out;
    }
};

// Binds a record through its BindFields member or the free BindFields next to
// its type. For code in a class that has a BindFields member of its own: an
// unqualified call there finds only that member and never the record's.
template <FieldRecord T>
void BindRecordFields(FieldVisitor& visitor, T& record) {
    if constexpr (requires(T& r, FieldVisitor& v) { r.BindFields(v); }) record.BindFields(visitor);
    else BindFields(visitor, record);
}

}  // namespace Engine
