/*
 * Drives whole scene transitions through SceneLoaderHelper's static calls and checks them from the
 * outside. Before each test the fixture gets a fresh world, registers the component types and
 * loads First; the test then asks for a scene, steps the virtual clock, and reads the loader's
 * state, its cover's alpha and the active scene. The loader and the scenes are reached through
 * global state, so TearDown clears them for the next test.
 */
#include <gtest/gtest.h>

#include "UiTestWorld.h"
#include "engine/Animator.h"
#include "engine/Content.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/ui/KFactory.h"
#include "framework/ui/SceneButtons.h"
#include "framework/ui/SceneLoader.h"
#include "framework/ui/SceneLoaderHelper.h"

namespace {

using namespace Korvel::Framework;
using State = SceneLoader::State;

Engine::SceneObject* ActiveRoot(const std::string& name) {
    for (Engine::SceneObject* o : Engine::Scenes::active().GetRootObjects())
        if (o->name() == name) return o;
    return nullptr;
}

// A build list of two scenes and a transition whose clips last 0.5 s (in)
// and 0.4 s (out), played in KFactory's default 0.2 s each.
class SceneLoaderTest : public ::testing::Test {
protected:
    // Built before SetUp runs, so the clock and the log sink are in place before any scene loads.
    UiTestWorld world;

    void SetUp() override {
        Engine::RegisterAnimatorComponents();
        Engine::RegisterUiComponents();
        RegisterSceneLoaderTypes();
        Engine::Content::Initialise(std::string(TEST_CONTENT_DIR) + "/loader");
        Engine::Scenes::LoadNow("First");
    }
    void TearDown() override {
        // A test that never asked for a scene has no loader, hence the null check. It goes before
        // the world is reset, and at once, since no frame follows.
        if (SceneLoader* loader = SceneLoaderHelper::instance()) Engine::DestroyImmediate(loader->sceneObject());
        Engine::World::instance().Reset();
        Engine::Resources::UnloadAll();
    }
    static SceneLoader* Loader() { return SceneLoaderHelper::instance(); }
    static float CoverAlpha() {
        return Loader()->sceneObject()->FindChild("Cover")->GetComponent<Engine::CanvasGroup>()->alpha;
    }
    // Frames until the loader is idle again (at most `limit`), noting the first
    // frame on which the second scene is active.
    int RunUntilIdle(int limit, int* swappedAt = nullptr) {
        // Needs `*swappedAt` negative on entry, as only a negative value is overwritten. The swap
        // is noted before the idle check, so one on the last frame still counts. A result of -1
        // means the limit ran out.
        for (int f = 1; f <= limit; ++f) {
            world.Frames(1);
            if (swappedAt && *swappedAt < 0 && Engine::Scenes::active().name() == "Second") *swappedAt = f;
            if (Loader()->state() == State::Idle) return f;
        }
        return -1;
    }
};

TEST_F(SceneLoaderTest, ClipsPlayAtTheSpeedsThatFitTheConfiguredDurations) {
    SceneLoaderHelper::Load(1);
    ASSERT_NE(Loader(), nullptr);
    EXPECT_FLOAT_EQ(Loader()->fadeInAnimSpeed(), 2.5f);  // 0.5 s in 0.2 s
    EXPECT_FLOAT_EQ(Loader()->fadeOutAnimSpeed(), 2.0f);  // 0.4 s in 0.2 s
    world.Frames(12);  // 0.2 s: the cover is fully up
    EXPECT_FLOAT_EQ(CoverAlpha(), 1);
}

TEST_F(SceneLoaderTest, TransitionRunsItsStatesAndLetsTheSceneInOnlyBehindAFullCover) {
    // With the scale at 0 the transition can only finish on unscaled time. UiTestWorld sets the
    // scale back to 1.
    Engine::Time::SetTimeScale(0);  // also while the game is paused
    SceneLoaderHelper::Load(1);
    SceneLoader* first = Loader();
    SceneLoaderHelper::Load(0);  // dropped: one transition at a time, one loader
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Loader(), first);
    ASSERT_EQ(Loader()->state(), State::FadeIn);
    EXPECT_TRUE(Loader()->sceneObject()->activeSelf());
    int swappedAt = -1;
    int covered = 0;
    // The cap of 120 frames, 2 s, turns a stuck transition into a failed check instead of a hang.
    // `covered` is sampled only on the frame of the swap and stays 0 if none happens.
    for (int f = 1; f <= 120 && Loader()->state() != State::Idle; ++f) {
        world.Frames(1);
        if (swappedAt < 0 && Engine::Scenes::active().name() == "Second") {
            swappedAt = f;
            covered = CoverAlpha() == 1;
        }
    }
    // 0.2 s fade-in + 0.1 s load = frame 18 before the scene may come in.
    EXPECT_GE(swappedAt, 18);
    EXPECT_TRUE(covered) << "the new scene came in before the cover was up";
    EXPECT_EQ(Loader()->state(), State::Idle);
    EXPECT_FALSE(Loader()->sceneObject()->activeSelf());
    EXPECT_EQ(CoverAlpha(), 0);
    EXPECT_EQ(Engine::Scenes::active().name(), "Second");
}

