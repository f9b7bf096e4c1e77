/*
 * Checks the visual feedback pieces: press scaling, anchors that follow the screen's safe area, a
 * sprite flip-book and a damped spring. The component tests build a small scene in a test world,
 * send pointer events or change the screen, step frames of 1/60 s and read the resulting
 * transform, anchors or sprite. The spring tests need no world, as they call pure functions and
 * compare them with a closed-form solution or with each other. A last test covers registration by
 * name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "UiTestWorld.h"
#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/FeedbackTypes.h"
#include "framework/ui/SpriteRendererAnimated.h"
#include "framework/ui/SpringMotion.h"
#include "framework/ui/UIGraphicScale.h"
#include "framework/ui/UISafeArea.h"

namespace {

using namespace Korvel::Framework;

// Reads x alone, which stands for the whole scale as long as the scaling is uniform; the first
// press test checks z separately.
float ScaleOf(Engine::SceneObject* o) { return o->transform()->localScale().x; }

// ---- press scaling ----

class GraphicScaleTest : public ::testing::Test {
protected:
    UiTestWorld world;
    Engine::SceneObject* button = nullptr;
    UIGraphicScale* scale = nullptr;
    Engine::PointerEventData pointer;

    void SetUp() override {
        button = Engine::SceneObject::Create("Button");
        // Left at its defaults, which the tests rely on: rest at 1, pressed at 0.9, and 0.1 s (6
        // frames) for the full way between them.
        scale = button->AddComponent<UIGraphicScale>();
    }
};

TEST_F(GraphicScaleTest, HeldPressReachesPressedScaleOnRealTimeAndReleaseReturnsToRest) {
    Engine::Time::SetTimeScale(0);  // a paused game still answers presses
    scale->OnPointerDown(pointer);
    world.Frames(6);  // 0.1 s
    EXPECT_NEAR(ScaleOf(button), 0.9f, 1e-4f);
    EXPECT_NEAR(button->transform()->localScale().z, 0.9f, 1e-4f);
    scale->OnPointerUp(pointer);
    world.Frames(6);
    EXPECT_NEAR(ScaleOf(button), 1.0f, 1e-4f);
}

TEST_F(GraphicScaleTest, QuickTapReversesFromWhereItStands) {
    scale->OnPointerDown(pointer);
    // After 3 of the 6 frames the scale lies strictly between 1 and 0.9. The margins of 1e-3
    // exclude both ends without fixing the easing curve.
    world.Frames(3);  // half the time: part of the way down
    const float mid = ScaleOf(button);
    EXPECT_GT(mid, 0.9f + 1e-3f);
    EXPECT_LT(mid, 1.0f - 1e-3f);
    scale->OnPointerUp(pointer);
    world.Frames(1);
    const float next = ScaleOf(button);  // grows back from there, without a jump either way
    // Above mid means the release did not first finish the press, and below 1 means it did not
    // snap to rest. Two more frames complete the 3 back, the same time as the way down.
    EXPECT_GT(next, mid);
    EXPECT_LT(next, 1.0f - 1e-3f);
    world.Frames(2);
    EXPECT_NEAR(ScaleOf(button), 1.0f, 1e-4f);
}

TEST_F(GraphicScaleTest, SlidingOffAndBackWhileHeldFollowsTheFinger) {
    // The steps run in order on one button, so each result depends on the events before it.
    // Entering gives 1.0 before the press but 0.9 while held, and after the release entering and
    // leaving change nothing.
    struct Step {
        const char* event;
        float expected;  // after 0.1 s
    } steps[] = {{"enter", 1.0f}, {"down", 0.9f}, {"exit", 1.0f}, {"enter", 0.9f}, {"up", 1.0f},
                 {"enter", 1.0f}, {"exit", 1.0f}};
    for (const Step& s : steps) {
        std::string e = s.event;
        if (e == "down") scale->OnPointerDown(pointer);
        else if (e == "up") scale->OnPointerUp(pointer);
        else if (e == "enter") scale->OnPointerEnter(pointer);
        else scale->OnPointerExit(pointer);
        // 6 frames are the full 0.1 s, so every step is read after its movement has settled and
        // the next one starts from an end value.
        world.Frames(6);
        EXPECT_NEAR(ScaleOf(button), s.expected, 1e-4f) << "after " << e;
    }
}

TEST_F(GraphicScaleTest, DisablingPutsTheTargetBackAtRestAndTheNextPressStartsAfresh) {
    Engine::SceneObject* icon = Engine::SceneObject::Create("Icon", button);
    Engine::SceneObject* other = Engine::SceneObject::Create("Other");
    auto* custom = other->AddComponent<UIGraphicScale>();
    // The component sits on one object and scales another, so the reset on disabling has to reach
    // the target rather than the component's own transform.
    custom->_tfTarget = icon->transform();
    // Rest first, pressed second. The distance of 0.6 at a speed of 3 per second gives the 0.2 s,
    // so the 6 frames below stop halfway.
    custom->_scaleValue = {1.2f, 0.6f};
    custom->_scaleSpeed = 3;  // 0.2 s
    custom->OnPointerDown(pointer);
    world.Frames(6);
    EXPECT_LT(ScaleOf(icon), 1.2f - 1e-3f);
    EXPECT_GT(ScaleOf(icon), 0.6f + 1e-3f);
    custom->SetEnabled(false);
    // Read without stepping a frame: disabling ends the tween and writes the rest scale at once.
    // Otherwise the icon would stay stuck at the size it had halfway.
    EXPECT_NEAR(ScaleOf(icon), 1.2f, 1e-4f);
    EXPECT_FALSE(custom->tween().isActive());
    custom->SetEnabled(true);
    custom->OnPointerDown(pointer);
    // The full 12 frames for 0.2 s, because the new press starts from 1.2 again and not from where
    // the interrupted one stood.
    world.Frames(12);
    EXPECT_NEAR(ScaleOf(icon), 0.6f, 1e-4f);
}

// ---- safe area ----

class SafeAreaTest : public ::testing::Test {
protected:
    UiTestWorld world;
};

TEST_F(SafeAreaTest, AnchorsFollowTheSafeAreaOnTheAxesItConformsTo) {
    // Insets are pixels in the order left, top, right, bottom, and anchors are fractions of the
    // screen with y counted from the bottom. In the third case min is 100/1000 = 0.1 and 25/500 =
    // 0.05, and max is 1 - 200/1000 = 0.8 and 1 - 50/500 = 0.9. An axis that does not conform
    // keeps 0 to 1.
    struct Case {
        int w, h;
        Engine::ScreenInsets insets;
        bool conformX, conformY;
        Engine::Vec2 min, max;
    } cases[] = {
        {1000, 500, {}, true, true, {0, 0}, {1, 1}},
        {1000, 500, {100, 50, 0, 0}, true, true, {0.1f, 0}, {1, 0.9f}},
        {1000, 500, {100, 50, 200, 25}, true, true, {0.1f, 0.05f}, {0.8f, 0.9f}},
        // a portrait phone with a notch at the top and a rounded bottom
        {500, 1000, {20, 80, 20, 40}, true, false, {0.04f, 0}, {0.96f, 1}},
        {500, 1000, {20, 80, 20, 40}, false, true, {0, 0.04f}, {1, 0.92f}},
    };
    for (const Case& c : cases) {
        Engine::Screen::SetSize(c.w, c.h);
        Engine::Screen::SetSafeAreaInsets(c.insets);
        Engine::SceneObject* panel = Engine::SceneObject::Create("Panel");
        Engine::RectTransform* rect = Engine::RectTransform::Ensure(panel);
        // Kept inactive until both flags are set, because the anchors are applied as soon as the
        // component is enabled. The checks below therefore need no frame.
        panel->SetActive(false);
        auto* area = panel->AddComponent<UISafeArea>();
        area->ConformX = c.conformX;
        area->ConformY = c.conformY;
        panel->SetActive(true);
        EXPECT_NEAR(rect->anchorMin().x, c.min.x, 1e-5f) << c.w << "x" << c.h << " insets " << c.insets.left;
        EXPECT_NEAR(rect->anchorMin().y, c.min.y, 1e-5f);
        EXPECT_NEAR(rect->anchorMax().x, c.max.x, 1e-5f);
        EXPECT_NEAR(rect->anchorMax().y, c.max.y, 1e-5f);
    }
}

TEST_F(SafeAreaTest, AppliesOnlyWhenTheAreaSizeOrOrientationChanges) {
    Engine::Screen::SetSize(1000, 500);
    Engine::SceneObject* panel = Engine::SceneObject::Create("Panel");
    Engine::RectTransform* rect = Engine::RectTransform::Ensure(panel);
    auto* area = panel->AddComponent<UISafeArea>();
    // Already applied once by adding the component to an active object. The 5 idle frames must not
    // raise the count.
    EXPECT_EQ(area->applyCount(), 1);
    world.Frames(5);
    EXPECT_EQ(area->applyCount(), 1);

    // Someone else's change to the anchors stands while nothing changes.
    rect->SetAnchors({0.3f, 0.3f}, {0.6f, 0.6f});
    world.Frames(1);
    EXPECT_EQ(rect->anchorMin().x, 0.3f);

    Engine::Screen::SetSafeAreaInsets({100, 0, 0, 0});
    world.Frames(1);
    // Exactly one more: the new inset was noticed by the next frame's check and applied once.
    EXPECT_EQ(area->applyCount(), 2);
    EXPECT_NEAR(rect->anchorMin().x, 0.1f, 1e-6f);

    // Turning the phone: new size and orientation, seen and applied in the same frame.
    Engine::Screen::SetSize(500, 1000);
    world.Frames(1);
    EXPECT_EQ(area->applyCount(), 3);
    EXPECT_EQ(area->LastOrientation, Engine::ScreenOrientation::Portrait);
    // The left inset of 100 pixels is still set, and over the new width of 500 it gives 0.2 where
    // it gave 0.1 before.
    EXPECT_NEAR(rect->anchorMin().x, 0.2f, 1e-6f);
    world.Frames(3);
    EXPECT_EQ(area->applyCount(), 3);
}

TEST_F(SafeAreaTest, EmptyScreenLeavesTheAnchorsAlone) {
    // A width of 0 would make the division of pixels by screen size meaningless, so the anchors
    // must keep the values set below.
    Engine::Screen::SetSize(0, 720);
    Engine::SceneObject* panel = Engine::SceneObject::Create("Panel");
    Engine::RectTransform* rect = Engine::RectTransform::Ensure(panel);
    rect->SetAnchors({0.25f, 0.25f}, {0.75f, 0.75f});
    auto* area = panel->AddComponent<UISafeArea>();
    // The pass is still counted, although it writes no anchors.
    EXPECT_EQ(area->applyCount(), 1);
    EXPECT_EQ(rect->anchorMin().x, 0.25f);
    EXPECT_EQ(rect->anchorMax().y, 0.75f);
}

TEST_F(SafeAreaTest, ObjectWithoutRectangleIsReportedAndDestroyed) {
    Engine::SceneObject* plain = Engine::SceneObject::Create("Plain");
    Engine::Handle<Engine::SceneObject> handle(plain);
    plain->AddComponent<UISafeArea>();
    world.Frames(1);
    EXPECT_FALSE(handle);
    // Exactly one line, so the complaint is not repeated before the object goes away.
    ASSERT_EQ(world.lines.size(), 1u);
    EXPECT_EQ(world.lines[0], "Cannot apply safe area - no RectTransform found on Plain");
}

// ---- flip-book ----

TEST(SpriteFlipBookTest, TwelveFramesAtTwentyFourPerSecondTakeHalfASecondAndRestartOnEnable) {
    UiTestWorld world;
    std::vector<std::unique_ptr<Engine::Sprite>> sprites;
    Engine::SceneObject* object = Engine::SceneObject::Create("Flip");
    // The flip-book builds its sequence when enabled, so the frames and the rate have to be in
    // place before the object is switched on.
    object->SetActive(false);
    auto* renderer = object->AddComponent<Engine::SpriteRenderer>();
    auto* flip = object->AddComponent<SpriteRendererAnimated>();
    for (int i = 0; i < 12; ++i) {
        // The vector owns the sprites and the component is given plain pointers to them, so they
        // must stay alive while it plays.
        sprites.push_back(std::make_unique<Engine::Sprite>());
        flip->_sprFrames.emplace_back(sprites.back().get());
    }
    flip->_fps = 24;
    object->SetActive(true);
    EXPECT_NEAR(flip->Sequence().duration(), 0.5f, 1e-5f);

    // Finds the shown sprite by identity and gives its index, or -1 when the renderer shows none
    // of them.
    auto frameShown = [&] {
        for (size_t i = 0; i < sprites.size(); ++i)
            if (renderer->sprite.get() == sprites[i].get()) return static_cast<int>(i);
        return -1;
    };
    world.Frames(1);
    EXPECT_EQ(frameShown(), 0);
    world.Frames(15);  // 16/60 s = 0.2667 s: frame 6 (6/24 = 0.25 s)
    EXPECT_EQ(frameShown(), 6);
    flip->SetEnabled(false);
    flip->SetEnabled(true);
    world.Frames(1);
    EXPECT_EQ(frameShown(), 0);
    // 41 frames since the restart are about 0.68 s, past the 0.5 s length. The sequence stays on
    // the last frame instead of looping.
    world.Frames(40);
    EXPECT_EQ(frameShown(), 11);
    EXPECT_TRUE(flip->Sequence().isComplete());
}

// ---- spring ----

// x(t) of x'' + 2 zeta omega x' + omega^2 x = 0, x(0) = x0, x'(0) = v0, and its derivative.
struct Exact {
    // Position and velocity at one moment, with the position measured from the equilibrium.
    double x, v;
};
// Reference answer in double precision for any time t, computed directly from the start values so
// that no stepping error builds up. The three branches are the three forms the solution takes for
// zeta below, at and above 1.
Exact Solve(double x0, double v0, double omega, double zeta, double t) {
    if (zeta < 1) {
        // wd is the damped frequency and a the decay rate. A and B follow from x(0) = x0 and x'(0)
        // = v0, and dividing by wd is why zeta = 1 needs its own branch.
        double wd = omega * std::sqrt(1 - zeta * zeta), a = zeta * omega;
        double A = x0, B = (v0 + a * x0) / wd, e = std::exp(-a * t);
        double x = e * (A * std::cos(wd * t) + B * std::sin(wd * t));
        double v = -a * x + e * (-A * wd * std::sin(wd * t) + B * wd * std::cos(wd * t));
        return {x, v};
    }
    // An exact comparison is enough, since the caller passes 1.0 itself for values that are merely
    // close.
    if (zeta == 1) {
        double B = v0 + omega * x0, e = std::exp(-omega * t);
        return {(x0 + B * t) * e, B * e - omega * (x0 + B * t) * e};
    }
    // Two real decay rates. c1 and c2 solve c1 + c2 = x0 and c1 * r1 + c2 * r2 = v0.
    double s = omega * std::sqrt(zeta * zeta - 1);
    double r1 = -zeta * omega + s, r2 = -zeta * omega - s;
    double c2 = (v0 - r1 * x0) / (r2 - r1), c1 = x0 - c2;
    return {c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t), c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t)};
}

TEST(SpringMotionTest, StepsFollowTheClosedFormSolution) {
    struct Case {
        const char* name;
        float omega, zeta;
    } cases[] = {{"under-damped", 8, 0.3f}, {"critically damped", 6, 1}, {"over-damped", 5, 2.5f},
                 {"near-critical uses the critical form", 6, 1.00005f}};
    const float equilibrium = 2, x0 = 5, v0 = -1, dt = 1 / 60.f;
    for (const Case& c : cases) {
        float x = x0, v = v0;
        for (int step = 1; step <= 90; ++step) {
            // Writes x and v back in place, so each step starts from the last result and errors
            // would pile up over the 90 steps, 1.5 s in all. The reference is taken at step * dt
            // from the start.
            SpringMotion::CalcDampedSimpleHarmonicMotion(x, v, equilibrium, dt, c.omega, c.zeta);
            // Mirrors the tolerance of the stepping code, which treats a ratio within 1e-4 of 1 as
            // critical; 1.00005 falls inside it.
            double zeta = std::fabs(c.zeta - 1) <= 1e-4 ? 1.0 : c.zeta;
            // Solve works around 0, so the equilibrium is subtracted on the way in (5 - 2 = 3) and
            // added again for the comparison.
            Exact e = Solve(x0 - equilibrium, v0, c.omega, zeta, step * dt);
            ASSERT_NEAR(x, e.x + equilibrium, 2e-4) << c.name << " step " << step;
            ASSERT_NEAR(v, e.v, 2e-3) << c.name << " step " << step;
        }
    }
}

TEST(SpringMotionTest, VectorOverloadsMoveEachComponentLikeTheScalarOne) {
    Engine::Vec3 p3{1, -2, 4}, v3{0.5f, 0, -3};
    Engine::Vec2 p2{1, -2}, v2{0.5f, 0};
    float px[3] = {1, -2, 4}, vx[3] = {0.5f, 0, -3};
    const float eq[3] = {0, 1, 2};
    SpringMotion::CalcDampedSimpleHarmonicMotion(p3, v3, Engine::Vec3{eq[0], eq[1], eq[2]}, 0.05f, 7, 0.4f);
    SpringMotion::CalcDampedSimpleHarmonicMotion(p2, v2, Engine::Vec2{eq[0], eq[1]}, 0.05f, 7, 0.4f);
    // The scalar results serve as the reference. They are compared for exact equality, so the
    // vector overloads must do the same arithmetic for each component and not just come close.
    for (int i = 0; i < 3; ++i) SpringMotion::CalcDampedSimpleHarmonicMotion(px[i], vx[i], eq[i], 0.05f, 7, 0.4f);
    EXPECT_EQ(p3.x, px[0]);
    EXPECT_EQ(p3.y, px[1]);
    EXPECT_EQ(p3.z, px[2]);
    EXPECT_EQ(v3.z, vx[2]);
    EXPECT_EQ(p2.x, px[0]);
    EXPECT_EQ(v2.y, vx[1]);
}

TEST(SpringMotionTest, NoFrequencyGivesIdentityParameters) {
    // Zero, negative and tiny frequencies all count as no spring. With identity coefficients the
    // position and velocity come out of a step unchanged.
    for (float omega : {0.0f, -3.0f, 0.00005f}) {
        SpringMotion::DampedSpringMotionParams p = SpringMotion::CalcDampedSpringMotionParams(0.1f, omega, 0.5f);
        EXPECT_EQ(p.posPosCoef, 1);
        EXPECT_EQ(p.posVelCoef, 0);
        EXPECT_EQ(p.velPosCoef, 0);
        EXPECT_EQ(p.velVelCoef, 1);
    }
}

TEST(FeedbackTypesTest, RegisteredUnderTheirFullNames) {
    RegisterFeedbackTypes();
    for (const char* name : {"Korvel.Framework.UIGraphicScale", "Korvel.Framework.UISafeArea",
                             "Korvel.Framework.SpriteRendererAnimated"})
        EXPECT_TRUE(Engine::ComponentRegistry::IsRegistered(name)) << name;
}

}  // namespace
