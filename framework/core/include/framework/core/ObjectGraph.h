#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {
class FieldVisitor;
}

namespace Korvel::Framework {

// Object graphs as the data blocks keep them on disk: a tree of records whose
// members are found by name, encoded as CBOR. A record type lists
// its stored members once:
//
//     void DataItemAds::BindFields(ObjectGraphVisitor& v) {
//         v.Field("_datas", _datas);                 // std::map<std::string, ItemAdsConfigData>
//         v.Field("_versionLocal", _versionLocal);   // std::unique_ptr<KValue<int>>
//     }
//
// Reading leaves a member that the data lacks as it is (the C++ default of a
// fresh object) and skips members that no Field call asks for, so data written
// by an older or a newer build of a record still reads. A member whose stored
// kind does not match, and anything that is not such data at all, raise
// ObjectGraphError.
//
// Member kinds: bool, integers (up to 64 bits, signed; unsigned up to 32),
// float, double, std::string, DateTime, enums (as their number), records
// (a BindFields taking ObjectGraphVisitor&, or Engine::FieldVisitor& for types
// that also serve the content files), std::vector, string-keyed std::map and
// std::unordered_map, and std::unique_ptr, std::shared_ptr and std::optional,
// which store nothing as null. Each object is stored where it is referenced:
// two pointers to one object come back as two objects.

// Wall-clock date and time, stored as nanoseconds since 1970-01-01 UTC.
using DateTime = std::chrono::system_clock::time_point;

class ObjectGraphError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ObjectGraphVisitor;

template <class T>
concept GraphRecord = requires(T& r, ObjectGraphVisitor& v) { r.BindFields(v); };
template <class T>
concept FieldVisitorRecord = !GraphRecord<T> && requires(T& r, Engine::FieldVisitor& v) { r.BindFields(v); };

namespace ObjectGraphDetail {

template <class T>
struct SoleTemplateArgument {};
template <template <class> class K, class U>
struct SoleTemplateArgument<K<U>> {
    using type = U;
};

// Builds a fresh member object: with its parameterless constructor, or, for a
// wrapper like KValue<U> that has none, from a value-initialised U (the stored
// members then overwrite what that put in).
template <class T, class Emplace>
void Construct(Emplace&& emplace) {
    if constexpr (std::is_default_constructible_v<T>) {
        emplace();
    } else if constexpr (requires { typename SoleTemplateArgument<T>::type; }) {
        using U = typename SoleTemplateArgument<T>::type;
        static_assert(std::is_constructible_v<T, U>, "a stored member type needs a way to be built fresh");
        emplace(U{});
    } else {
        static_assert(std::is_default_constructible_v<T>, "a stored member type needs a way to be built fresh");
    }
}

template <class T>
struct IsStringMap : std::false_type {};
template <class V, class C, class A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};
template <class V, class H, class E, class A>
struct IsStringMap<std::unordered_map<std::string, V, H, E, A>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class V, class A>
struct IsVector<std::vector<V, A>> : std::true_type {};

template <class T>
struct IsPointer : std::false_type {};
template <class V>
struct IsPointer<std::unique_ptr<V>> : std::true_type {};
template <class V>
struct IsPointer<std::shared_ptr<V>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class V>
struct IsOptional<std::optional<V>> : std::true_type {};

template <class T>
inline constexpr bool ALWAYS_FALSE = false;

}  // namespace ObjectGraphDetail

// Walks a record's members; the reader fills them from stored data, the
// writer turns them into it. Inside a list or a map `name` is nullptr and
// stands for the next element; a map entry's key comes first, by MapEntry.
class ObjectGraphVisitor {
public:
    enum class Presence { Absent, Null, Present };

    virtual ~ObjectGraphVisitor() = default;
    virtual bool isReading() const = 0;

    virtual void Bool(const char* name, bool& value) = 0;
    virtual void Integer(const char* name, int64_t& value) = 0;
    virtual void Real(const char* name, double& value) = 0;
    virtual void Text(const char* name, std::string& value) = 0;
    virtual void Time(const char* name, DateTime& value) = 0;

    // False: the member is absent, leave it be. Every Begin that returned true
    // is matched by its End. A writer takes `count` from the caller and
    // ignores `keys`; a reader sets `count`, and fills `keys` with the map's
    // keys, whose entries it then hands out in that order.
    virtual bool BeginRecord(const char* name) = 0;
    virtual void EndRecord() = 0;
    virtual bool BeginList(const char* name, size_t& count) = 0;
    virtual void EndList() = 0;
    virtual bool BeginMap(const char* name, std::vector<std::string>& keys) = 0;
    virtual void EndMap() = 0;
    virtual void MapEntry(const std::string& key) = 0;
    // A member that may hold nothing. A writer stores null when `hasValue` is
    // false and otherwise expects the value to follow under the same name; a
    // reader says what the data holds, and on Present the value follows.
    virtual Presence Nullable(const char* name, bool hasValue) = 0;

    template <class T>
    void Field(const char* name, T& value);

private:
    template <class V>
    void Pointer(const char* name, V& pointer);
    template <class M>
    void Map(const char* name, M& map);
    template <class L>
    void List(const char* name, L& list);
};

