/*
 * Writes values with WriteObjectGraph, reads the bytes back with ReadObjectGraph and checks what
 * returns or which error is raised. A record takes part through BindFields, which names its
 * members and serves both directions. The round trips are a table of closures: each builds a
 * value, passes it through a Holder and compares the result with Same, which looks behind pointers
 * and into containers. The other tests read one record's bytes into a different one, or feed in
 * wrong kinds and damaged bytes, where ObjectGraphError is the one exception allowed.
 */
#include "framework/core/ObjectGraph.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "engine/FieldVisitor.h"
#include "engine/SceneObject.h"
#include "framework/core/KValue.h"

namespace {

using namespace Korvel::Framework;
using std::chrono::nanoseconds;

// A narrow type with a negative member, so the round trip has to keep the sign of the stored
// number.
enum class Tint : int8_t { Red = -3, Blue = 7 };

struct Lock {
    bool isAds = false;
    // The string is the name under which the member is stored and looked up again. Changing it
    // cuts the member off from data written earlier.
    void BindFields(ObjectGraphVisitor& v) { v.Field("isAds", isAds); }
    bool operator==(const Lock&) const = default;
};

struct Nest {
    std::string label;
    std::vector<Lock> locks;
    // A record that can hold another of its own kind; the chain ends where this pointer is null.
    std::unique_ptr<Nest> inner;
    void BindFields(ObjectGraphVisitor& v) {
        v.Field("label", label);
        v.Field("locks", locks);
        v.Field("inner", inner);
    }
};

// A type shared with the content files binds through Engine::FieldVisitor.
struct Placement {
    Engine::Vec2 at;
    Engine::Color tint;
    int layer = 0;
    void BindFields(Engine::FieldVisitor& v) {
        v.Field("at", at);
        v.Field("tint", tint);
        v.Field("layer", layer);
    }
};

// One member, so that every kind is written and read through the same path as
// a block's fields.
template <class T>
struct Holder {
    // Starts as zero or empty, so a member that reading failed to fill shows up as a difference
    // from the written value.
    T value{};
    void BindFields(ObjectGraphVisitor& v) { v.Field("value", value); }
};

// Equality as a round trip must keep it: contents behind pointers, and the
// exact bits of floating-point numbers (NaN, -0).
template <class T>
bool Same(const T& a, const T& b);

// A class template carries the comparison because function templates cannot be partly specialised,
// and the container versions below need that. This general version handles the types that have a
// usable == of their own.
template <class T>
struct Sameness {
    static bool Of(const T& a, const T& b) {
        // With ==, NaN would differ from itself and -0.0 would pass for 0.0. Comparing the bytes
        // gets both right.
        if constexpr (std::is_floating_point_v<T>) {
            return std::memcmp(&a, &b, sizeof(T)) == 0;
        } else {
            return a == b;
        }
    }
};
template <class T>
struct Sameness<std::unique_ptr<T>> {
    static bool Of(const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
        // If either side is null, the two are the same only when both are: null against a set
        // pointer gives true == false, hence not the same. Otherwise the objects are compared, not
        // their addresses, since reading always makes new ones.
        return !a || !b ? !a == !b : Same(*a, *b);
    }
};
template <class T>
struct Sameness<std::shared_ptr<T>> {
    static bool Of(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
        return !a || !b ? !a == !b : Same(*a, *b);
    }
};
template <class T>
struct Sameness<std::optional<T>> {
    static bool Of(const std::optional<T>& a, const std::optional<T>& b) {
        // An unset optional therefore differs from one that holds 0.
        return !a || !b ? !a == !b : Same(*a, *b);
    }
};
template <class T>
struct Sameness<std::vector<T>> {
    static bool Of(const std::vector<T>& a, const std::vector<T>& b) {
        if (a.size() != b.size()) return false;
        // T is named in the call so that an element of vector<bool>, which need not be a real bool
        // reference, is converted to bool instead of being deduced as some proxy type.
        for (size_t i = 0; i < a.size(); ++i)
            if (!Same<T>(a[i], b[i])) return false;
        return true;
    }
};
template <class V>
struct Sameness<std::map<std::string, V>> {
    static bool Of(const std::map<std::string, V>& a, const std::map<std::string, V>& b) {
        // With equal sizes, finding each key of a in b is enough: b has no room for a further one.
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a) {
            auto it = b.find(key);
            if (it == b.end() || !Same(value, it->second)) return false;
        }
        return true;
    }
};
template <class V>
struct Sameness<std::unordered_map<std::string, V>> {
    static bool Of(const std::unordered_map<std::string, V>& a, const std::unordered_map<std::string, V>& b) {
        if (a.size() != b.size()) return false;
        // Looks keys up instead of walking both maps side by side, because two unordered maps with
        // equal contents may list them in different orders.
        for (const auto& [key, value] : a) {
            auto it = b.find(key);
            if (it == b.end() || !Same(value, it->second)) return false;
        }
        return true;
    }
};
template <class V>
struct Sameness<KValue<V>> {
    // Just the held value is compared; anything else a KValue may carry is no part of a round
    // trip.
    static bool Of(const KValue<V>& a, const KValue<V>& b) { return Same(a.value(), b.value()); }
};
template <>
struct Sameness<Nest> {
    static bool Of(const Nest& a, const Nest& b) {
        // The locks use Lock's own ==, while inner goes through Same and so follows the chain down
        // to its null end.
        return a.label == b.label && a.locks == b.locks && Same(a.inner, b.inner);
    }
};
template <>
struct Sameness<Placement> {
    static bool Of(const Placement& a, const Placement& b) {
        return a.at.x == b.at.x && a.at.y == b.at.y && a.tint == b.tint && a.layer == b.layer;
    }
};