TEST_F(SceneLoaderTest, ReloadDuringFadeOutIsIgnoredAndLaterReloadsTheActiveScene) {
    SceneLoaderHelper::Load(1);
    ASSERT_NE(Loader(), nullptr);
    for (int f = 0; f < 60 && Loader()->state() != State::FadeOut; ++f) world.Frames(1);
    ASSERT_EQ(Loader()->state(), State::FadeOut);
    Engine::SceneObject* secondThing = ActiveRoot("SecondThing");
    ASSERT_NE(secondThing, nullptr);
    // The handle turns false once its object is destroyed, which a raw pointer could not tell.
    Engine::Handle<Engine::SceneObject> before(secondThing);
    SceneLoaderHelper::Reload();
    ASSERT_GT(RunUntilIdle(60), 0);
    EXPECT_TRUE(before);  // not reloaded

    SceneLoaderHelper::Reload();
    ASSERT_EQ(Loader()->state(), State::FadeIn);
    ASSERT_GT(RunUntilIdle(120), 0);
    // The scene's name is the same before and after, so only the dead handle proves that its
    // objects were replaced.
    EXPECT_FALSE(before);  // a fresh copy of the same scene
    EXPECT_EQ(Engine::Scenes::active().name(), "Second");
    EXPECT_NE(ActiveRoot("SecondThing"), nullptr);
}

TEST_F(SceneLoaderTest, UnknownBuildIndexStartsNothing) {
    // The build list has two scenes, so 7 is out of range: the loader object exists afterwards but
    // stays idle and inactive.
    SceneLoaderHelper::Load(7);
    ASSERT_NE(Loader(), nullptr);
    EXPECT_EQ(Loader()->state(), State::Idle);
    // The sink has kept lines since before SetUp, so this also requires the fixture's own loading
    // to log nothing above debug level.
    EXPECT_EQ(world.lines.size(), 1u);
    world.Frames(2);
    EXPECT_FALSE(Loader()->sceneObject()->activeSelf());
    EXPECT_EQ(Engine::Scenes::active().name(), "First");
}

TEST_F(SceneLoaderTest, ButtonsLoadReloadAndOpenAddressesWithoutAShell) {
    Engine::UrlOpener::SetRecordOnly(true);
    Engine::UrlOpener::ClearOpened();
    Engine::SceneObject* object = Engine::SceneObject::Create("Buttons");
    auto* button = object->AddComponent<Engine::Button>();
    auto* open = object->AddComponent<UIButtonOpenURL>();
    open->_strURL = "https://example.com/a b;$(touch x)";
    auto* load = object->AddComponent<UIButtonLoadScene>();
    load->_sceneIndex = 1;
    // One click reaches both components on the object: the address is recorded and the load of
    // scene 1 begins.
    button->Click();
    ASSERT_EQ(Engine::UrlOpener::opened().size(), 1u);
    EXPECT_EQ(Engine::UrlOpener::opened()[0], "https://example.com/a b;$(touch x)");
    ASSERT_NE(Loader(), nullptr);
    EXPECT_EQ(Loader()->state(), State::FadeIn);

    // In turn: a leading dash, nothing at all, no scheme, a scheme starting with a digit, and a
    // line break. Each must be refused and leave the record at one entry.
    for (const char* bad : {"--help", "", "no scheme", "1http://x", "http://x\n"})
        EXPECT_FALSE(Engine::UrlOpener::Open(bad)) << bad;
    EXPECT_EQ(Engine::UrlOpener::opened().size(), 1u);
    Engine::UrlOpener::SetRecordOnly(false);
}

}  // namespace
