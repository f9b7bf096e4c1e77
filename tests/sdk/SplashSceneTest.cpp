/*
 * Steps the world frame by frame to check the hand-over from the splash scene to the game scene,
 * and the scene manager's way back. The splash is expected to start the SDK, wait in game time and
 * then load the next scene; a failed start keeps it where it is. A load takes several frames, so
 * the tests poll up to a frame limit.
 */
#include <gtest/gtest.h>

#include "SdkTestSupport.h"
#include "engine/Scene.h"
#include "sdk/SceneManager.h"
#include "sdk/SplashScene.h"

using namespace SdkTest;

class SplashSceneTest : public SdkFixture {
protected:
    // Frames until the game scene is active, or -1 within `limit` frames.
    int FramesUntilGameScene(int limit) {
        // Steps before it looks, so a result of 1 means the scene became active in the first frame
        // after the call.
        for (int frame = 1; frame <= limit; ++frame) {
            StepFrames(1);
            if (Engine::Scenes::active().name() == "Game") return frame;
        }
        return -1;
    }
};

TEST_F(SplashSceneTest, StartsTheSdkThenOpensBuildIndexOneAfterItsGameTimeWait) {
    // Splash at 1x and at half speed: the wait (0.5 s in the splash scene) is game time.
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        // SetUp runs once for both scales, so a round resets the world, the game time and the SDK
        // itself; otherwise the second could find isInitialized still true.
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        Engine::Time::SetTimeScale(scale);
        Korvel::KorvelSdk::ResetForTests();
        Korvel::KorvelSdk::SetLogClientForTests({[] {}, [](const std::string&, const Korvel::KeyValues&) {}});
        Korvel::KorvelAdsSdk::SetAdsManagerFactoryForTests([] { return std::make_unique<FakeAdsManager>(); });

        ASSERT_EQ(Engine::Scenes::buildList(), (std::vector<std::string>{"Splash", "Game"}));
        Engine::Scenes::LoadNow("Splash");
        StepFrames(1);
        EXPECT_TRUE(Korvel::KorvelSdk::isInitialized) << "start-up runs on the splash's first frame";

        int frames = FramesUntilGameScene(200);
        ASSERT_GT(frames, 0);
        // 0.5 s of game time is 30 frames at 1x and 60 at half speed; the load takes a few more.
        const int waitFrames = static_cast<int>(30 / scale);
        // The added 1 is the frame stepped before counting began.
        EXPECT_GE(frames + 1, waitFrames);
        EXPECT_LE(frames + 1, waitFrames + 10);
    }
}

TEST_F(SplashSceneTest, StaysWhenStartUpStopsOnTheMissingAttributionToken) {
    Korvel::KorvelConfig::Require().adjustAppToken.clear();
    Engine::Scenes::LoadNow("Splash");
    // 120 frames is four times the 30-frame wait at normal speed, so -1 means the splash stayed
    // and not that the test stopped too early.
    EXPECT_EQ(FramesUntilGameScene(120), -1);
    EXPECT_EQ(Engine::Scenes::active().name(), "Splash");
    EXPECT_FALSE(Korvel::KorvelSdk::isInitialized);
    EXPECT_TRUE(LoggedContaining(Engine::LogLevel::Error, "You must config Adjust in KorvelConfig file!"));
}

TEST_F(SplashSceneTest, SceneManagerKeepsOneStepOfHistory) {
    Engine::Scenes::LoadNow("Splash");
    auto* manager = Engine::SceneObject::Create("Scenes")->AddComponent<Korvel::SceneManager>();
    // The manager has to outlive the scene loads it starts, or the raw pointer used below would
    // dangle.
    Engine::KeepAcrossScenes(manager->sceneObject());
    ASSERT_EQ(Korvel::SceneManager::INSTANCE.get(), manager);

    // Right after start both are "Splash": going back loads the splash.
    manager->BackScene();
    EXPECT_TRUE(manager->isChangeScene);
    EXPECT_EQ(manager->currentScene, "Splash");
    // The frame limit turns a load that never finishes into a failed check instead of an endless
    // loop.
    for (int i = 0; i < 30 && manager->isChangeScene; ++i) StepFrames(1);
    EXPECT_FALSE(manager->isChangeScene);

    manager->ChangeScene("Game");
    EXPECT_EQ(manager->oldScene, "Splash");
    for (int i = 0; i < 30 && manager->isChangeScene; ++i) StepFrames(1);
    EXPECT_FALSE(manager->isChangeScene);
    EXPECT_EQ(Engine::Scenes::active().name(), "Game");

    // Going back swaps the two names: current "Game" and old "Splash" become current "Splash" and
    // old "Game".
    manager->BackScene();
    EXPECT_EQ(manager->currentScene, "Splash");
    EXPECT_EQ(manager->oldScene, "Game");
    for (int i = 0; i < 30 && manager->isChangeScene; ++i) StepFrames(1);
    EXPECT_EQ(Engine::Scenes::active().name(), "Splash");
}
