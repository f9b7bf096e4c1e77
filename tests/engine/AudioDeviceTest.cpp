// The live path: the device's callback on its own thread (the test run uses
// SDL's dummy driver, which calls it in real time) and the round trip of a
// voice's start and end between the threads. Nothing here measures time; the
// waits only give the audio thread a chance to run.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

using namespace Engine;

namespace {

class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetFileEnabled(false);
        World::instance().Reset();
        TimeControl::Reset();
        TimeControl::UseVirtualClock(false);
    }
    void TearDown() override {
        AudioSystem::Shutdown();
        World::instance().Reset();
        TimeControl::Reset();
        TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
        Log::SetFileEnabled(true);
    }
    // Runs frames until `done` holds; false if it never does within a long while.
    static bool FramesUntil(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            World::instance().Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_F(AudioDeviceTest, VoicesStartAndEndAcrossTheAudioThread) {
    AudioSystem::Start(true);
    if (!AudioSystem::stats().deviceOpen) GTEST_SKIP() << "no audio device, not even SDL's dummy driver";
    auto clip = AudioClip::FromSamples("hum", std::vector<float>(2 * 4800, 0.1f), 2, 48000);
    auto* source = SceneObject::Create("S")->AddComponent<AudioSource>();
    source->SetClip(clip.get());
    source->SetLoop(true);
    World::instance().Step();
    source->Play();

    ASSERT_TRUE(FramesUntil([] { return AudioSystem::stats().activeVoices == 1; }));
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    ASSERT_TRUE(FramesUntil([] { return AudioSystem::stats().voicesInUse == 0; }));
    const AudioStats stats = AudioSystem::stats();
    EXPECT_EQ(stats.activeVoices, 0);
    EXPECT_EQ(stats.commandsApplied, stats.commandsSubmitted);
    EXPECT_GT(stats.renderedFrames, 0);
}

}  // namespace
