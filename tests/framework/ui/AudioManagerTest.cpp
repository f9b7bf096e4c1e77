/*
 * Checks how sounds borrow players from the manager's pool, fade, follow the shared volumes and go
 * back, and how a delayed self-destruct behaves. The audio fixture registers the component types,
 * then resets the manager and both shared volumes, because these are static and would otherwise
 * carry state from one test into the next. Tests start a sound, step the world by a number of
 * frames, and read the player's active flag, volume and mute state. Frame counts stand for time at
 * 60 frames a second.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "UiTestWorld.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/audio/AudioSource.h"
#include "framework/ui/AudioConfig.h"
#include "framework/ui/AudioManager.h"
#include "framework/ui/AudioScript.h"
#include "framework/ui/AutoDestructObject.h"
#include "framework/ui/AudioTypes.h"

namespace {

using namespace Korvel::Framework;

class AudioManagerTest : public ::testing::Test {
protected:
    UiTestWorld world;
    std::unique_ptr<Engine::AudioClip> clip;  // half a second
    // The player hands back the same config address it was played with, so these live in the
    // fixture and outlast the players of a test. No clip is set on silent in SetUp, which makes it
    // the config that has nothing to play.
    AudioConfig sound, music, silent;

    void SetUp() override {
        // Pooled players are copies, and copies are made by content type name.
        Engine::RegisterAudioComponents();
        RegisterAudioTypes();
        AudioManager::ResetForTests();
        AudioManager::volumeSound().SetValue(1);
        AudioManager::volumeMusic().SetValue(1);
        // Interleaved stereo: 48000 floats over 2 channels are 24000 sample frames, which at 48000
        // per second last 0.5 s. The frame counts in the tests below depend on this length.
        std::vector<float> samples(2 * 24000, 0.1f);
        clip = Engine::AudioClip::FromSamples("beep", samples, 2, 48000);
        sound._clip = clip.get();
        music._clip = clip.get();
        music._type = AudioType::Music;
    }
    void TearDown() override {
        // The scene goes first, while the manager's static state still exists for any player that
        // is being torn down. Only then is that state reset.
        Engine::World::instance().Reset();
        AudioManager::ResetForTests();
        AudioManager::volumeSound().SetValue(1);
        AudioManager::volumeMusic().SetValue(1);
    }
    // A player out on loan has an active object, and returning it to the pool switches the object
    // off, so the flag alone tells the two apart.
    static bool Lent(AudioScript* p) { return p->sceneObject()->activeSelf(); }
};

TEST_F(AudioManagerTest, OneShotGoesBackToThePoolAfterExactlyItsLengthWhileTheGameIsPaused) {
    // With the time scale at 0 game time stands still, so the player can only come back if its
    // countdown runs on real time.
    Engine::Time::SetTimeScale(0);
    AudioScript* player = AudioManager::Play(&sound, {3, 4, 0}, false);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(Lent(player));
    EXPECT_EQ(player->transform()->position().x, 3);
    // Kept under the manager, so it lives across scene changes with it.
    EXPECT_EQ(player->sceneObject()->parent(), AudioManager::instance()->sceneObject());
    // 29 frames are about 0.483 s, just short of the clip's end. Together with the single frame
    // below this pins the return to one exact frame.
    world.Frames(29);
    EXPECT_TRUE(Lent(player));
    world.Frames(1);  // 30 frames = 0.5 s
    EXPECT_FALSE(Lent(player));
    EXPECT_EQ(AudioManager::instance()->restingCount(), 1);
    // The next sound gets the same, rested player.
    EXPECT_EQ(AudioManager::Play(&sound, false), player);
}

TEST_F(AudioManagerTest, FadeInLongerThanTheClipRisesOverTheClipAndStopsAtItsEnd) {
    AudioScript* player = AudioManager::instance()->poolTemplate();  // made with the manager
    ASSERT_NE(player, nullptr);
    player = AudioManager::Play(&sound, true);
    // Restarts the player that is already looping, this time as a one-shot. The 2 s fade is cut to
    // the clip's 0.5 s; uncut, the volume would still be far from 1 when the clip ends.
    player->PlayFadeIn(&sound, 2.0f, false);
    EXPECT_EQ(player->audioSource()->volume(), 0);
    world.Frames(15);
    const float half = player->audioSource()->volume();
    // Halfway through the clip the bounds are wide on purpose: they prove the volume is on its way
    // without fixing the shape of the fade curve.
    EXPECT_GT(half, 0.05f);
    EXPECT_LT(half, 0.95f);
    world.Frames(15);
    EXPECT_FALSE(Lent(player));
    EXPECT_FLOAT_EQ(player->audioSource()->volume(), 1);
}

TEST_F(AudioManagerTest, SharedVolumesScaleEveryPlayerLiveIncludingRestingOnes) {
    silent._clip = clip.get();
    silent._volumeScale = 0.5f;
    silent._type = AudioType::Music;
    AudioManager::volumeMusic().SetValue(0.8f);
    AudioScript* m = AudioManager::Play(&silent, true);
    // The source volume is the config's scale times the shared volume of its type: 0.5 * 0.8 =
    // 0.4.
    EXPECT_FLOAT_EQ(m->audioSource()->volume(), 0.4f);

    AudioScript* resting = AudioManager::Play(&sound, false);
    resting->Stop();
    AudioScript* a = AudioManager::Play(&sound, true);
    AudioScript* b = AudioManager::Play(&sound, true);
    // A shared volume of 0 shows up as mute on the sources, and raising it again has to clear the
    // mute as well as set the new volume. The music player follows the other shared value and must
    // not move.
    AudioManager::volumeSound().SetValue(0);
    for (AudioScript* p : {a, b, resting}) EXPECT_TRUE(p->audioSource()->mute());
    EXPECT_FALSE(m->audioSource()->mute());
    AudioManager::volumeSound().SetValue(0.6f);
    for (AudioScript* p : {a, b, resting}) {
        EXPECT_FALSE(p->audioSource()->mute());
        EXPECT_FLOAT_EQ(p->audioSource()->volume(), 0.6f);
    }
    EXPECT_FLOAT_EQ(m->audioSource()->volume(), 0.4f);
}

TEST_F(AudioManagerTest, FadeOutStartsAtTheConfiguredLevelAfterAnEarlierFade) {
    AudioScript* player = AudioManager::Play(&sound, true);
    player->FadeOut(0.2f);
    // 6 frames are 0.1 s, half of the first fade, so the source is well below its configured level
    // when the second fade starts.
    world.Frames(6);
    player->FadeOut(0.5f);  // the source is quiet by now
    EXPECT_FLOAT_EQ(player->audioSource()->volume(), 1);
    // One frame is 1/30 of the 0.5 s fade, so the volume has barely dropped. The 29 frames after
    // it complete the 30, and the end of the fade returns even a looping player.
    world.Frames(1);
    EXPECT_GT(player->audioSource()->volume(), 0.9f);
    world.Frames(29);
    EXPECT_FALSE(Lent(player));
}

TEST_F(AudioManagerTest, TwoSoundsInOneFrameUseTwoPlayersThatStopApart) {
    AudioScript* first = AudioManager::Play(&sound, true);
    AudioScript* second = AudioManager::Play(&music, true);
    ASSERT_NE(first, second);
    first->Stop();
    EXPECT_FALSE(Lent(first));
    EXPECT_TRUE(Lent(second));
    EXPECT_TRUE(second->audioSource()->isPlaying() || second->audioSource()->clip() == clip.get());
    // 60 frames are 1 s, twice the clip's length, so a one-shot would have gone back long before.
    world.Frames(60);
    EXPECT_TRUE(Lent(second));  // a looping player never returns by itself
}

TEST_F(AudioManagerTest, ConfigWithoutClipTakesNoPlayer) {
    EXPECT_EQ(AudioManager::Play(&silent, false), nullptr);
    // A count of 0 shows that no player was made and put back on the way to the null result.
    EXPECT_EQ(AudioManager::instance()->restingCount(), 0);
    AudioScript* player = AudioManager::Play(&sound, false);
    EXPECT_EQ(player->config(), &sound);
}

TEST_F(AudioManagerTest, StopAfterTheManagerIsGoneIsIgnored) {
    AudioScript* player = AudioManager::Play(&sound, true);
    Engine::Handle<AudioScript> handle(player);
    Engine::SceneObject* managerObject = AudioManager::instance()->sceneObject();
    // Moved out from under the manager first, since destroying the manager's object takes its
    // children with it and there would be no player left to stop.
    player->sceneObject()->SetParent(nullptr);
    Engine::DestroyImmediate(managerObject);
    ASSERT_TRUE(AudioManager::isDestroyed());
    ASSERT_TRUE(handle);
    handle->Stop();
    // Still active: with no pool to return to, Stop leaves the object as it was.
    EXPECT_TRUE(Lent(handle.get()));
}

TEST(AutoDestructObjectTest, DeactivatesAfterItsDelayEachTimeItIsEnabledAndDisablingCancels) {
    UiTestWorld world;
    Engine::SceneObject* object = Engine::SceneObject::Create("Effect");
    // Inactive while it is set up, so the delay does not start before the fields have their
    // values.
    object->SetActive(false);
    auto* auto_ = object->AddComponent<AutoDestructObject>();
    auto_->_delay = 0.25f;
    auto_->_deactiveOnly = true;
    int raised = 0;
    auto_->eventDestruct.Add(Engine::Listener<>::Make(&raised, nullptr, [&raised] { ++raised; }));
    Engine::Time::SetTimeScale(0);
    for (int round = 0; round < 2; ++round) {
        object->SetActive(true);
        // 0.25 s are 15 frames, so after 14 the object must still be on and the next frame
        // switches it off. The second round shows that enabling starts a full new delay.
        world.Frames(14);
        EXPECT_TRUE(object->activeSelf()) << round;
        world.Frames(1);
        EXPECT_FALSE(object->activeSelf()) << round;
    }
    EXPECT_EQ(raised, 2);

    object->SetActive(true);
    world.Frames(5);
    // 5 frames into the delay. The 30 frames that follow would cover it twice, so a countdown that
    // was merely paused or left running would show.
    auto_->SetEnabled(false);
    world.Frames(30);
    EXPECT_TRUE(object->activeSelf());

    auto_->_deactiveOnly = false;
    auto_->SetEnabled(true);
    Engine::Handle<Engine::SceneObject> handle(object);
    world.Frames(16);
    EXPECT_FALSE(handle);
    // Two rounds plus the destroying run make 3: the event is raised in both modes, and the
    // cancelled run added nothing.
    EXPECT_EQ(raised, 3);
}

}  // namespace
