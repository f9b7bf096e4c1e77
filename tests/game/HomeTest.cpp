/*
 * Checks the home screen, its banner retries, the loading cover and two small animated components
 * by stepping the engine world by hand on a virtual clock of 60 frames a second. FrameTest empties
 * the world and the tweens around each test, and the other fixtures build their objects on top of
 * it and bind references by field name. A button click travels through Home to a StartGame post on
 * the static bus, which the fixture records. Banner requests travel through the ads facade to a
 * counting provider. Timings are therefore frame counts: 60 steps are one second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <stdexcept>
#include <vector>

#include "engine/FieldVisitor.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "framework/core/StaticBus.h"
#include "game/AnimHand.h"
#include "game/GameEvents.h"
#include "game/Home.h"
#include "game/Loading.h"
#include "game/Rotate.h"
#include "sdk/IAdsManager.h"
#include "sdk/KorvelAdsSdk.h"
#include "sdk/KorvelSdk.h"
#include "tween/Tween.h"

namespace {

using Korvel::KorvelAdsSdk;
using Korvel::Framework::StaticBus;

// Counts the banners that reach the provider; the facade lets one through only
// while banners are allowed.
class BannerAds : public Korvel::IAdsManager {
public:
    int bannerShows = 0;
    // Calls back straight away, so code waiting for the ad to close goes on within the same call.
    // The callback must not be empty, since calling an empty std::function throws.
    void ShowInterstitial(std::function<void()> onClosed) override { onClosed(); }
    bool IsInterstitialReady() override { return false; }
    void ShowRewarded(std::function<void(bool)> onRewarded) override { onRewarded(false); }
    bool IsRewardedReady() override { return false; }
    void ShowAppOpen(std::function<void()> onClosed) override { onClosed(); }
    void ShowBanner() override { ++bannerShows; }
    void HideBanner() override {}
    void ReloadBanner() override {}
    void ShowMREC(Korvel::AdsViewPosition) override {}
    void HideMREC() override {}
};

// Sets authored references by field name, as the content loader would; every
// other field is left as it is.
class ReferenceSetter : public Engine::FieldVisitor {
public:
    // The map holds plain pointers and owns nothing; the objects belong to the test's world.
    explicit ReferenceSetter(std::map<std::string, Engine::Object*> refs) : _refs(std::move(refs)) {}
    void Field(const char*, bool&) override {}
    void Field(const char*, int&) override {}
    void Field(const char*, float&) override {}
    void Field(const char*, double&) override {}
    void Field(const char*, std::string&) override {}
    void Field(const char*, Engine::Vec2&) override {}
    void Field(const char*, Engine::Vec3&) override {}
    // The overrides above would otherwise hide any further Field overloads of the base class.
    void Field(const char*, Engine::Color&) override {}
    using Engine::FieldVisitor::Field;
    // A null name is looked up as "", because a std::string cannot be built from null. A name that
    // is not in the map, or an object the field's type does not accept, leaves the target
    // untouched.
    void Reference(const char* name, Engine::Object*& target, const Engine::ReferenceType& type) override {
        auto found = _refs.find(name ? name : "");
        if (found != _refs.end() && type.accepts(found->second)) target = found->second;
    }
    void Enum(const char*, int&, std::span<const Engine::EnumEntry>) override {}
    bool BeginList(const char*, size_t&) override { return false; }
    void EndList() override {}
    bool BeginRecord(const char*) override { return false; }
    void EndRecord() override {}

private:
    std::map<std::string, Engine::Object*> _refs;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        // Each Step advances 1/60 s whatever the machine's speed, which is what lets tests turn
        // seconds into frame counts.
        Engine::TimeControl::UseVirtualClock(true, 1 / 60.f);
        Tween::Reset();
    }
    void TearDown() override {
        // Tweens are dropped before the objects they may be moving.
        Tween::Reset();
        Engine::World::instance().Reset();
    }
    static void StepFrames(int frames) {
        for (int i = 0; i < frames; ++i) Engine::World::instance().Step();
    }
};

// A home screen with its root and three mode buttons, banners refused until a
// test allows them (the remove-ads switch is the facade's refusal that tests
// can flip).
class HomeTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        Korvel::KorvelSdk::ResetForTests();
        KorvelAdsSdk::ResetForTests();
        auto made = std::make_unique<BannerAds>();
        // The facade takes ownership on the next line; this plain pointer stays behind for reading
        // the counter.
        ads = made.get();
        KorvelAdsSdk::SetAdsManagerForTests(std::move(made));
        // Refused before Home exists, so its first frame meets the refusal unless a test allows
        // banners earlier.
        AllowBanners(false);
        StaticBus<EventStartGame>::Subscribe(StaticBus<EventStartGame>::Handler::Bind(this, &HomeTest::OnStart));

        Engine::SceneObject* object = Engine::SceneObject::Create("Home");
        root = Engine::SceneObject::Create("Root", object);
        for (auto& b : buttons) b = Engine::SceneObject::Create("Button", root)->AddComponent<Engine::Button>();
        home = object->AddComponent<Home>();
        // The keys must match the names Home gives its fields. The button order also matters: it
        // is the order of the modes in the mode button test, Normal, Horror, Vesko.
        ReferenceSetter refs({{"_root", root->transform()},
                              {"_tunloBtn", buttons[0]},
                              {"_monsterBtn", buttons[1]},
                              {"_veskoBtn", buttons[2]}});
        home->BindFields(refs);
    }
    void TearDown() override {
        // Bound exactly as in SetUp, and removed first, so the bus no longer points at this
        // fixture while the world is taken down. The SDK statics are reset last, once the screen
        // is gone.
        StaticBus<EventStartGame>::Unsubscribe(StaticBus<EventStartGame>::Handler::Bind(this, &HomeTest::OnStart));
        FrameTest::TearDown();
        KorvelAdsSdk::ResetForTests();
        Korvel::KorvelSdk::ResetForTests();
    }
    // The switch is inverted: allowing banners means turning remove-ads off.
    static void AllowBanners(bool allowed) { KorvelAdsSdk::SetRemoveAds(!allowed); }

    void OnStart(EventStartGame* event) {
        // The screen is hidden before the post reaches anyone.
        starts.push_back({event->mode(), root->activeSelf()});
    }

    struct Start {
        Mode mode;
        bool rootVisibleAtPost;
    };
    BannerAds* ads = nullptr;
    Engine::SceneObject* root = nullptr;
    Engine::Button* buttons[3] = {};
    Home* home = nullptr;
    std::vector<Start> starts;
};

TEST_F(HomeTest, EachModeButtonHidesTheScreenThenPostsItsModeOnce) {
    const Mode modes[] = {Mode::Normal, Mode::Horror, Mode::Vesko};
    StepFrames(1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(ToString(modes[i]));
        // Emptied for each button, so a size of 1 means that this click posted exactly once.
        starts.clear();
        ASSERT_TRUE(root->activeSelf());
        buttons[i]->Click();
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].mode, modes[i]);
        EXPECT_FALSE(starts[0].rootVisibleAtPost);
        EXPECT_FALSE(root->activeSelf());

        // Brings the screen back for the next round, which asserts that the root is visible before
        // clicking.
        StaticBus<EventBack>::Post(nullptr);
        EXPECT_TRUE(root->activeSelf());
    }
}

TEST_F(HomeTest, BackShowsTheScreenWithoutAskingForTheBannerAgain) {
    AllowBanners(true);
    StepFrames(1);
    // The first frame has already asked for banners, so later counts are compared with this one
    // and not with zero.
    const int shown = ads->bannerShows;
    buttons[0]->Click();
    StaticBus<EventBack>::Post(nullptr);
    // Two seconds, long enough for a one-second retry to show itself if Back had started one.
    StepFrames(120);
    EXPECT_TRUE(root->activeSelf());
    EXPECT_EQ(ads->bannerShows, shown);
    EXPECT_FALSE(home->twShowBanner().isActive());
}

TEST_F(HomeTest, BannersAllowedAtOnceAreAskedForOnTheFirstFrameWithNoRetry) {
    // Shows that the refusal from SetUp holds, so the change after the next line is due to the
    // switch.
    ASSERT_FALSE(KorvelAdsSdk::IsBannerOKToShow());
    AllowBanners(true);
    ASSERT_TRUE(KorvelAdsSdk::IsBannerOKToShow());
    StepFrames(1);
    // Asked unconditionally, then again because banners are allowed.
    EXPECT_EQ(ads->bannerShows, 2);
    EXPECT_FALSE(home->twShowBanner().isActive());
    StepFrames(180);
    EXPECT_EQ(ads->bannerShows, 2);
}

// The retry runs on real time: the same cadence with the game clock stopped.
class BannerRetryTest : public HomeTest, public ::testing::WithParamInterface<float> {};

TEST_P(BannerRetryTest, AsksOnceASecondUntilAllowedThenShowsOnceAndStops) {
    Engine::Time::SetTimeScale(GetParam());
    StepFrames(1);  // first frame: refused, retry in 1 s
    EXPECT_EQ(ads->bannerShows, 0);
    EXPECT_TRUE(home->twShowBanner().isActive());

    // Allowed midway between the second and third ask: nothing until the third.
    StepFrames(150);
    AllowBanners(true);
    StepFrames(25);  // 2.93 s after the first frame
    EXPECT_EQ(ads->bannerShows, 0);
    // 185 frames after the first, about 3.08 s. The successful retry shows the banner once, unlike
    // a first frame with banners allowed, which asks twice.
    StepFrames(10);  // past 3 s
    EXPECT_EQ(ads->bannerShows, 1);
    EXPECT_FALSE(home->twShowBanner().isActive());

    StepFrames(300);
    EXPECT_EQ(ads->bannerShows, 1);
    // No tween may stay alive once the banner is shown, not even an idle one.
    EXPECT_EQ(Tween::liveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, BannerRetryTest, ::testing::Values(1.0f, 0.0f));

TEST_F(HomeTest, DestroyingTheScreenStopsTheRetries) {
    // About 1.17 s: one retry has been refused and the next is pending when the screen goes.
    StepFrames(70);
    ASSERT_TRUE(home->twShowBanner().isActive());
    Engine::Destroy(home->sceneObject());
    // Destroy does not act at once as DestroyImmediate does, so a frame is given for the removal
    // before banners are allowed. From then on a surviving retry would show up in the counter.
    StepFrames(1);
    AllowBanners(true);
    StepFrames(300);
    EXPECT_EQ(ads->bannerShows, 0);
    EXPECT_EQ(Tween::liveCount(), 0u);
}

TEST_F(HomeTest, ButtonsThatOutliveTheScreenNoLongerReachIt) {
    // Placed outside the Home object, so destroying the screen leaves this button alive and still
    // clickable.
    Engine::SceneObject* outside = Engine::SceneObject::Create("Outside");
    Engine::Button* kept = outside->AddComponent<Engine::Button>();
    // Rebinds one field and leaves the root and the other two buttons as SetUp set them.
    ReferenceSetter refs({{"_tunloBtn", kept}});
    home->BindFields(refs);
    StepFrames(1);
    Engine::DestroyImmediate(home->sceneObject());
    kept->Click();
    EXPECT_TRUE(starts.empty());
}

TEST_F(FrameTest, AnimHandBobsItsFirstChildUpAndBackWithoutEnd) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Hand");
    Engine::Transform* hand = Engine::SceneObject::Create("Pointer", object)->transform();
    hand->SetLocalPosition({1, 2, 3});
    object->AddComponent<AnimHand>();
    StepFrames(1);  // the bob is made on the first frame and moves from the next
    // Heights at quarter-second steps from a start of 2: up by 0.5 in 30 frames, down again in the
    // next 30. The last value, 2.25, is already on the second rise and shows that the bob repeats.
    const float ys[] = {2.25f, 2.5f, 2.25f, 2.0f, 2.25f};
    for (float y : ys) {
        StepFrames(15);
        EXPECT_NEAR(hand->localPosition().y, y, 1e-3f);
        EXPECT_NEAR(hand->localPosition().x, 1, 1e-6f);
    }
}

class RotateTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        Engine::SceneObject* object = Engine::SceneObject::Create("Spinner");
        object->transform()->SetEulerAngles({10, 20, 0});
        rotate = object->AddComponent<Rotate>();
    }
    Rotate* rotate = nullptr;
};

TEST_F(RotateTest, TurnsAHundredDegreesPerSecondOfGameTimeAndStandsAtTimeScaleZero) {
    struct Row {
        float timeScale;
        float degreesAfterOneSecond;
    };
    // Each row runs 60 frames, one real second, so a scale of 0.5 gives half a second of game time
    // and 50 degrees.
    const Row rows[] = {{1, 100}, {0.5f, 50}, {0, 0}};
    StepFrames(1);  // takes the start angles, then turns by the first frame
    float y = rotate->angle.y;
    // One frame's turn on top of the start angle: 20 + 100/60, about 21.67.
    EXPECT_NEAR(y, 20 + 100 / 60.f, 1e-3f);
    EXPECT_NEAR(rotate->angle.x, 10, 1e-3f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.timeScale);
        Engine::Time::SetTimeScale(row.timeScale);
        StepFrames(60);
        EXPECT_NEAR(rotate->angle.y - y, row.degreesAfterOneSecond, 1e-2f);
        // Carried forward, so each row measures its own turn and not the sum of the rows before
        // it.
        y = rotate->angle.y;
        Engine::Quat expected = Engine::Quat::FromEuler(rotate->angle);
        Engine::Quat actual = rotate->transform()->rotation();
        // Two unit quaternions stand for the same rotation when their dot product is 1 or -1,
        // hence the absolute value below.
        float dot = expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f);
    }
}

class LoadingTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        Loading::ResetForTests();
        Engine::SceneObject* object = Engine::SceneObject::Create("Loading");
        cover = Engine::SceneObject::Create("Cover", object)->AddComponent<Engine::Image>();
        // Off at the start, so a test that finds it enabled knows LoadingScene turned it on.
        cover->SetEnabled(false);
        loading = object->AddComponent<Loading>();
        ReferenceSetter refs({{"_loading", cover}});
        loading->BindFields(refs);
    }
    void TearDown() override {
        FrameTest::TearDown();
        Loading::ResetForTests();
    }
    Engine::Image* cover = nullptr;
    Loading* loading = nullptr;
};

TEST_F(LoadingTest, FadesInCallsBackThenFadesOutAndHides) {
    std::vector<float> alphaAtCall;
    // Records the alpha at the moment of the call, which proves that the callback runs behind a
    // fully opaque cover.
    loading->LoadingScene([&] { alphaAtCall.push_back(cover->color.a); });
    EXPECT_TRUE(cover->enabled());
    EXPECT_EQ(cover->color.a, 0);

    StepFrames(15);  // a quarter second: part way in, eased out (ahead of linear)
    EXPECT_GT(cover->color.a, 0.5f);
    EXPECT_LT(cover->color.a, 1);
    EXPECT_TRUE(alphaAtCall.empty());

    // 31 frames in all, just past the half-second fade in, so the callback has run once.
    StepFrames(16);
    ASSERT_EQ(alphaAtCall.size(), 1u);
    EXPECT_EQ(alphaAtCall[0], 1);
    EXPECT_TRUE(cover->enabled());

    StepFrames(30);  // half way out
    EXPECT_GT(cover->color.a, 0);
    EXPECT_LT(cover->color.a, 0.5f);
    // 96 frames in all. The fade out takes a second after the half-second fade in, so everything
    // is over by about frame 90.
    StepFrames(35);
    EXPECT_EQ(cover->color.a, 0);
    EXPECT_FALSE(cover->enabled());
    EXPECT_EQ(alphaAtCall.size(), 1u);
}

TEST_F(LoadingTest, StandsStillWhileTheGameClockIsStopped) {
    int calls = 0;
    // The fade follows game time, unlike the banner retry, so stopping the clock holds both the
    // cover and the callback.
    Engine::Time::SetTimeScale(0);
    loading->LoadingScene([&] { ++calls; });
    StepFrames(120);
    EXPECT_EQ(cover->color.a, 0);
    EXPECT_EQ(calls, 0);
    Engine::Time::SetTimeScale(1);
    StepFrames(31);
    EXPECT_EQ(calls, 1);
}

TEST_F(LoadingTest, AThrowingCallbackStillUncovers) {
    loading->LoadingScene([] { throw std::runtime_error("load failed"); });
    // 31 frames reach the callback and 61 more cover the one-second fade out. The exception must
    // not escape the frame step, or the test would fail here.
    StepFrames(31 + 61);
    EXPECT_EQ(cover->color.a, 0);
    EXPECT_FALSE(cover->enabled());
}

TEST_F(LoadingTest, WithoutACoverTheCallbackRunsAtOnce) {
    // No reference is bound and no frame is stepped, so the callback has to run inside the
    // LoadingScene call itself.
    Loading* bare = Engine::SceneObject::Create("Bare")->AddComponent<Loading>();
    int calls = 0;
    bare->LoadingScene([&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

}  // namespace