// Runs a record whose members are bound through Engine::FieldVisitor (types
// shared with the content files) against a graph visitor. Engine object
// references cannot be stored and raise ObjectGraphError.
void BindThroughFieldVisitor(ObjectGraphVisitor& visitor, const std::function<void(Engine::FieldVisitor&)>& bind);

// The encoded graph of the record `root`.
std::string WriteObjectGraph(const std::function<void(ObjectGraphVisitor&)>& bindRoot);
// Fills the record `root` from `bytes`; throws ObjectGraphError on anything
// that is not a well-formed graph whose members match.
void ReadObjectGraph(std::string_view bytes, const std::function<void(ObjectGraphVisitor&)>& bindRoot);

template <class T>
std::string WriteObjectGraph(T& root) {
    return WriteObjectGraph([&root](ObjectGraphVisitor& v) { v.Field(nullptr, root); });
}
template <class T>
void ReadObjectGraph(std::string_view bytes, T& root) {
    ReadObjectGraph(bytes, [&root](ObjectGraphVisitor& v) { v.Field(nullptr, root); });
}

template <class T>
void ObjectGraphVisitor::Field(const char* name, T& value) {
    using namespace ObjectGraphDetail;
    if constexpr (std::is_same_v<T, bool>) {
        Bool(name, value);
    } else if constexpr (std::is_integral_v<T>) {
        static_assert(std::is_signed_v<T> || sizeof(T) < sizeof(int64_t), "unsigned 64-bit members are not stored");
        int64_t v = static_cast<int64_t>(value);
        Integer(name, v);
        if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            v > static_cast<int64_t>(std::numeric_limits<T>::max()))
            throw ObjectGraphError(std::string("member \"") + (name ? name : "") + "\": " + std::to_string(v) +
                                   " is out of range");
        value = static_cast<T>(v);
    } else if constexpr (std::is_enum_v<T>) {
        auto number = static_cast<std::underlying_type_t<T>>(value);
        Field(name, number);
        value = static_cast<T>(number);
    } else if constexpr (std::is_floating_point_v<T>) {
        double v = static_cast<double>(value);
        Real(name, v);
        value = static_cast<T>(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        Text(name, value);
    } else if constexpr (std::is_same_v<T, DateTime>) {
        Time(name, value);
    } else if constexpr (IsPointer<T>::value || IsOptional<T>::value) {
        Pointer(name, value);
    } else if constexpr (IsStringMap<T>::value) {
        Map(name, value);
    } else if constexpr (IsVector<T>::value) {
        List(name, value);
    } else if constexpr (GraphRecord<T>) {
        if (!BeginRecord(name)) return;
        value.BindFields(*this);
        EndRecord();
    } else if constexpr (FieldVisitorRecord<T>) {
        if (!BeginRecord(name)) return;
        BindThroughFieldVisitor(*this, [&value](Engine::FieldVisitor& v) { value.BindFields(v); });
        EndRecord();
    } else {
        static_assert(ALWAYS_FALSE<T>, "this member kind is not stored in object graphs");
    }
}

template <class P>
void ObjectGraphVisitor::Pointer(const char* name, P& pointer) {
    using namespace ObjectGraphDetail;
    Presence presence = Nullable(name, static_cast<bool>(pointer));
    if (presence == Presence::Absent) return;
    if (presence == Presence::Null) {
        pointer.reset();
        return;
    }
    if (!pointer) {
        if constexpr (IsOptional<P>::value) {
            using E = typename P::value_type;
            Construct<E>([&pointer](auto&&... args) { pointer.emplace(std::forward<decltype(args)>(args)...); });
        } else if constexpr (std::is_same_v<P, std::unique_ptr<typename P::element_type>>) {
            using E = typename P::element_type;
            Construct<E>([&pointer](auto&&... args) {
                pointer = std::make_unique<E>(std::forward<decltype(args)>(args)...);
            });
        } else {
            using E = typename P::element_type;
            Construct<E>([&pointer](auto&&... args) {
                pointer = std::make_shared<E>(std::forward<decltype(args)>(args)...);
            });
        }
    }
    Field(name, *pointer);
}

template <class M>
void ObjectGraphVisitor::Map(const char* name, M& map) {
    using V = typename M::mapped_type;
    std::vector<std::string> keys;
    if (!BeginMap(name, keys)) return;
    if (isReading()) {
        map.clear();
        for (const std::string& key : keys) {
            auto entry = map.end();
            ObjectGraphDetail::Construct<V>([&](auto&&... args) {
                entry = map.try_emplace(key, std::forward<decltype(args)>(args)...).first;
            });
            MapEntry(key);
            Field(nullptr, entry->second);
        }
    } else {
        for (auto& [key, value] : map) {
            MapEntry(key);
            Field(nullptr, value);
        }
    }
    EndMap();
}

template <class L>
void ObjectGraphVisitor::List(const char* name, L& list) {
    using E = typename L::value_type;
    size_t count = list.size();
    if (!BeginList(name, count)) return;
    if (isReading()) {
        list.clear();
        list.resize(count);
    }
    if constexpr (std::is_same_v<E, bool>) {
        for (size_t i = 0; i < list.size(); ++i) {
            bool element = list[i];
            Field(nullptr, element);
            list[i] = element;
        }
    } else {
        for (E& element : list) Field(nullptr, element);
    }
    EndList();
}

}  // namespace Korvel::Framework
