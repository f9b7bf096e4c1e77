// Observable values: when setting counts as a change, and what listeners see.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/FieldVisitor.h"
#include "framework/core/KValue.h"

namespace KF = Korvel::Framework;

namespace {

// Collects every value a KValue<T> reports.
template <class T>
struct Recorder {
    // Kept in the order of the calls, repeats included, so its size is the number of
    // notifications.
    std::vector<T> seen;
    void Changed(T v) { seen.push_back(v); }
    // Binds the address of this recorder, so it must stay in place for as long as the value can
    // still notify it.
    Engine::Listener<T> listener() { return Engine::Listener<T>::Bind(this, &Recorder::Changed); }
};

// Starts at `initial`, sets each of `sets` in turn and returns how many
// notifications that caused.
template <class T>
size_t Notifications(T initial, const std::vector<T>& sets) {
    // The initial value goes in through the constructor, before the listener is added, so it is
    // not counted.
    KF::KValue<T> value(initial);
    Recorder<T> r;
    value.eventValueChanged.Add(r.listener());
    // Each set is compared with what the one before left behind: from 3, {4, 4} counts once, for 3
    // to 4, and the second 4 changes nothing.
    for (const T& v : sets) value.SetValue(v);
    return r.seen.size();
}

TEST(KValueTest, WhatCountsAsAChange) {
    // Not-a-number differs from itself under ==, so a plain comparison would notify twice for
    // {nan, nan}. The expected 1 means that not-a-number over not-a-number is no change.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto shared = std::make_shared<int>(1);
    // Holds the same number in another object, which separates comparing references from comparing
    // what they point to.
    auto lookalike = std::make_shared<int>(1);
    struct Case {
        const char* name;
        size_t notifications, expected;
    };
    // The counts are worked out while this table is built; the loop below only compares them. The
    // signed zeros expect 0, where a comparison of bits would give 3.
    const Case cases[] = {
        {"bool set to itself", Notifications(true, {true}), 0},
        {"bool flipped", Notifications(false, {true}), 1},
        {"int set to itself", Notifications(3, {3}), 0},
        {"int changed, then set again", Notifications(3, {4, 4}), 1},
        {"float changed", Notifications(0.5f, {0.25f}), 1},
        {"float not-a-number twice", Notifications(1.0f, {nan, nan}), 1},
        {"float 0 and -0 back and forth", Notifications(0.0f, {-0.0f, 0.0f, -0.0f}), 0},
        {"float from not-a-number to a number", Notifications(nan, {1.0f}), 1},
        {"string set to equal contents", Notifications(std::string("Music"), {std::string("Music")}), 0},
        {"string changed in letter case only", Notifications(std::string("music"), {std::string("Music")}), 1},
        {"reference set to itself", Notifications(shared, {shared}), 0},
        {"reference to an equal-looking other object", Notifications(shared, {lookalike}), 1},
        {"empty reference over empty", Notifications(std::shared_ptr<int>(), {std::shared_ptr<int>()}), 0},
        {"reference over empty", Notifications(std::shared_ptr<int>(), {shared}), 1},
        {"empty over a reference", Notifications(shared, {std::shared_ptr<int>()}), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.notifications, c.expected) << c.name;
}

TEST(KValueTest, AChangeIsStoredFirstThenEachListenerHearsTheNewValueOnceInOrder) {
    KF::KValue<int> value(1);
    std::vector<std::string> calls;
    // Reads the value back from inside the callback. If listeners were called before the value was
    // stored, the text would say "got 2 read 1".
    struct Reader {
        KF::KValue<int>* value;
        std::vector<std::string>* calls;
        const char* name;
        void Changed(int v) {
            calls->push_back(std::string(name) + " got " + std::to_string(v) + " read " + std::to_string(value->value()));
        }
    } first{&value, &calls, "first"}, second{&value, &calls, "second"};
    value.eventValueChanged.Add(Engine::Listener<int>::Bind(&first, &Reader::Changed));
    value.eventValueChanged.Add(Engine::Listener<int>::Bind(&second, &Reader::Changed));
    // Adding an equal listener again does not merge the two: "first" is called twice, and its
    // second call keeps its place after "second".
    value.eventValueChanged.Add(Engine::Listener<int>::Bind(&first, &Reader::Changed));
    value.SetValue(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first got 2 read 2", "second got 2 read 2", "first got 2 read 2"}));
    EXPECT_EQ(value.value(), 2);
}

TEST(KValueTest, SettingFromInsideAListener) {
    struct Case {
        const char* name;
        int reentrantValue;  // what the first listener sets when it hears 2
        std::vector<std::string> expected;
        int finalValue;
    };
    // In the second case A hears 2 and sets 7, so A and B both hear 7 before the outer round
    // reaches B with 2. The last number a listener hears can therefore be older than the stored
    // one, here 2 against 7.
    const Case cases[] = {
        {"the same value again: no further notification", 2, {"A:2", "B:2"}, 2},
        // The nested notification runs in full before the outer one goes on.
        {"a different value: nested notification first", 7, {"A:2", "A:7", "B:7", "B:2"}, 7},
    };
    for (const Case& c : cases) {
        KF::KValue<int> value(1);
        std::vector<std::string> calls;
        struct Party {
            KF::KValue<int>* value;
            std::vector<std::string>* calls;
            const char* name;
            int reentrant;
            void Changed(int v) {
                calls->push_back(std::string(name) + ":" + std::to_string(v));
                // Zero means the party never sets anything. The test for 2 ends the recursion: the
                // nested call brings 7, which sets nothing more.
                if (reentrant && v == 2) value->SetValue(reentrant);
            }
        } a{&value, &calls, "A", c.reentrantValue}, b{&value, &calls, "B", 0};
        value.eventValueChanged.Add(Engine::Listener<int>::Bind(&a, &Party::Changed));
        value.eventValueChanged.Add(Engine::Listener<int>::Bind(&b, &Party::Changed));
        value.SetValue(2);
        EXPECT_EQ(calls, c.expected) << c.name;
        EXPECT_EQ(value.value(), c.finalValue) << c.name;
    }
}

// Walks fields and writes a loaded number into the one it finds.
class LoadingVisitor : public Engine::FieldVisitor {
public:
    using Engine::FieldVisitor::Field;
    std::vector<std::string> names;
    void Field(const char* name, bool&) override { names.emplace_back(name); }
    void Field(const char* name, int&) override { names.emplace_back(name); }
    // The one overload that writes. Its 0.25 differs from the starting 1.0, so a write that went
    // through the change check would have notified.
    void Field(const char* name, float& v) override {
        names.emplace_back(name);
        v = 0.25f;
    }
    void Field(const char* name, double&) override { names.emplace_back(name); }
    void Field(const char* name, std::string&) override { names.emplace_back(name); }
    void Field(const char* name, Engine::Vec2&) override { names.emplace_back(name); }
    void Field(const char* name, Engine::Vec3&) override { names.emplace_back(name); }
    void Field(const char* name, Engine::Color&) override { names.emplace_back(name); }
    void Reference(const char* name, Engine::Object*&, const Engine::ReferenceType&) override { names.emplace_back(name); }
    void Enum(const char* name, int&, std::span<const Engine::EnumEntry>) override { names.emplace_back(name); }
    bool BeginList(const char*, size_t&) override { return false; }
    void EndList() override {}
    // Drops the name it is given, so names holds only those of fields, references and enums.
    bool BeginRecord(const char*) override { return true; }
    void EndRecord() override {}
};

TEST(KValueTest, LoadingFillsTheStoredFieldWithoutNotifying) {
    KF::KValue<float> volume(1.0f);
    Recorder<float> r;
    volume.eventValueChanged.Add(r.listener());
    LoadingVisitor loader;
    // Needs the using-declaration in LoadingVisitor: the overrides there would otherwise hide the
    // base overloads, and none of them takes a KValue.
    loader.Field("soundVolume", volume);
    // The field is reported under the inner name "_value", not "soundVolume".
    EXPECT_EQ(loader.names, std::vector<std::string>{"_value"});
    EXPECT_EQ(volume.value(), 0.25f);
    // The reference gives direct write access, past the comparison and the event that SetValue
    // goes through.
    volume.storedValue() = 0.5f;
    EXPECT_EQ(volume.value(), 0.5f);
    EXPECT_TRUE(r.seen.empty());
}

}  // namespace
