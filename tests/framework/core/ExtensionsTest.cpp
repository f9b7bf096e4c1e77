/*
 * Exercises the collection, scene-object, transform, camera, rectangle, colour and vector helpers
 * against hand-worked results. Pure value helpers run as plain tests; helpers that touch scene
 * objects run on a fixture that sets up a clean world and an empty scene first. Many tests loop
 * over a table of cases and pass the case's name or input to the checks, so a failure says which
 * row broke. Hook order is observed through components that write to a log owned by the fixture,
 * and a test must step the world before it can expect deferred destruction. The random generator,
 * the screen size and the content root are shared state, so tests seed, restore or set them as
 * they need.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <variant>
#include <vector>

#include "engine/Camera.h"
#include "engine/ColorRect.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "framework/core/ArrayExtensions.h"
#include "framework/core/CameraExtensions.h"
#include "framework/core/ColorExtensions.h"
#include "framework/core/GameObjectExtensions.h"
#include "framework/core/ListExtensions.h"
#include "framework/core/RectTransformExtensions.h"
#include "framework/core/SpriteRendererExtensions.h"
#include "framework/core/TransformExtensions.h"
#include "framework/core/Vector2Extensions.h"
#include "framework/core/Vector2IntExtensions.h"
#include "framework/core/Vector3Extensions.h"

#include "CleanWorldTest.h"

using namespace Korvel::Framework;
using Engine::Quat;
using Engine::SceneObject;
using Engine::Transform;
using Engine::Vec2;
using Engine::Vec3;

namespace {

// The tolerance is absolute and applies to each component separately, so it suits the small
// coordinates used here; values in the thousands would run into float rounding. It is also used
// for Euler triples, where it does not treat 359.99 and 0 as close.
void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

// Angles compared on the circle: 359.99 and 0 are neighbours.
void ExpectAngle(float actual, float expected, const std::string& what) {
    // Folds the difference into one turn and then takes the shorter way round. For 359.995 against
    // 0, d is 359.995 and 360 - d is 0.005, which is under the bound.
    float d = std::fmod(std::fabs(actual - expected), 360.0f);
    EXPECT_LT(std::min(d, 360.0f - d), 1e-2f) << what << ": " << actual << " vs " << expected;
}

// Writes its object's name to a shared log when its hooks run.
class Recorder : public Engine::Component {
public:
    // The log is borrowed, not owned. It must outlive the component, because the hooks write
    // through this pointer whenever the object changes state or is destroyed.
    explicit Recorder(std::vector<std::string>* log) : _log(log) {}

protected:
    // Each entry is a verb, one space and the object's name, such as "enabled A". Entries()
    // filters on that verb and space, so changing the wording here means changing the prefixes in
    // the hierarchy tests.
    void OnEnabled() override { _log->push_back("enabled " + sceneObject()->name()); }
    void OnDisabled() override { _log->push_back("disabled " + sceneObject()->name()); }
    void OnDestroying() override { _log->push_back("destroyed " + sceneObject()->name()); }

private:
    std::vector<std::string>* _log;
};

// Carries no data or hooks; it gives RemoveComponent a type that a new object holds only if the
// test adds it.
class Marker : public Engine::Component {};

// Base for the tests that need live objects. The test-suite names declared below are aliases of
// this one class, so they share its set-up and helpers while reporting under separate names.
class SceneFixture : public CleanWorldTest {
protected:
    void SetUp() override {
        // The base set-up goes first so that the new scene is created in the world it has
        // prepared.
        CleanWorldTest::SetUp();
        Engine::Scenes::CreateEmpty("Extensions");
    }
    void TearDown() override {
        CleanWorldTest::TearDown();
    }

    // A parent with children named `names`, each recording its hooks to `log`.
    SceneObject* ParentWithChildren(std::initializer_list<const char*> names) {
        SceneObject* parent = SceneObject::Create("Parent");
        // Only the children get a Recorder, so the parent's own state changes never show up in the
        // log.
        for (const char* name : names) SceneObject::Create(name, parent)->AddComponent<Recorder>(&log);
        // Drops whatever the hooks wrote while the children were being built, so a test sees only
        // the effects of the call it makes. A second call in the same test also discards the
        // entries of the first.
        log.clear();
        return parent;
    }
    // Returns the names behind one verb, in the order logged: with the prefix "disabled ", the
    // entry "disabled C" yields "C". This lets one log hold several kinds of event and still be
    // checked one kind at a time.
    std::vector<std::string> Entries(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : log)
            if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(prefix.size()));
        return out;
    }
    // Lists direct children only, by sibling index, which makes it a check of order as well as of
    // membership.
    static std::vector<std::string> ChildNames(SceneObject* o) {
        std::vector<std::string> names;
        for (size_t i = 0; i < o->childCount(); ++i) names.push_back(o->GetChild(i)->name());
        return names;
    }

    // Recorders hold a pointer to this member, so it has to stay at a fixed address for as long as
    // their objects live. As a fixture member it still exists while TearDown runs.
    std::vector<std::string> log;
};

using HierarchyTest = SceneFixture;
using TransformExtensionsTest = SceneFixture;
using SpriteRendererExtensionsTest = SceneFixture;

// ---- arrays and lists ------------------------------------------------------------------

TEST(ArrayExtensionsTest, LoopAndClampIndexesWrapAndClamp) {
    const std::vector<int> five{10, 20, 30, 40, 50};
    struct Case {
        int index;
        int loopIndex;
    };
    // Wrapping must give a non-negative index, which a bare % does not: -6 % 5 is -1 in C++, and
    // the expected index is 4. At the extremes, INT_MAX is 2 above a multiple of 5, and INT_MIN %
    // 5 is -3, which also wraps to 2. Neither may overflow on the way.
    for (Case c : {Case{0, 0}, {4, 4}, {5, 0}, {6, 1}, {11, 1}, {-1, 4}, {-5, 0}, {-6, 4}, {-11, 4},
                   {INT_MAX, 2}, {INT_MIN, 2}}) {
        EXPECT_EQ(ArrayExtensions::GetLoopIndex(five, c.index), c.loopIndex) << c.index;
        EXPECT_EQ(ArrayExtensions::GetLoop(five, c.index), five[static_cast<size_t>(c.loopIndex)]) << c.index;
        EXPECT_EQ(ListExtensions::GetLoop(five, c.index), five[static_cast<size_t>(c.loopIndex)]) << c.index;
    }

    const std::vector<std::string> three{"a", "b", "c"};
    struct Clamp {
        int index;
        const char* element;
    };
    // Past the end gives the last element and below zero gives the first. For size 3, index 3 is
    // the nearest one outside and becomes 2, while INT_MIN shows that the comparison is done on
    // signed values.
    for (Clamp c : {Clamp{99, "c"}, {3, "c"}, {2, "c"}, {1, "b"}, {0, "a"}, {-4, "a"}, {INT_MIN, "a"}}) {
        EXPECT_EQ(ArrayExtensions::GetClamp(three, c.index), c.element) << c.index;
        EXPECT_EQ(ListExtensions::GetClamp(three, c.index), c.element) << c.index;
    }
}

TEST(ArrayExtensionsTest, SetLoopStoresAtTheWrappedIndexAndAccessIsByReference) {
    std::vector<int> a{1, 2, 3};
    // With three elements, -1 wraps to index 2 and 4 wraps to index 1, so the two stores turn {1,
    // 2, 3} into {1, 20, 30}.
    ArrayExtensions::SetLoop(a, -1, 30);
    ListExtensions::SetLoop(a, 4, 20);
    EXPECT_EQ(a, (std::vector<int>{1, 20, 30}));
    // Assigning through the result works only if First and Last return references to the stored
    // elements; a returned copy would leave the vector as it was.
    ArrayExtensions::First(a) = 10;
    ListExtensions::Last(a) = 300;
    EXPECT_EQ(a, (std::vector<int>{10, 20, 300}));
    std::deque<int> d{7, 8};  // any indexed list
    EXPECT_EQ(ListExtensions::GetLoop(d, -1), 8);
}

// With size 0 there is no last index to clamp to, and wrapping would divide by zero, so an empty
// collection has to be caught before any index arithmetic.
TEST(ArrayExtensionsTest, EmptyCollectionsThrowInsteadOfReadingPastTheEnd) {
    std::vector<int> empty;
    EXPECT_THROW(ArrayExtensions::First(empty), std::out_of_range);
    EXPECT_THROW(ArrayExtensions::Last(empty), std::out_of_range);
    EXPECT_THROW(ArrayExtensions::GetClamp(empty, 0), std::out_of_range);
    EXPECT_THROW(ArrayExtensions::GetLoop(empty, 0), std::out_of_range);
    EXPECT_THROW(ArrayExtensions::SetLoop(empty, 0, 1), std::out_of_range);
    EXPECT_THROW(ArrayExtensions::GetLoopIndex(empty, 3), std::out_of_range);
    EXPECT_THROW(ArrayExtensions::GetRandom(empty), std::out_of_range);
    EXPECT_THROW(ListExtensions::GetRandom(empty), std::out_of_range);
    EXPECT_THROW(ListExtensions::First(empty), std::out_of_range);
}

TEST(ArrayExtensionsTest, GetRandomDrawsEveryElementFromTheSharedGenerator) {
    // A fixed seed makes the draws the same on each run, so the count check below cannot fail now
    // and then by chance.
    Engine::Random::InitState(11);
    const std::vector<int> a{0, 1, 2, 3};
    std::vector<int> seen(4, 0);
    // Each element equals its own index, so the drawn value can be used directly as the counter to
    // bump.
    for (int i = 0; i < 400; ++i) ++seen[static_cast<size_t>(ArrayExtensions::GetRandom(a))];
    // 400 draws over 4 elements average 100 each, with a standard deviation of about 8.7. A floor
    // of 50 is far below ordinary spread but still catches an element that is skipped or rarely
    // drawn.
    for (int count : seen) EXPECT_GT(count, 50);

    // Replays with the same seed.
    Engine::Random::InitState(5);
    int first = ListExtensions::GetRandom(a);
    Engine::Random::InitState(5);
    // The array and list versions must turn the same generator state into the same element. If one
    // drew an extra number or scaled it differently, the two results could part.
    EXPECT_EQ(ArrayExtensions::GetRandom(a), first);
}

TEST(ArrayExtensionsTest, GetTryGivesEmptyOutsideTheArray) {
    int x = 1, y = 2, z = 3;
    const std::vector<int*> a{&x, &y, &z};
    EXPECT_EQ(ArrayExtensions::GetTry(a, 1), &y);
    // Unlike the loop and clamp accessors, GetTry never substitutes another element: index 3, one
    // past the end, gives null here, where GetLoop would return the first element.
    for (int index : {3, -1, INT_MAX, INT_MIN}) EXPECT_EQ(ArrayExtensions::GetTry(a, index), nullptr) << index;
    // The empty result follows the element type: a shared_ptr element gives an empty shared_ptr,
    // which compares equal to nullptr.
    const std::vector<std::shared_ptr<int>> shared{std::make_shared<int>(4)};
    EXPECT_EQ(ArrayExtensions::GetTry(shared, 1), nullptr);
}

// The third argument fills only the places that are added. Growing 3 to 5 with 9 appends two
// nines, while shrinking to 1 or 0 ignores it.
TEST(ArrayExtensionsTest, ResizeOfAnArrayMakesANewOneAndLeavesTheOldAlone) {
    const std::vector<int> a{1, 2, 3};
    EXPECT_EQ(ArrayExtensions::Resize(a, 3, 0), a);
    EXPECT_EQ(ArrayExtensions::Resize(a, 5, 9), (std::vector<int>{1, 2, 3, 9, 9}));
    EXPECT_EQ(ArrayExtensions::Resize(a, 1, 9), (std::vector<int>{1}));
    EXPECT_TRUE(ArrayExtensions::Resize(a, 0, 9).empty());
    EXPECT_EQ(a, (std::vector<int>{1, 2, 3}));
}

TEST(ListExtensionsTest, ResizeChangesTheListInPlace) {
    std::vector<int> l{1, 2, 3, 4};
    ListExtensions::Resize(l, 2, 0);
    EXPECT_EQ(l, (std::vector<int>{1, 2}));
    ListExtensions::Resize(l, 5, 7);
    EXPECT_EQ(l, (std::vector<int>{1, 2, 7, 7, 7}));
    EXPECT_GE(l.capacity(), 5u);
    // Resizing to the present size must not touch the contents, so the fill value 0 appears
    // nowhere.
    ListExtensions::Resize(l, 5, 0);
    EXPECT_EQ(l, (std::vector<int>{1, 2, 7, 7, 7}));
}

TEST(ArrayExtensionsTest, SwapsExchangeTwoElementsAndRejectBadIndexes) {
    std::vector<int> a{1, 2, 3};
    ArrayExtensions::SwapElements(a, 0, 2);
    EXPECT_EQ(a, (std::vector<int>{3, 2, 1}));
    // Swapping an element with itself must leave it intact. The next swap then turns {3, 2, 1}
    // into {2, 3, 1}.
    ListExtensions::Swap(a, 1, 1);
    ListExtensions::Swap(a, 0, 1);
    EXPECT_EQ(a, (std::vector<int>{2, 3, 1}));
    // Index 3 is one past the end and -1 is below the start. Both indexes have to be checked
    // before anything is moved, because the last check expects the vector unchanged after the two
    // throws.
    EXPECT_THROW(ArrayExtensions::SwapElements(a, 0, 3), std::out_of_range);
    EXPECT_THROW(ListExtensions::Swap(a, -1, 0), std::out_of_range);
    EXPECT_EQ(a, (std::vector<int>{2, 3, 1}));
}

// DrawBelow builds a number from raw bytes, high byte first, and takes it modulo n. Numbers at or
// above the largest usable multiple of n are thrown away and drawn again. Keeping them would
// favour small results: with n = 100 and one byte, 200 to 255 would give 0 to 55 an extra chance.
TEST(ArrayExtensionsTest, SecureDrawRejectsTheBytesThatWouldBiasTheResult) {
    struct Case {
        size_t n;
        std::vector<uint8_t> bytes;
        size_t expected;
        size_t consumed;
    };
    // For n = 300, the bytes FF 78 make 65400, which equals the limit and is rejected; FF 77 make
    // 65399, and 65399 % 300 is 299. For n = 70000, 00 01 11 71 make 70001, leaving 1. The rows
    // for 255 and 256 sit on either side of the step from one byte to two.
    const Case cases[] = {
        {2, {254, 255, 3}, 1, 3},              // limit 2 * 127 = 254
        {3, {255, 7}, 1, 2},                   // limit 3 * 85 = 255
        {255, {255, 254}, 254, 2},             // limit 255
        {100, {200, 199}, 99, 2},              // limit 200
        {256, {0xFF, 0x00, 0x01, 0x02}, 2, 4},  // two bytes: limit 256 * 255 = 65280
        {300, {0xFF, 0x78, 0xFF, 0x77}, 299, 4},  // limit 300 * 218 = 65400
        {70000, {0x00, 0x01, 0x11, 0x71}, 70001 % 70000, 4},  // four bytes
    };
    for (const Case& c : cases) {
        size_t next = 0;
        // Hands out the listed bytes in order. at() throws if more are asked for than the row
        // holds, so a draw that rejects too much fails the test instead of reading beyond the
        // data.
        auto bytes = [&] { return c.bytes.at(next++); };
        EXPECT_EQ(ArrayExtensions::DrawBelow(c.n, bytes), c.expected) << c.n;
        // The count shows whether a rejected value was replaced by a full new draw: for n = 256
        // one rejection costs two bytes, so four are used in total.
        EXPECT_EQ(next, c.consumed) << c.n;
    }
    EXPECT_THROW(ArrayExtensions::DrawBelow(0, [] { return uint8_t{0}; }), std::invalid_argument);
}

TEST(ArrayExtensionsTest, ShufflesKeepEveryElementExactlyOnce) {
    // Covers the empty and single-element cases, which have nothing to move, and the sizes around
    // 256, where an index no longer fits in one byte.
    for (size_t size : {0u, 1u, 2u, 7u, 255u, 256u, 1000u}) {
        std::vector<int> original(size);
        std::iota(original.begin(), original.end(), 0);
        std::vector<int> a = original, l = original;
        ArrayExtensions::Shuffle(a);
        ListExtensions::Shuffle(l);
        // Order is checked only below two elements. From two upwards the original order is itself
        // a valid shuffle, so asserting a change would fail by chance.
        if (size < 2) {
            EXPECT_EQ(a, original);
            EXPECT_EQ(l, original);
        }
        // The elements are the distinct numbers 0 to size - 1, so the sorted result equals the
        // original only if none was lost or duplicated.
        std::sort(a.begin(), a.end());
        std::sort(l.begin(), l.end());
        EXPECT_EQ(a, original) << size;
        EXPECT_EQ(l, original) << size;
    }
}

// Chi-square against the uniform spread over `counts`; the bounds below are
// many standard deviations wide, so a sound shuffle does not fail them.
double ChiSquare(const std::vector<int>& counts, double expected) {
    double sum = 0;
    // Each cell adds its squared deviation in units of the expected count: 1100 seen where 1000
    // were expected adds 100 * 100 / 1000 = 10.
    for (int c : counts) sum += (c - expected) * (c - expected) / expected;
    return sum;
}

TEST(ArrayExtensionsTest, ShufflesOfThreeGiveEveryOrderAlike) {
    const int trials = 6000;
    for (bool array : {true, false}) {
        std::map<std::vector<int>, int> seen;
        for (int i = 0; i < trials; ++i) {
            std::vector<int> v{0, 1, 2};
            if (array) ArrayExtensions::Shuffle(v);
            else ListExtensions::Shuffle(v);
            ++seen[v];
        }
        // An order that never came up has no entry in the map and would add nothing to the sum
        // below, so all six must be present before the statistic means anything.
        ASSERT_EQ(seen.size(), 6u) << (array ? "array" : "list");
        std::vector<int> counts;
        for (auto& [order, count] : seen) counts.push_back(count);
        // 5 degrees of freedom: mean 5, sd 3.2.
        EXPECT_LT(ChiSquare(counts, trials / 6.0), 60) << (array ? "array" : "list");
    }
}

// With 300 elements the first draws need two bytes per index, a path the three-element test never
// takes. Two views are counted: which value ends up last, and where value 0 ends up. Each has 300
// cells with 3000 / 300 = 10 expected hits.
TEST(ArrayExtensionsTest, ShuffleOfALargeArraySpreadsOverEveryPlace) {
    const size_t size = 300;
    const int trials = 3000;
    std::vector<int> landedLast(size, 0), whereFirstWent(size, 0);
    for (int t = 0; t < trials; ++t) {
        std::vector<size_t> a(size);
        std::iota(a.begin(), a.end(), size_t{0});
        ArrayExtensions::Shuffle(a);
        ++landedLast[a.back()];
        ++whereFirstWent[static_cast<size_t>(std::find(a.begin(), a.end(), size_t{0}) - a.begin())];
    }
    // 299 degrees of freedom: mean 299, sd 24.5.
    EXPECT_LT(ChiSquare(landedLast, trials / double(size)), 520);
    EXPECT_LT(ChiSquare(whereFirstWent, trials / double(size)), 520);
    // Places past the first 256 are reached at all.
    EXPECT_GT(std::accumulate(whereFirstWent.begin() + 256, whereFirstWent.end(), 0), 0);
}

// The helpers accept a pointer or a reference. A null pointer counts as a list without elements,
// so any index is out of bounds and the list is empty, with no exception thrown.
TEST(ListExtensionsTest, BoundsAndEmptinessAnswerForMissingLists) {
    const std::vector<int>* none = nullptr;
    const std::vector<int> empty, two{1, 2};
    EXPECT_TRUE(ListExtensions::IsOutOfBounds(none, 0));
    EXPECT_TRUE(ListExtensions::IsOutOfBounds(empty, 0));
    EXPECT_TRUE(ListExtensions::IsOutOfBounds(two, -1));
    EXPECT_TRUE(ListExtensions::IsOutOfBounds(two, 2));
    EXPECT_FALSE(ListExtensions::IsOutOfBounds(&two, 1));
    EXPECT_TRUE(ListExtensions::IsNullOrEmpty(none));
    EXPECT_TRUE(ListExtensions::IsNullOrEmpty(&empty));
    EXPECT_FALSE(ListExtensions::IsNullOrEmpty(two));
}

// Smallest type with a Clone() that returns an owned copy, which is the shape
// ListExtensions::Clone needs from its elements.
struct Sheep {
    int wool = 0;
    std::unique_ptr<Sheep> Clone() const { return std::make_unique<Sheep>(Sheep{wool}); }
};

TEST(ListExtensionsTest, CloneCopiesEachElementInOrder) {
    std::vector<std::unique_ptr<Sheep>> flock;
    flock.push_back(std::make_unique<Sheep>(Sheep{1}));
    // An empty slot has nothing to call Clone() on; it must come through as an empty slot at the
    // same index so that the later elements do not shift.
    flock.push_back(nullptr);
    flock.push_back(std::make_unique<Sheep>(Sheep{3}));
    auto copy = ListExtensions::Clone(flock);
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy[0]->wool, 1);
    EXPECT_EQ(copy[1], nullptr);
    EXPECT_EQ(copy[2]->wool, 3);
    EXPECT_NE(copy[0].get(), flock[0].get());
    // Writing to the copy shows that the two lists share no element: the original sheep must still
    // have wool 1.
    copy[0]->wool = 10;
    EXPECT_EQ(flock[0]->wool, 1);
}

// ---- scene objects ---------------------------------------------------------------------

class GameObjectExtensionsTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The root must be set before the load below, which names its asset by a path relative to
        // it.
        Engine::Content::SetRoot(std::string(TEST_CONTENT_DIR) + "/extensions");
        placedTemplate = Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/Placed");
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // placedTemplate without checking it again.
        ASSERT_NE(placedTemplate, nullptr);
        // A live object standing where the template's root placement puts its copies.
        live = SceneObject::Create("Placed");
        live->transform()->SetLocalPosition({1, 2, 0});
        live->transform()->SetLocalEulerAngles({0, 0, 30});
        live->transform()->SetLocalScale({2, 2, 1});
        SceneObject::Create("Inner", live);
        parent = SceneObject::Create("Parent");
        // Shifted and turned by 90 degrees so that keeping a world placement and keeping a local
        // one give different answers. Local (1, 2, 0) turns into (-2, 1, 0) and lands at world (8,
        // 1, 0), with the angle going from 30 to 120.
        parent->transform()->SetLocalPosition({10, 0, 0});
        parent->transform()->SetLocalEulerAngles({0, 0, 90});
        target = SceneObject::Create("Target");
        target->transform()->SetLocalPosition({5, 5, 0});
        target->transform()->SetLocalEulerAngles({0, 0, 10});
    }
    void TearDown() override {
        SceneFixture::TearDown();
        // Runs after the world has been torn down. placedTemplate must not be used from here on.
        Engine::Resources::UnloadAll();
    }

    Engine::ObjectTemplate* placedTemplate = nullptr;
    SceneObject* live = nullptr;
    SceneObject* parent = nullptr;
    SceneObject* target = nullptr;
};

using Original = std::variant<const Engine::ObjectTemplate*, SceneObject*>;

TEST_F(GameObjectExtensionsTest, CreatePlacesCopiesOfTemplatesAndLiveObjects) {
    using G = GameObjectExtensions;
    Transform* p = parent->transform();
    Transform* t = target->transform();
    // Position and angle are world values, so they show the parent's effect. A null expectedParent
    // means the copy stands at the scene root.
    struct Case {
        const char* name;
        std::function<SceneObject*(Original)> create;
        SceneObject* expectedParent;
        Vec3 position;
        float angleZ;
    };
    // Wraps a generic call so that it accepts either kind of original: std::visit picks the
    // overload for the pointer type the variant holds. Each row therefore tests the template and
    // the live-object version with a single expression.
    auto with = [](auto make) {
        return [make](Original g) { return std::visit([&](auto original) { return make(original); }, g); };
    };
    // The relative forms add placements without turning the offset: (1, 2, 0) plus the target's
    // (5, 5, 0) is (6, 7, 0), and 30 plus 10 degrees is 40. A parent passed without a flag behaves
    // as if the flag were false, keeping the local placement; true keeps the world one.
    const Case cases[] = {
        {"Create", with([](auto g) { return G::Create(g); }), nullptr, {1, 2, 0}, 30},
        {"Create(parent)", with([&](auto g) { return G::Create(g, p); }), parent, {8, 1, 0}, 120},
        {"Create(null parent)", with([](auto g) { return G::Create(g, static_cast<Transform*>(nullptr)); }), nullptr,
         {1, 2, 0}, 30},
        {"Create(parent, stays)", with([&](auto g) { return G::Create(g, p, true); }), parent, {1, 2, 0}, 30},
        {"Create(parent, local)", with([&](auto g) { return G::Create(g, p, false); }), parent, {8, 1, 0}, 120},
        {"Create(position, rotation)",
         with([](auto g) { return G::Create(g, Vec3{3, 4, 5}, Quat::AxisAngle({0, 0, 1}, 45)); }), nullptr, {3, 4, 5},
         45},
        {"CreateRelative(target)", with([&](auto g) { return G::CreateRelative(g, t); }), nullptr, {6, 7, 0}, 40},
        {"CreateRelative(no target)", with([](auto g) { return G::CreateRelative(g, static_cast<Transform*>(nullptr)); }),
         nullptr, {1, 2, 0}, 30},
        {"CreateRelative(position)", with([](auto g) { return G::CreateRelative(g, Vec3{3, 3, 1}); }), nullptr,
         {4, 5, 1}, 30},
        {"CreateRelativeLocal", with([&](auto g) { return G::CreateRelativeLocal(g, p); }), parent, {8, 1, 0}, 120},
    };
    for (const Case& c : cases) {
        for (Original g : {Original{placedTemplate}, Original{live}}) {
            // Index 0 is the template because it is the first alternative of Original; reordering
            // the variant would swap these labels.
            std::string what = std::string(c.name) + (g.index() == 0 ? " of a template" : " of a live object");
            SceneObject* copy = c.create(g);
            ASSERT_NE(copy, nullptr) << what;
            EXPECT_NE(copy, live) << what;
            EXPECT_EQ(copy->parent(), c.expectedParent) << what;
            ExpectNear(copy->transform()->position(), c.position, what);
            ExpectAngle(copy->transform()->eulerAngles().z, c.angleZ, what);
            // The parent is unscaled, so the local scale stays (2, 2, 1) in both the world-keeping
            // and the local-keeping rows.
            ExpectNear(copy->transform()->localScale(), {2, 2, 1}, what);
            EXPECT_EQ(ChildNames(copy), std::vector<std::string>{"Inner"}) << what;
        }
    }
}

TEST_F(GameObjectExtensionsTest, NullTemplatesAndObjectsAreRefused) {
    // A bare nullptr would not say which overload is meant, so the casts choose between the
    // template and the live-object version.
    EXPECT_THROW(GameObjectExtensions::Create(static_cast<const Engine::ObjectTemplate*>(nullptr)), std::invalid_argument);
    EXPECT_THROW(GameObjectExtensions::Create(static_cast<SceneObject*>(nullptr), parent->transform()),
                 std::invalid_argument);
    EXPECT_THROW(GameObjectExtensions::DestroyChildren(nullptr), std::invalid_argument);
    EXPECT_THROW(GameObjectExtensions::SetLayerRecursively(nullptr, 1), std::invalid_argument);
    EXPECT_THROW(TransformExtensions::SetX(nullptr, 1), std::invalid_argument);
}

TEST_F(HierarchyTest, DestroyChildrenGoesFromTheLastChildToTheFirstAtTheEndOfTheFrame) {
    SceneObject* parent = ParentWithChildren({"A", "B", "C"});
    GameObjectExtensions::DestroyChildren(parent);
    // Destruction is only queued by the call, so no hook may have run yet. The Step() that follows
    // is what carries it out.
    EXPECT_TRUE(Entries("destroyed ").empty());
    Engine::World::instance().Step();
    EXPECT_EQ(Entries("destroyed "), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(parent->childCount(), 0u);
}

TEST_F(HierarchyTest, DestroyChildrenImmediateGoesFromTheLastChildToTheFirstAtOnce) {
    SceneObject* parent = ParentWithChildren({"A", "B", "C"});
    TransformExtensions::DestroyChildrenImmediate(parent->transform());
    // No Step() comes before this check: the immediate form must have run the hooks and emptied
    // the child list by the time it returns.
    EXPECT_EQ(Entries("destroyed "), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(parent->childCount(), 0u);
}

TEST_F(HierarchyTest, SetActiveChildrenGoesFromTheLastChildToTheFirst) {
    SceneObject* parent = ParentWithChildren({"A", "B", "C"});
    GameObjectExtensions::SetActiveChildren(parent, false);
    // Going from the last child to the first is part of the behaviour that callers can observe
    // through the hooks, so a change to a forward loop would fail here.
    EXPECT_EQ(Entries("disabled "), (std::vector<std::string>{"C", "B", "A"}));
    TransformExtensions::SetActiveChildren(parent->transform(), true);
    EXPECT_EQ(Entries("enabled "), (std::vector<std::string>{"C", "B", "A"}));
    for (size_t i = 0; i < parent->childCount(); ++i) EXPECT_TRUE(parent->GetChild(i)->activeSelf());
}

TEST_F(HierarchyTest, RemoveComponentDestroysOnlyThatComponent) {
    SceneObject* o = SceneObject::Create("Holder");
    // A handle is kept rather than a raw pointer because it is tested after the component is gone,
    // when it must read as empty.
    Engine::Handle<Marker> marker = o->AddComponent<Marker>();
    GameObjectExtensions::RemoveComponent<Marker>(o);
    // The component stops being found as soon as it is removed, before the frame step. The handle
    // is checked only after that step.
    EXPECT_EQ(o->GetComponent<Marker>(), nullptr);
    Engine::World::instance().Step();
    EXPECT_FALSE(marker);
    EXPECT_NE(o->transform(), nullptr);
    GameObjectExtensions::RemoveComponent<Marker>(o);  // none left: nothing happens
}

TEST_F(HierarchyTest, SetLayerRecursivelySkipsInactiveBranches) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* on = SceneObject::Create("On", root);
    SceneObject* onChild = SceneObject::Create("OnChild", on);
    SceneObject* off = SceneObject::Create("Off", root);
    SceneObject* offChild = SceneObject::Create("OffChild", off);
    // Must come before the layer call. "OffChild" is not switched off itself, yet it keeps layer
    // 0, because the walk does not go below an inactive object.
    off->SetActive(false);
    GameObjectExtensions::SetLayerRecursively(root, 5);
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(on->layer(), 5);
    EXPECT_EQ(onChild->layer(), 5);
    EXPECT_EQ(off->layer(), 0);
    EXPECT_EQ(offChild->layer(), 0);
}

// ---- transforms ------------------------------------------------------------------------

TEST_F(TransformExtensionsTest, PositionAndScaleSettersChangeOnlyWhatTheyName) {
    using T = TransformExtensions;
    struct Case {
        const char* name;
        std::function<void(Transform*)> op;
        Vec3 localPosition;
        Vec3 localScale;
    };
    // The child starts at local (1, 1, 1), scale (1, 1, 3), under a parent at
    // (10, 0, 0) with scale 2: world position (12, 2, 2).
    const Case cases[] = {
        {"SetX", [](Transform* t) { T::SetX(t, 20); }, {5, 1, 1}, {1, 1, 3}},
        {"SetY", [](Transform* t) { T::SetY(t, 6); }, {1, 3, 1}, {1, 1, 3}},
        {"SetZ", [](Transform* t) { T::SetZ(t, 0); }, {1, 1, 0}, {1, 1, 3}},
        {"SetXY", [](Transform* t) { T::SetXY(t, 10, 0); }, {0, 0, 1}, {1, 1, 3}},
        {"SetXZ", [](Transform* t) { T::SetXZ(t, 14, 4); }, {2, 1, 2}, {1, 1, 3}},
        {"SetYZ", [](Transform* t) { T::SetYZ(t, 4, 6); }, {1, 2, 3}, {1, 1, 3}},
        {"SetXYZ", [](Transform* t) { T::SetXYZ(t, 10, 0, 0); }, {0, 0, 0}, {1, 1, 3}},
        {"SetLocalX", [](Transform* t) { T::SetLocalX(t, 7); }, {7, 1, 1}, {1, 1, 3}},
        {"SetLocalY", [](Transform* t) { T::SetLocalY(t, 7); }, {1, 7, 1}, {1, 1, 3}},
        {"SetLocalZ", [](Transform* t) { T::SetLocalZ(t, 7); }, {1, 1, 7}, {1, 1, 3}},
        {"SetLocalXY", [](Transform* t) { T::SetLocalXY(t, 4, 5); }, {4, 5, 1}, {1, 1, 3}},
        {"SetLocalXZ", [](Transform* t) { T::SetLocalXZ(t, 4, 5); }, {4, 1, 5}, {1, 1, 3}},
        {"SetLocalYZ", [](Transform* t) { T::SetLocalYZ(t, 4, 5); }, {1, 4, 5}, {1, 1, 3}},
        {"SetLocalXYZ", [](Transform* t) { T::SetLocalXYZ(t, 4, 5, 6); }, {4, 5, 6}, {1, 1, 3}},
        {"TranslateX", [](Transform* t) { T::TranslateX(t, 4); }, {3, 1, 1}, {1, 1, 3}},
        {"TranslateY", [](Transform* t) { T::TranslateY(t, -2); }, {1, 0, 1}, {1, 1, 3}},
        {"TranslateZ", [](Transform* t) { T::TranslateZ(t, 2); }, {1, 1, 2}, {1, 1, 3}},
        {"TranslateXY", [](Transform* t) { T::TranslateXY(t, 2, 2); }, {2, 2, 1}, {1, 1, 3}},
        {"TranslateXZ", [](Transform* t) { T::TranslateXZ(t, 2, 2); }, {2, 1, 2}, {1, 1, 3}},
        {"TranslateYZ", [](Transform* t) { T::TranslateYZ(t, 2, 2); }, {1, 2, 2}, {1, 1, 3}},
        {"TranslateXYZ", [](Transform* t) { T::TranslateXYZ(t, 2, 2, 2); }, {2, 2, 2}, {1, 1, 3}},
        {"TranslateLocalX", [](Transform* t) { T::TranslateLocalX(t, 1); }, {2, 1, 1}, {1, 1, 3}},
        {"TranslateLocalY", [](Transform* t) { T::TranslateLocalY(t, 1); }, {1, 2, 1}, {1, 1, 3}},
        {"TranslateLocalZ", [](Transform* t) { T::TranslateLocalZ(t, 1); }, {1, 1, 2}, {1, 1, 3}},
        {"TranslateLocalXY", [](Transform* t) { T::TranslateLocalXY(t, 1, 2); }, {2, 3, 1}, {1, 1, 3}},
        {"TranslateLocalXZ", [](Transform* t) { T::TranslateLocalXZ(t, 1, 2); }, {2, 1, 3}, {1, 1, 3}},
        {"TranslateLocalYZ", [](Transform* t) { T::TranslateLocalYZ(t, 1, 2); }, {1, 2, 3}, {1, 1, 3}},
        {"TranslateLocalXYZ", [](Transform* t) { T::TranslateLocalXYZ(t, 1, 2, 3); }, {2, 3, 4}, {1, 1, 3}},
        {"SetScaleX", [](Transform* t) { T::SetScaleX(t, 5); }, {1, 1, 1}, {5, 1, 3}},
        {"SetScaleY", [](Transform* t) { T::SetScaleY(t, 5); }, {1, 1, 1}, {1, 5, 3}},
        {"SetScaleZ", [](Transform* t) { T::SetScaleZ(t, 5); }, {1, 1, 1}, {1, 1, 5}},
        {"SetScaleXY(x, y)", [](Transform* t) { T::SetScaleXY(t, 4, 5); }, {1, 1, 1}, {4, 5, 3}},
        {"SetScaleXZ", [](Transform* t) { T::SetScaleXZ(t, 4, 5); }, {1, 1, 1}, {4, 1, 5}},
        {"SetScaleYZ", [](Transform* t) { T::SetScaleYZ(t, 4, 5); }, {1, 1, 1}, {1, 4, 5}},
        {"SetScale(x, y, z)", [](Transform* t) { T::SetScale(t, 4, 5, 6); }, {1, 1, 1}, {4, 5, 6}},
        {"SetScaleXY(xy)", [](Transform* t) { T::SetScaleXY(t, 2); }, {1, 1, 1}, {2, 2, 3}},
        {"SetScale(s)", [](Transform* t) { T::SetScale(t, 2); }, {1, 1, 1}, {2, 2, 2}},
        {"ScaleByX", [](Transform* t) { T::ScaleByX(t, 3); }, {1, 1, 1}, {3, 1, 3}},
        {"ScaleByY", [](Transform* t) { T::ScaleByY(t, 3); }, {1, 1, 1}, {1, 3, 3}},
        {"ScaleByZ", [](Transform* t) { T::ScaleByZ(t, 3); }, {1, 1, 1}, {1, 1, 9}},
        {"ScaleByXY(x, y)", [](Transform* t) { T::ScaleByXY(t, 2, 3); }, {1, 1, 1}, {2, 3, 3}},
        {"ScaleByXZ(x, z)", [](Transform* t) { T::ScaleByXZ(t, 2, 3); }, {1, 1, 1}, {2, 1, 9}},
        {"ScaleByYZ(y, z)", [](Transform* t) { T::ScaleByYZ(t, 2, 3); }, {1, 1, 1}, {1, 2, 9}},
        {"ScaleByXY(r)", [](Transform* t) { T::ScaleByXY(t, 2); }, {1, 1, 1}, {2, 2, 3}},
        {"ScaleByXZ(r)", [](Transform* t) { T::ScaleByXZ(t, 2); }, {1, 1, 1}, {2, 1, 6}},
        {"ScaleByYZ(r)", [](Transform* t) { T::ScaleByYZ(t, 2); }, {1, 1, 1}, {1, 2, 6}},
        {"ScaleByXYZ(x, y, z) sets", [](Transform* t) { T::ScaleByXYZ(t, 2, 3, 4); }, {1, 1, 1}, {2, 3, 4}},
        {"ScaleByXYZ(r) sets", [](Transform* t) { T::ScaleByXYZ(t, 2); }, {1, 1, 1}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        // Each row gets a new parent and child, so its expected values start from the same
        // placement and do not depend on the rows before it.
        SceneObject* parent = SceneObject::Create("Parent");
        parent->transform()->SetLocalPosition({10, 0, 0});
        parent->transform()->SetLocalScale({2, 2, 2});
        Transform* t = SceneObject::Create("Child", parent)->transform();
        t->SetLocalPosition({1, 1, 1});
        t->SetLocalScale({1, 1, 3});
        c.op(t);
        ExpectNear(t->localPosition(), c.localPosition, c.name);
        ExpectNear(t->localScale(), c.localScale, c.name);
    }
}

TEST_F(TransformExtensionsTest, RotationsTurnAboutWorldAxesAndSetOneAngle) {
    Transform* t = SceneObject::Create("Turned")->transform();
    TransformExtensions::RotateAroundZ(t, 90);
    ExpectNear(t->rotation().Rotate({1, 0, 0}), {0, 1, 0}, "RotateAroundZ");

    // About the world's z, not the object's own (tilted) one.
    t->SetLocalEulerAngles({90, 0, 0});
    TransformExtensions::RotateAroundZ(t, 90);
    // The tilt takes the object's y axis to world z, which a turn about world z leaves alone,
    // hence (0, 0, 1). Turning about the object's own z instead would give (-1, 0, 0).
    ExpectNear(t->rotation().Rotate({0, 1, 0}), {0, 0, 1}, "RotateAroundZ after a tilt");
    TransformExtensions::RotateAroundX(t, -90);
    TransformExtensions::RotateAroundY(t, 0);
    ExpectNear(t->rotation().Rotate({0, 1, 0}), {0, 1, 0}, "RotateAroundX back");

    Transform* parent = SceneObject::Create("Parent")->transform();
    parent->SetLocalEulerAngles({0, 0, 30});
    Transform* child = SceneObject::Create("Child", parent->sceneObject())->transform();
    child->SetLocalEulerAngles({0, 0, 10});
    // The angle given is a world angle: under a parent turned by 30, reaching 45 needs a local
    // angle of 15.
    TransformExtensions::SetRotationZ(child, 45);
    ExpectAngle(child->eulerAngles().z, 45, "SetRotationZ world");
    ExpectAngle(child->localEulerAngles().z, 15, "SetRotationZ local");

    child->SetLocalEulerAngles({10, 20, 30});
    TransformExtensions::SetLocalRotationX(child, 50);
    // Setting one local angle must write the other two back as they were, and the parent's 30
    // degrees must not leak in.
    ExpectNear(child->localEulerAngles(), {50, 20, 30}, "SetLocalRotationX");
    TransformExtensions::SetLocalRotationY(child, 60);
    TransformExtensions::SetLocalRotationZ(child, 70);
    ExpectNear(child->localEulerAngles(), {50, 60, 70}, "SetLocalRotationY/Z");
}

TEST_F(TransformExtensionsTest, SortOrdersChildrenStablyByKey) {
    SceneObject* parent = ParentWithChildren({"b1", "a", "b2", "c"});
    // The key is the first letter, so "b1" and "b2" tie. A stable sort keeps them in their earlier
    // order, while an unstable one could swap them.
    TransformExtensions::Sort(parent->transform(), [](Transform* t) { return t->sceneObject()->name()[0]; });
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"a", "b1", "b2", "c"}));
    // Checks that each child's own idea of its position agrees with the parent's list after the
    // reorder.
    for (size_t i = 0; i < parent->childCount(); ++i) EXPECT_EQ(parent->GetChild(i)->GetSiblingIndex(), i);

    SceneObject* named = ParentWithChildren({"delta", "Alpha", "charlie", "bravo"});
    TransformExtensions::SortAlphabetically(named->transform());
    EXPECT_EQ(ChildNames(named), (std::vector<std::string>{"Alpha", "bravo", "charlie", "delta"}));

    std::vector<std::string> listed;
    for (Transform* child : TransformExtensions::GetChildren(named->transform())) listed.push_back(child->sceneObject()->name());
    EXPECT_EQ(listed, ChildNames(named));
}

// The order matters to actions that pass something down the tree: a parent is handled before its
// children, and the whole branch under "A" is finished before "B" starts.
TEST_F(TransformExtensionsTest, RecursiveActionVisitsParentsBeforeChildrenDepthFirst) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* a = SceneObject::Create("A", root);
    SceneObject::Create("A1", a);
    SceneObject::Create("A2", a);
    SceneObject::Create("B", root);
    std::vector<std::string> visited;
    TransformExtensions::RecursiveAction(root->transform(),
                                         [&](Transform* t) { visited.push_back(t->sceneObject()->name()); });
    EXPECT_EQ(visited, (std::vector<std::string>{"Root", "A", "A1", "A2", "B"}));
    // nullptr stands for an empty action and must be refused up front instead of failing at the
    // first call.
    EXPECT_THROW(TransformExtensions::RecursiveAction(root->transform(), nullptr), std::invalid_argument);
}

// ---- cameras, rectangles, renderers and small values -------------------------------------

class CameraExtensionsTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The screen size is shared by the whole program, so the old one has to be read before
        // SetSize replaces it; TearDown puts it back for later tests.
        _screen = {Engine::Screen::width(), Engine::Screen::height()};
        Engine::Screen::SetSize(1600, 800);  // aspect ratio 2
        SceneObject* o = SceneObject::Create("Camera");
        o->transform()->SetLocalPosition({1, 2, 0});
        camera = o->AddComponent<Engine::Camera>();
        camera->orthographicSize = 5;
    }
    void TearDown() override {
        Engine::Screen::SetSize(_screen.first, _screen.second);
        SceneFixture::TearDown();
    }
    Engine::Camera* camera = nullptr;

private:
    std::pair<int, int> _screen;
};

TEST_F(CameraExtensionsTest, SizesAndEdgesFollowTheOrthographicSizeAndAspect) {
    // The orthographic size is half the visible height: 2 * 5 = 10 high, and times the aspect
    // ratio 2 gives 20 wide. The edges are measured from the camera at (1, 2), so top is 2 + 5 = 7
    // and left is 1 - 10 = -9.
    EXPECT_FLOAT_EQ(CameraExtensions::GetHeight(camera), 10);
    EXPECT_FLOAT_EQ(CameraExtensions::GetWidth(camera), 20);
    EXPECT_FLOAT_EQ(CameraExtensions::Top(camera), 7);
    EXPECT_FLOAT_EQ(CameraExtensions::Bottom(camera), -3);
    EXPECT_FLOAT_EQ(CameraExtensions::Right(camera), 11);
    EXPECT_FLOAT_EQ(CameraExtensions::Left(camera), -9);

    // A width of 8 at aspect ratio 2 means a height of 4 and so a size of 2, while a height of 8
    // means a size of 4. These two only calculate, which the check on the unchanged 5 confirms;
    // SetWidth and SetHeight store the result.
    EXPECT_FLOAT_EQ(CameraExtensions::GetOrthoSizeFromWidth(camera, 8), 2);
    EXPECT_FLOAT_EQ(CameraExtensions::GetOrthoSizeFromHeight(camera, 8), 4);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 5);
    CameraExtensions::SetWidth(camera, 40);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 10);
    CameraExtensions::SetHeight(camera, 6);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 3);
}

// Offers just the getter and setter that the rectangle helpers call. They accept any type with
// these two members, so no real interface element is needed.
struct FakeRect {
    Vec2 position;
    Vec2 anchoredPosition() const { return position; }
    void SetAnchoredPosition(Vec2 p) { position = p; }
};

TEST(RectTransformExtensionsTest, AnchoredPositionChangesOneComponentOrMoves) {
    FakeRect r{{1, 2}};
    RectTransformExtensions::SetAnchoredPositionX(&r, 5);
    EXPECT_EQ(r.position, (Vec2{5, 2}));
    RectTransformExtensions::SetAnchoredPositionY(&r, 7);
    EXPECT_EQ(r.position, (Vec2{5, 7}));
    // The moves add to what the setters left: (5, 7) goes to (6, 7), then (6, 6), then (8, 9).
    RectTransformExtensions::TranslateX(&r, 1);
    RectTransformExtensions::TranslateY(&r, -1);
    RectTransformExtensions::TranslateXY(&r, 2, 3);
    EXPECT_EQ(r.position, (Vec2{8, 9}));
    EXPECT_THROW(RectTransformExtensions::TranslateX(static_cast<FakeRect*>(nullptr), 1), std::invalid_argument);
}

// Exposes its colour through a getter and a setter, where ColorRect has a plain field. SetAlpha
// has to work with both shapes, so the test below uses one of each.
struct FakeTinted {
    Engine::Color tint{0.1f, 0.2f, 0.3f, 1};
    Engine::Color color() const { return tint; }
    void SetColor(Engine::Color c) { tint = c; }
};

TEST_F(SpriteRendererExtensionsTest, SetAlphaKeepsTheColour) {
    auto* rect = SceneObject::Create("Rect")->AddComponent<Engine::ColorRect>();
    rect->color = {0.5f, 0.25f, 1, 1};
    SpriteRendererExtensions::SetAlpha(rect, 0.5f);
    EXPECT_EQ(rect->color, (Engine::Color{0.5f, 0.25f, 1, 0.5f}));
    FakeTinted tinted;
    SpriteRendererExtensions::SetAlpha(&tinted, 0);
    EXPECT_EQ(tinted.tint, (Engine::Color{0.1f, 0.2f, 0.3f, 0}));
}

// The angle grows clockwise from (0, 1), so (1, 0) is 90 and (-1, 1) is 315 rather than -45. The
// last case is a tiny negative angle: adding 360 to it in float rounds to exactly 360, which is
// outside the half-open range and must come out as 0.
TEST(VectorExtensionsTest, ToAngleMeasuresFromUpTowardsRight) {
    struct Case {
        Vec2 v;
        float degrees;
    };
    for (Case c : {Case{{0, 1}, 0}, {{1, 0}, 90}, {{0, -1}, 180}, {{-1, 0}, 270}, {{1, 1}, 45}, {{-1, 1}, 315},
                   {{-1e-9f, 1}, 0}}) {
        float angle = Vector2Extensions::ToAngle(c.v);
        EXPECT_GE(angle, 0.0f);
        EXPECT_LT(angle, 360.0f);
        EXPECT_NEAR(angle, c.degrees, 1e-3) << c.v.x << "," << c.v.y;
    }
}

// Positive angles turn the opposite way to the one in which ToAngle counts: turning (1, 0) by 90
// degrees gives (0, 1), whose ToAngle is 0, not 180.
TEST(VectorExtensionsTest, RotateTurnsCounterClockwise) {
    Vec2 turned = Vector2Extensions::Rotate({1, 0}, 90);
    EXPECT_NEAR(turned.x, 0, 1e-6);
    EXPECT_NEAR(turned.y, 1, 1e-6);
    Vec2 back = Vector2Extensions::RotateRadians({0, 2}, 3.14159265f / 2);
    EXPECT_NEAR(back.x, -2, 1e-6);
    EXPECT_NEAR(back.y, 0, 1e-6);
}

TEST(VectorExtensionsTest, ProductsSumsAndDraws) {
    EXPECT_EQ(Vector2Extensions::MultipliedBy({2, 3}, {4, -1}), (Vec2{8, -3}));
    EXPECT_EQ(Vector3Extensions::MultipliedBy({2, 3, 4}, {4, -1, 0.5f}), (Vec3{8, -3, 2}));
    // The result is the plain sum of all four channels, alpha included: 0.5 + 0.25 + 0.25 + 1 = 2.
    // A Euclidean length would be about 1.17.
    EXPECT_FLOAT_EQ(ColorExtensions::Magnitude({0.5f, 0.25f, 0.25f, 1}), 2.0f);

    Engine::Random::InitState(3);
    for (int i = 0; i < 200; ++i) {
        float f = Vector2Extensions::RandomWithin({2, 3});
        EXPECT_GE(f, 2.0f);
        EXPECT_LE(f, 3.0f);
        // The integer range leaves out its upper end, so {5, 7} gives only 5 or 6, while the float
        // range above allows both ends.
        int k = Vector2IntExtensions::RandomWithin({5, 7});
        EXPECT_TRUE(k == 5 || k == 6) << k;
    }
    // An empty integer range such as {4, 4} has no value to draw and falls back to its lower end.
    EXPECT_EQ(Vector2IntExtensions::RandomWithin({4, 4}), 4);
    EXPECT_EQ(Vector2Extensions::RandomWithin({2, 2}), 2.0f);
}

}  // namespace