// Declared further up and defined here, since the versions of Sameness call it for their elements
// and it needs them in turn.
template <class T>
bool Same(const T& a, const T& b) {
    return Sameness<T>::Of(a, b);
}

// Writes `make()`'s value, reads it into a fresh holder and compares.
template <class T, class Make>
void ExpectRoundTrip(Make make) {
    Holder<T> out;
    out.value = make();
    std::string bytes = WriteObjectGraph(out);
    Holder<T> in;
    ReadObjectGraph(bytes, in);
    EXPECT_TRUE(Same(out.value, in.value));
}

// Hides the type T behind a plain closure, so that values of quite different types fit in one
// table. The caller has to name T, as it cannot be deduced from a lambda.
template <class T>
std::function<void()> RoundTrip(std::function<T()> make) {
    return [make] { ExpectRoundTrip<T>(make); };
}

struct Case {
    const char* name;
    std::function<void()> check;
};

std::unique_ptr<KValue<float>> Observed(float v) { return std::make_unique<KValue<float>>(v); }

const Case ROUND_TRIPS[] = {
    {"bools", RoundTrip<std::vector<bool>>([] { return std::vector<bool>{true, false, true}; })},
    {"int32 extremes", RoundTrip<std::vector<int>>([] { return std::vector<int>{INT32_MIN, -1, 0, INT32_MAX}; })},
    {"int64 extremes",
     RoundTrip<std::vector<int64_t>>([] { return std::vector<int64_t>{INT64_MIN, -(1LL << 40), INT64_MAX}; })},
    {"uint32 top", RoundTrip<uint32_t>([] { return UINT32_MAX; })},
    {"small ints", RoundTrip<std::vector<int8_t>>([] { return std::vector<int8_t>{-128, 127}; })},
    {"floats",
     RoundTrip<std::vector<float>>([] {
         // 1e-45f is so small that it is kept as a denormal; a path that flushed it to zero would
         // be caught, as would one that lost the sign of -0.0f.
         return std::vector<float>{0.1f, -0.0f, 1e-45f, 3.4e38f, INFINITY, -INFINITY, std::nanf("")};
     })},
    {"doubles", RoundTrip<std::vector<double>>([] { return std::vector<double>{0.1, -0.0, 1e308, 5e-324, NAN}; })},
    {"text with zero bytes and UTF-8",
     RoundTrip<std::string>([] { return std::string("a\0b\xC3\xA9\xF0\x9F\x8E\xB5 ", 10); })},
    {"enum by number", RoundTrip<std::vector<Tint>>([] { return std::vector<Tint>{Tint::Red, Tint::Blue}; })},
    {"date-time extremes",
     RoundTrip<std::vector<DateTime>>([] {
         // The third value has digits down to the single nanosecond, so storing it in a coarser
         // unit would lose its tail.
         return std::vector<DateTime>{DateTime::min(), DateTime{}, DateTime(nanoseconds(1'700'000'000'123'456'789)),
                                      DateTime::max()};
     })},
    {"map of records",
     RoundTrip<std::map<std::string, Lock>>([] {
         return std::map<std::string, Lock>{{"", {true}}, {"skin_07", {false}}, {"\xC3\xA9t\xC3\xA9", {true}}};
     })},
    {"map key with a zero byte",
     RoundTrip<std::map<std::string, int>>([] {
         // The length 3 is needed: without it the string would end at the zero byte and become
         // "a", the same key as the second entry. A reader that cuts keys at a zero byte would
         // merge the two in the same way.
         return std::map<std::string, int>{{std::string("a\0b", 3), 1}, {"a", 2}};
     })},
    {"unordered map", RoundTrip<std::unordered_map<std::string, bool>>([] {
         return std::unordered_map<std::string, bool>{{"x", true}, {"y", false}};
     })},
    {"empty map", RoundTrip<std::map<std::string, Lock>>([] { return std::map<std::string, Lock>{}; })},
    {"nested records with lists and a chain",
     RoundTrip<Nest>([] {
         Nest n;
         n.label = "outer";
         n.locks = {{true}, {false}};
         n.inner = std::make_unique<Nest>();
         n.inner->label = "inner";
         // The third record keeps its defaults, so the chain also covers a record with no locks
         // and a null inner.
         n.inner->inner = std::make_unique<Nest>();
         return n;
     })},
    {"KValue", RoundTrip<std::unique_ptr<KValue<std::string>>>([] {
         return std::make_unique<KValue<std::string>>("Vesko");
     })},
    {"map of KValue by pointer", RoundTrip<std::map<std::string, std::unique_ptr<KValue<float>>>>([] {
         std::map<std::string, std::unique_ptr<KValue<float>>> m;
         m["on"] = Observed(1);
         m["off"] = Observed(0);
         // A key with a null value has to come back as an entry. If it were left out, the size
         // check in Sameness would fail.
         m["unset"] = nullptr;
         return m;
     })},
    {"empty pointers", RoundTrip<std::vector<std::unique_ptr<Lock>>>([] {
         std::vector<std::unique_ptr<Lock>> v;
         v.push_back(nullptr);
         v.push_back(std::make_unique<Lock>(Lock{true}));
         // Nulls at both ends show that they keep their places; skipping them would shorten the
         // list and shift the others.
         v.push_back(nullptr);
         return v;
     })},
    {"shared and optional", RoundTrip<std::vector<std::optional<int>>>([] {
         return std::vector<std::optional<int>>{std::nullopt, 5};
     })},
    {"shared pointer", RoundTrip<std::shared_ptr<Lock>>([] { return std::make_shared<Lock>(Lock{true}); })},
    {"content-file record", RoundTrip<Placement>([] {
         return Placement{{1.5f, -2}, {0.25f, 0.5f, 0.75f, 0}, 3};
     })},
    {"list of lists", RoundTrip<std::vector<std::vector<int>>>([] {
         return std::vector<std::vector<int>>{{}, {1}, {2, 3}};
     })},
};

