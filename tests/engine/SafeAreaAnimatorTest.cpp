/*
 * Checks the safe area of the screen, the command line option that sets its insets, and the
 * playback and loading of animator clips. The screen tests set a window size and insets and
 * compare the resulting rectangle. The clip tests build a controller in code, attach it to a small
 * object tree and step the world by virtual frames of 0.1 s, so the value of each property can be
 * worked out by hand. The last test loads clip files instead and matches the logged errors.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/CommandLine.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

using Engine::PixelRect;
using Engine::ScreenInsets;

// Screen size and insets are global, so a test that changes them declares one of these first. Its
// destructor restores the usual values even if the test returns early.
struct ScreenReset {
    ~ScreenReset() {
        Engine::Screen::SetSize(1280, 720);
        Engine::Screen::SetSafeAreaInsets({});
    }
};

TEST(ScreenSafeAreaTest, InsetsCutTheWindowFromItsEdgesWithYMeasuredFromTheBottom) {
    ScreenReset reset;
    // Insets are given as left, top, right, bottom. In the second case the width is 1280 - 120 -
    // 60 = 1100, the height is 720 - 40 - 30 = 650, and y is the bottom inset, 30. In the third,
    // 80 + 80 exceeds the width of 100, so the width becomes 0 and not -60. With an empty window
    // the origin also stays at 0 and is not pushed out to 10.
    struct Case {
        int w, h;
        ScreenInsets insets;
        PixelRect area;
    } cases[] = {
        {1280, 720, {}, {0, 0, 1280, 720}},                        // a desktop window is all safe
        {1280, 720, {120, 40, 60, 30}, {120, 30, 1100, 650}},
        {100, 100, {80, 0, 80, 0}, {80, 0, 0, 100}},                // insets that cross leave nothing
        {0, 0, {10, 10, 10, 10}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Engine::Screen::SetSize(c.w, c.h);
        Engine::Screen::SetSafeAreaInsets(c.insets);
        const PixelRect r = Engine::Screen::safeArea();
        EXPECT_EQ(r, c.area) << c.w << "x" << c.h << " -> " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
}

TEST(ScreenSafeAreaTest, OrientationFollowsTheWindowShape) {
    ScreenReset reset;
    Engine::Screen::SetSize(1280, 720);
    EXPECT_EQ(Engine::Screen::orientation(), Engine::ScreenOrientation::LandscapeLeft);
    Engine::Screen::SetSize(720, 1280);
    EXPECT_EQ(Engine::Screen::orientation(), Engine::ScreenOrientation::Portrait);
}

TEST(ScreenSafeAreaTest, CommandLineTakesFourPixelInsets) {
    EXPECT_EQ(Engine::ParseCommandLine({}).safeArea, ScreenInsets{});
    // The value may be a separate argument or follow an equals sign; both forms must parse alike.
    EXPECT_EQ(Engine::ParseCommandLine({"--safe-area", "120,40,0,30"}).safeArea, (ScreenInsets{120, 40, 0, 30}));
    EXPECT_EQ(Engine::ParseCommandLine({"--safe-area=1,2,3,4"}).safeArea, (ScreenInsets{1, 2, 3, 4}));
    // Too few or too many numbers, text, a negative number, an empty item and an empty value are
    // all refused, and so is 9999, which is well formed but too large.
    for (const char* bad : {"1,2,3", "1,2,3,4,5", "a,b,c,d", "1,-2,3,4", "1,,3,4", "", "9999,0,0,0"})
        EXPECT_THROW(Engine::ParseCommandLine({"--safe-area", bad}), Engine::UsageError) << bad;
    EXPECT_NE(Engine::UsageText("beatstage").find("--safe-area"), std::string::npos);
}

// ---- animator clips ----

class AnimatorClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        Engine::TimeControl::UseVirtualClock(true, 0.1f);
        Engine::Time::SetTimeScale(1);
    }
    void TearDown() override {
        Engine::World::instance().Reset();
        Engine::Time::SetTimeScale(1);
    }
    // The path leads from the animator's object down through child names; an empty path means the
    // object itself. A key is a time followed by a list of values, whose length depends on the
    // property.
    static Engine::AnimatorTrack Track(std::string path, Engine::AnimatedProperty p,
                                       std::vector<Engine::AnimatorKey> keys) {
        Engine::AnimatorTrack t;
        t.path = std::move(path);
        t.property = p;
        t.keys = std::move(keys);
        return t;
    }
};

TEST_F(AnimatorClipTest, PlaysKeyedPropertiesOfItsObjectAndChildrenAtASpeedAndHoldsTheEnd) {
    auto controller = std::make_unique<Engine::AnimatorController>();
    Engine::AnimatorClip clip;
    clip.name = "Show";
    clip.length = 1;
    using P = Engine::AnimatedProperty;
    // The tracks end or begin at different times on purpose: the position has its last key at 0.5
    // and the colour its first, so the checks below cover both sides of a track's keys. A scale
    // key has a single value that applies to all axes.
    clip.tracks = {
        Track("", P::CanvasGroupAlpha, {{0, {0}}, {1, {1}}}),
        Track("Panel", P::AnchoredPosition, {{0, {0, 0}}, {0.5f, {100, -50}}}),
        Track("Panel", P::Scale, {{0, {2}}, {1, {1}}}),
        Track("Panel/Picture", P::ImageColor, {{0.5f, {1, 0, 0, 1}}, {1, {0, 0, 1, 0}}}),
        Track("Missing", P::Scale, {{0, {5}}}),  // no such child: skipped
    };
    controller->clips.push_back(clip);

    Engine::SceneObject* root = Engine::SceneObject::Create("Root");
    auto* group = root->AddComponent<Engine::CanvasGroup>();
    Engine::SceneObject* panel = Engine::SceneObject::Create("Panel", root);
    Engine::RectTransform* rect = Engine::RectTransform::Ensure(panel);
    Engine::SceneObject* picture = Engine::SceneObject::Create("Picture", panel);
    Engine::RectTransform::Ensure(picture);
    auto* image = picture->AddComponent<Engine::Image>();
    auto* animator = root->AddComponent<Engine::Animator>();
    animator->controller = controller.get();

    EXPECT_FALSE(animator->Play("Hide"));
    ASSERT_TRUE(animator->Play("Show", 2));  // a 1 s clip in 0.5 s
    EXPECT_EQ(group->alpha, 0);                // the first values at once
    EXPECT_EQ(panel->transform()->localScale().x, 2);
    Engine::World::instance().Step();  // 0.1 s at speed 2: clip time 0.2
    // At clip time 0.2 the alpha is 0.2 and the scale 2 - 0.2 = 1.8. The position is 0.2 / 0.5 =
    // 40% of the way to (100, -50), which gives (40, -20).
    EXPECT_NEAR(group->alpha, 0.2f, 1e-5f);
    EXPECT_NEAR(rect->anchoredPosition().x, 40, 1e-3f);
    EXPECT_NEAR(rect->anchoredPosition().y, -20, 1e-3f);
    EXPECT_NEAR(panel->transform()->localScale().z, 1.8f, 1e-5f);
    EXPECT_EQ(image->color, (Engine::Color{1, 0, 0, 1}));  // before its first key
    for (int i = 0; i < 3; ++i) Engine::World::instance().Step();  // clip time 0.8
    // Clip time 0.8 is (0.8 - 0.5) / 0.5 = 60% of the way from red to blue.
    EXPECT_NEAR(image->color.r, 0.4f, 1e-5f);
    EXPECT_NEAR(image->color.b, 0.6f, 1e-5f);
    EXPECT_NEAR(rect->anchoredPosition().x, 100, 1e-3f);  // held after its last key
    // These steps would take the clip time to 1.4, but it stops at the length of 1 and the final
    // values stay in place.
    for (int i = 0; i < 3; ++i) Engine::World::instance().Step();
    EXPECT_FALSE(animator->isPlaying());
    EXPECT_EQ(group->alpha, 1);
    EXPECT_EQ(animator->clipTime(), 1);
}

TEST_F(AnimatorClipTest, UnscaledAnimatorGoesOnWhileTheGameIsPaused) {
    auto controller = std::make_unique<Engine::AnimatorController>();
    Engine::AnimatorClip clip;
    clip.name = "Fade";
    clip.length = 1;
    clip.tracks = {Track("", Engine::AnimatedProperty::CanvasGroupAlpha, {{0, {0}}, {1, {1}}})};
    controller->clips.push_back(clip);
    Engine::SceneObject* scaled = Engine::SceneObject::Create("Scaled");
    Engine::SceneObject* real = Engine::SceneObject::Create("Real");
    for (Engine::SceneObject* o : {scaled, real}) {
        o->AddComponent<Engine::CanvasGroup>();
        auto* a = o->AddComponent<Engine::Animator>();
        // Both animators share one controller, so the playback position has to be kept by each
        // animator and not in the clip.
        a->controller = controller.get();
        a->unscaledTime = o == real;
        a->Play("Fade");
    }
    Engine::Time::SetTimeScale(0);
    // At scale 0 this step adds no game time but 0.1 s of real time, so only the unscaled animator
    // moves.
    Engine::World::instance().Step();
    EXPECT_EQ(scaled->GetComponent<Engine::CanvasGroup>()->alpha, 0);
    EXPECT_NEAR(real->GetComponent<Engine::CanvasGroup>()->alpha, 0.1f, 1e-5f);
}

TEST(AnimatorContentTest, BadClipsAreRefusedWithAMessageNamingTheClip) {
    Engine::RegisterAnimatorComponents();
    Engine::Content::SetRoot(TEST_CONTENT_DIR);
    std::vector<std::string> errors;
    // The sink captures errors, a local, by reference, so it has to be removed before the test
    // returns.
    const int sink = Engine::Log::AddSink([&](Engine::LogLevel level, std::string_view text) {
        if (level == Engine::LogLevel::Error) errors.emplace_back(text);
    });
    struct Case {
        const char* asset;
        const char* says;
    } cases[] = {
        {"animators/KeysOutOfOrder", "clip \"Show\", tracks[0].keys[1]: times must be numbers in increasing order"},
        {"animators/ColourOfThreeValues", "clip \"Tint\", tracks[0].keys[0]: value must be [r, g, b, a]"},
        {"animators/NoKeys", "clip \"Move\", tracks[0]: needs at least one key"},
    };
    for (const Case& c : cases) {
        errors.clear();
        EXPECT_EQ(Engine::Resources::LoadAsset<Engine::AnimatorController>(c.asset), nullptr) << c.asset;
        ASSERT_FALSE(errors.empty()) << c.asset;
        // Looks at the last error, so a case may log others before it.
        EXPECT_NE(errors.back().find(c.says), std::string::npos) << errors.back();
    }
    const auto* good = Engine::Resources::LoadAsset<Engine::AnimatorController>("animators/Good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->clips[0].tracks[0].keys[1].value, (std::vector<float>{10, 5}));
    Engine::Log::RemoveSink(sink);
    // Drops the loaded controller so that it does not stay cached for later tests.
    Engine::Resources::UnloadAll();
}

}  // namespace
