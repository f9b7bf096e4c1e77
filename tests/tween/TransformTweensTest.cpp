// Transform shortcuts: which placement each one writes, halfway and at the end.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "tween/Tween.h"
#include "TweenTestWorld.h"

using namespace Engine;
using Tween::AngleMode;

namespace {

// Eight of these frames make up a one-second tween, so four steps land on its midpoint. One eighth
// is exact in binary, so adding it up brings in no rounding error.
constexpr float FRAME = 0.125f;

struct ShortcutCase {
    const char* name;
    // Starts the tween on the child. It may also set the child's starting pose first, as the 350
    // degree case does, and that has to happen before the tween is created.
    std::function<Tween::Handle(Transform*)> make;
    // Reads back the property the shortcut should change, in the space it is meant for. A shortcut
    // that wrote local values where world ones were wanted would fail, because the parent's offset
    // and scale make the two differ.
    std::function<Vec3(Transform*)> read;
    Vec3 atHalf, atEnd;
    bool angles;  // compare modulo a full turn
};

Vec3 World(Transform* t) { return t->position(); }
Vec3 Local(Transform* t) { return t->localPosition(); }
Vec3 LocalScale(Transform* t) { return t->localScale(); }
Vec3 LocalAngles(Transform* t) { return t->localEulerAngles(); }
Vec3 WorldAngles(Transform* t) { return t->eulerAngles(); }

class Shortcuts : public ::testing::TestWithParam<ShortcutCase> {
protected:
    void SetUp() override { TweenTestWorld::Begin(FRAME); }
    void TearDown() override { TweenTestWorld::End(); }
};

// Compares axis by axis with a tolerance of 0.001. With angles set, values that differ by whole
// turns count as equal, so 540 matches 180.
void ExpectNear(Vec3 actual, Vec3 expected, bool angles, const char* when) {
    // The second fmod brings negative angles into the 0 to 360 range: -10 stays -10 after the
    // first, becomes 350 after adding 360, and remains 350.
    auto norm = [angles](float a) { return angles ? static_cast<float>(std::fmod(std::fmod(a, 360.0) + 360.0, 360.0)) : a; };
    for (auto [a, e] : {std::pair{actual.x, expected.x}, std::pair{actual.y, expected.y}, std::pair{actual.z, expected.z}}) {
        float d = std::fabs(norm(a) - norm(e));
        // Two nearly equal angles can fall on either side of the wrap. 359.9995 against 0 first
        // gives 359.9995, and taking the shorter way round turns that into 0.0005.
        if (angles) d = std::min(d, 360 - d);
        EXPECT_LT(d, 1e-3f) << when << ": " << actual.x << ", " << actual.y << ", " << actual.z;
    }
}

// The child sits at local (1, 0, 0) under a parent at (10, 0, 0) scaled by 2,
// so it is at (12, 0, 0) in the world.
TEST_P(Shortcuts, WriteTheirPlacementLinearlyToTheEnd) {
    const ShortcutCase& c = GetParam();
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform()->SetLocalPosition({10, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    SceneObject* child = SceneObject::Create("Child", parent);
    Transform* t = child->transform();
    t->SetLocalPosition({1, 0, 0});
    // Linear easing makes the halfway value the plain average of start and end, which is how the
    // atHalf column is worked out.
    Tween::Handle h = c.make(t).SetEasing(Tween::Ease::Linear);
    ASSERT_TRUE(h.isActive());
    for (int i = 0; i < 4; ++i) World::instance().Step();
    ExpectNear(c.read(t), c.atHalf, c.angles, "halfway");
    for (int i = 0; i < 4; ++i) World::instance().Step();
    ExpectNear(c.read(t), c.atEnd, c.angles, "at the end");
    // The tween was not told to survive completion, so reaching the end also kills it and its
    // handle goes inactive.
    EXPECT_FALSE(h.isActive());
}

// World cases start from (12, 0, 0), so Move to (20, 4, 0) is at (16, 2, 0) halfway. Local cases
// start from (1, 0, 0) and scale cases from 1, whatever the parent's scale. Single-axis cases also
// check that the other two axes keep their starting values.
INSTANTIATE_TEST_SUITE_P(
    Transform, Shortcuts,
    ::testing::Values(
        ShortcutCase{"Move", [](Transform* t) { return Tween::Move(t, {20, 4, 0}, 1); }, World, {16, 2, 0}, {20, 4, 0}, false},
        ShortcutCase{"MoveX", [](Transform* t) { return Tween::MoveX(t, 20, 1); }, World, {16, 0, 0}, {20, 0, 0}, false},
        ShortcutCase{"MoveY", [](Transform* t) { return Tween::MoveY(t, 4, 1); }, World, {12, 2, 0}, {12, 4, 0}, false},
        ShortcutCase{"MoveZ", [](Transform* t) { return Tween::MoveZ(t, -4, 1); }, World, {12, 0, -2}, {12, 0, -4}, false},
        ShortcutCase{"MoveLocal", [](Transform* t) { return Tween::MoveLocal(t, {3, 2, 0}, 1); }, Local, {2, 1, 0},
                     {3, 2, 0}, false},
        ShortcutCase{"MoveLocalX", [](Transform* t) { return Tween::MoveLocalX(t, 5, 1); }, Local, {3, 0, 0},
                     {5, 0, 0}, false},
        ShortcutCase{"MoveLocalY", [](Transform* t) { return Tween::MoveLocalY(t, 2, 1); }, Local, {1, 1, 0},
                     {1, 2, 0}, false},
        ShortcutCase{"MoveLocalZ", [](Transform* t) { return Tween::MoveLocalZ(t, -2, 1); }, Local, {1, 0, -1},
                     {1, 0, -2}, false},
        ShortcutCase{"ScaleUniform", [](Transform* t) { return Tween::Scale(t, 3.0f, 1); }, LocalScale, {2, 2, 2},
                     {3, 3, 3}, false},
        ShortcutCase{"ScalePerAxis", [](Transform* t) { return Tween::Scale(t, Vec3{2, 3, 4}, 1); }, LocalScale,
                     {1.5f, 2, 2.5f}, {2, 3, 4}, false},
        ShortcutCase{"ScaleX", [](Transform* t) { return Tween::ScaleX(t, 3, 1); }, LocalScale, {2, 1, 1}, {3, 1, 1}, false},
        ShortcutCase{"ScaleY", [](Transform* t) { return Tween::ScaleY(t, 3, 1); }, LocalScale, {1, 2, 1}, {1, 3, 1}, false},
        ShortcutCase{"ScaleZ", [](Transform* t) { return Tween::ScaleZ(t, 0, 1); }, LocalScale, {1, 1, 0.5f}, {1, 1, 0}, false},
        ShortcutCase{"RotateLocalTheShortWayRound",
                     [](Transform* t) {
                         // From 350 to 10 the short way is 20 degrees through 0, so halfway is 0
                         // and not 180. The next two cases share the target 540: by default it is
                         // reduced to a half turn, 90 at the middle, while AsGiven turns the full
                         // 540 and is at 270. Both finish at 180.
                         t->SetLocalEulerAngles({0, 0, 350});
                         return Tween::RotateLocal(t, {0, 0, 10}, 1);
                     },
                     LocalAngles, {0, 0, 0}, {0, 0, 10}, true},
        ShortcutCase{"RotateLocalShortestOfAHalfTurnAndMore",
                     [](Transform* t) { return Tween::RotateLocal(t, {0, 0, 540}, 1); }, LocalAngles, {0, 0, 90},
                     {0, 0, 180}, true},
        ShortcutCase{"RotateLocalAsGiven",
                     [](Transform* t) { return Tween::RotateLocal(t, {0, 0, 540}, 1, AngleMode::AsGiven); },
                     LocalAngles, {0, 0, 270}, {0, 0, 180}, true},
        ShortcutCase{"RotateWorld", [](Transform* t) { return Tween::Rotate(t, {0, 0, 90}, 1); }, WorldAngles,
                     {0, 0, 45}, {0, 0, 90}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Each tween must write its own axis and leave the other as it is, or the later write would undo
// the earlier one. After 0.5 s, X is halfway to 1 and Y, with half the duration, has already
// arrived at 2.
TEST(TransformTweens, TweensOnDifferentAxesCombine) {
    // This test does not use the fixture, so it sets up the empty world, the virtual clock and the
    // empty tween list by hand, and clears tweens and world again at the end.
    World::instance().Reset();
    TimeControl::Reset();
    TimeControl::UseVirtualClock(true, FRAME);
    Tween::Reset();
    Transform* t = SceneObject::Create("Both")->transform();
    Tween::MoveLocalX(t, 1, 1).SetEasing(Tween::Ease::Linear);
    Tween::MoveLocalY(t, 2, 0.5f).SetEasing(Tween::Ease::Linear);
    for (int i = 0; i < 4; ++i) World::instance().Step();
    EXPECT_EQ(t->localPosition(), Vec3(0.5f, 2, 0));
    Tween::Reset();
    World::instance().Reset();
}

}  // namespace