class ObjectGraphRoundTrip : public testing::TestWithParam<Case> {};

TEST_P(ObjectGraphRoundTrip, ComesBackUnchanged) { GetParam().check(); }

INSTANTIATE_TEST_SUITE_P(Kinds, ObjectGraphRoundTrip, testing::ValuesIn(ROUND_TRIPS),
                         [](const testing::TestParamInfo<Case>& info) {
                             // A test name may hold just letters, digits and underscores, so other
                             // characters become '_': "map of records" turns into
                             // "map_of_records". Two table names that differ only in such
                             // characters would collide.
                             std::string name;
                             // The cast in the loop matters because isalnum is undefined for
                             // negative char values.
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// The same record at two points in its life.
struct SettingsV1 {
    std::unique_ptr<KValue<float>> _soundVolume;
    int plays = 0;
    void BindFields(ObjectGraphVisitor& v) {
        v.Field("_soundVolume", _soundVolume);
        v.Field("plays", plays);
    }
};
struct SettingsV2 {
    std::unique_ptr<KValue<float>> _soundVolume;
    std::unique_ptr<KValue<bool>> _vibration;
    // Begins with an entry, so the test can tell "left as it was" from "overwritten with nothing".
    std::map<std::string, Lock> locks{{"kept", {true}}};
    int plays = 0;
    void BindFields(ObjectGraphVisitor& v) {
        v.Field("_soundVolume", _soundVolume);
        v.Field("_vibration", _vibration);
        v.Field("locks", locks);
        v.Field("plays", plays);
    }
};

TEST(ObjectGraph, MembersAreFoundByNameAcrossVersions) {
    SettingsV1 old;
    old._soundVolume = Observed(0);
    old.plays = 9;
    SettingsV2 newer;
    ReadObjectGraph(WriteObjectGraph(old), newer);
    ASSERT_TRUE(newer._soundVolume);
    // The stored volume is 0 and the member was null before, so this tells a stored zero from a
    // missing value: reading made the KValue and gave it the 0.
    EXPECT_EQ(newer._soundVolume->value(), 0.0f);
    EXPECT_EQ(newer.plays, 9);
    EXPECT_FALSE(newer._vibration) << "a member the data lacks stays empty";
    EXPECT_EQ(newer.locks.size(), 1u) << "and keeps the fresh object's value";

    newer._vibration = std::make_unique<KValue<bool>>(true);
    newer.plays = 4;
    SettingsV1 older;
    // The other direction: the data holds _vibration and locks, which SettingsV1 lacks. plays was
    // written after both, so getting 4 shows that they were stepped over without losing the place.
    ReadObjectGraph(WriteObjectGraph(newer), older);
    EXPECT_EQ(older.plays, 4) << "members no one asks for are skipped";
}

TEST(ObjectGraph, StoredNullEmptiesAPointerAndReadingReplacesMaps) {
    SettingsV2 blank;
    blank.locks = {{"only", {false}}};
    // The pointers in blank are null, and null is written as a value. That differs from a member
    // missing from the data, which leaves the target alone.
    std::string bytes = WriteObjectGraph(blank);
    SettingsV2 target;
    target._soundVolume = Observed(1);
    target.locks = {{"kept", {true}}, {"other", {true}}};
    ReadObjectGraph(bytes, target);
    EXPECT_FALSE(target._soundVolume);
    // The two old entries are gone, so a map is replaced and not merged.
    ASSERT_EQ(target.locks.size(), 1u);
    EXPECT_FALSE(target.locks.at("only").isAds);
}

// Encodes a hand-made record in place of one of ours.
template <class Writer>
std::string Encode(Writer write) {
    struct Raw {
        Writer* write;
        void BindFields(ObjectGraphVisitor& v) { (*write)(v); }
    } raw{&write};
    return WriteObjectGraph(raw);
}

// The names match members of SettingsV2, so reading gets as far as the wrong kind. An unknown name
// would just be skipped and nothing would be raised.
TEST(ObjectGraph, MismatchedKindsRaise) {
    struct Mismatch {
        const char* name;
        std::string bytes;
    };
    const Mismatch cases[] = {
        {"text for an int", Encode([](ObjectGraphVisitor& v) {
             std::string s = "9";
             v.Field("plays", s);
         })},
        {"real for an int", Encode([](ObjectGraphVisitor& v) {
             double d = 1.5;
             v.Field("plays", d);
         })},
        {"int beyond int32", Encode([](ObjectGraphVisitor& v) {
             // 1 << 31 is 2147483648, one more than the largest int32, so a reader that cut it
             // down to 32 bits would return a negative number instead of raising.
             int64_t big = int64_t{1} << 31;
             v.Field("plays", big);
         })},
        {"null for an int", Encode([](ObjectGraphVisitor& v) { v.Nullable("plays", false); })},
        {"int for a KValue", Encode([](ObjectGraphVisitor& v) {
             int n = 1;
             v.Field("_soundVolume", n);
         })},
        {"text inside a KValue", Encode([](ObjectGraphVisitor& v) {
             Holder<std::string> wrong;
             if (v.BeginRecord("_soundVolume")) {
                 // The outer shape is right, a record with _value in it. What fails is the kind
                 // inside: text where SettingsV2 holds a float.
                 v.Field("_value", wrong.value);
                 v.EndRecord();
             }
         })},
        {"list for a map", Encode([](ObjectGraphVisitor& v) {
             std::vector<int> list{1};
             v.Field("locks", list);
         })},
        {"bool for a record in a map", Encode([](ObjectGraphVisitor& v) {
             // The map itself is what locks expects; the error has to come from its value, where a
             // Lock record should stand.
             std::map<std::string, bool> m{{"a", true}};
             v.Field("locks", m);
         })},
    };
    for (const Mismatch& c : cases) {
        // Fresh for each case, since a read that throws may have filled some members already.
        SettingsV2 target;
        EXPECT_THROW(ReadObjectGraph(c.bytes, target), ObjectGraphError) << c.name;
    }
    Holder<int> notARecord{5};
    // Writes the bare int, not the Holder around it, so the data has no names at its top level for
    // ReadObjectGraph to look up.
    std::string bytes = WriteObjectGraph(notARecord.value);
    EXPECT_THROW(ReadObjectGraph(bytes, notARecord), ObjectGraphError) << "the root must be a record";
}

TEST(ObjectGraph, DamagedInputRaisesOnlyObjectGraphError) {
    SettingsV2 sample;
    sample._soundVolume = Observed(0.5f);
    sample.locks = {{"a", {true}}, {"b", {false}}};
    std::string good = WriteObjectGraph(sample);

    std::vector<std::string> inputs;
    // Every cut of the good bytes, from nothing up to one byte short. None may pass as a smaller
    // but complete record.
    for (size_t n = 0; n < good.size(); ++n) inputs.push_back(good.substr(0, n));
    // Here the record is complete, but bytes left over behind it are an error too.
    inputs.push_back(good + '\0');
    // Nesting far past any real record: the decoder must stop, not overflow the stack.
    inputs.push_back(std::string(200000, '\x81'));
    std::string deepMaps;
    // Each repeat is a map with one entry, x, whose value is the next repeat. SettingsV2 has no
    // member x, so this depth sits in data that no one asks for, and the limit has to hold there
    // as well.
    for (int i = 0; i < 100000; ++i) deepMaps += "\xa1\x61x";
    inputs.push_back(deepMaps);
    // A list that claims four billion elements.
    inputs.push_back("\xa1\x65locks\x9a\xff\xff\xff\xff");
    // A tag, which our data never holds.
    inputs.push_back("\xc1\x00");
    for (const std::string& input : inputs) {
        SettingsV2 target;
        EXPECT_THROW(ReadObjectGraph(input, target), ObjectGraphError) << "input of " << input.size() << " bytes";
    }

    // A fixed seed gives the same 500 inputs on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (int i = 0; i < 500; ++i) {
        std::string noise(random() % 64, '\0');
        for (char& c : noise) c = static_cast<char>(random());
        SettingsV2 target;
        // Noise may by chance be a readable record, so a throw is allowed but not demanded. Any
        // other exception type leaves the try block and fails the test.
        try {
            ReadObjectGraph(noise, target);
        } catch (const ObjectGraphError&) {
        }
    }
}

TEST(ObjectGraph, EngineReferencesAreNotStored) {
    struct Pointing {
        Engine::Handle<Engine::SceneObject> target;
        void BindFields(Engine::FieldVisitor& v) { v.Field("target", target); }
    };
    // The handle was never set, and writing still raises: the kind of member is refused, not a
    // particular value. The Holder puts it one record down, so the error must also come through
    // from a nested record.
    Holder<Pointing> holder;
    EXPECT_THROW(WriteObjectGraph(holder), ObjectGraphError);
}

}  // namespace
