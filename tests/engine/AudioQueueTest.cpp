// The command path to the audio thread: the lock-free queue across two real
// threads, and the mixer's handling of commands that come late or for a
// voice slot's earlier use.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/SpscQueue.h"

using namespace Engine;

namespace {

TEST(AudioQueueTest, EveryItemCrossesInOrderUnderLoad) {
    struct Item {
        uint64_t sequence;
        uint64_t check;
    };
    constexpr uint64_t COUNT = 1'000'000;
    auto queue = std::make_unique<SpscQueue<Item, 256>>();
    uint64_t fullSeen = 0;
    std::thread producer([&] {
        for (uint64_t i = 0; i < COUNT; ++i) {
            const Item item{i, i * 2654435761u};
            while (!queue->TryPush(item)) {
                ++fullSeen;
                std::this_thread::yield();
            }
        }
    });
    uint64_t expected = 0, wrong = 0;
    Item item{};
    while (expected < COUNT) {
        if (!queue->TryPop(item)) continue;
        if (item.sequence != expected || item.check != expected * 2654435761u) ++wrong;
        expected = item.sequence + 1;
    }
    producer.join();
    EXPECT_EQ(wrong, 0u);
    EXPECT_FALSE(queue->TryPop(item));
    EXPECT_EQ(queue->sizeApprox(), 0u);
}

class AudioMixerTest : public ::testing::Test {
protected:
    std::vector<float> Render(uint32_t frames) {
        std::vector<float> out(frames * 2);
        mixer.Render(out.data(), frames);
        return out;
    }
    MixerCommand Command(MixerCommand::Kind kind, uint32_t generation, int64_t due, float gain = 1) {
        MixerCommand c;
        c.kind = kind;
        c.voice = 3;
        c.generation = generation;
        c.dueSample = due;
        c.gain = gain;
        c.samples = clip.data();
        c.frames = static_cast<uint32_t>(clip.size() / 2);
        return c;
    }
    Mixer mixer;
    std::vector<int16_t> clip = std::vector<int16_t>(2 * 10000, 16384);  // 0.5
};

TEST_F(AudioMixerTest, LateAndStaleCommandsAreHandledAndEachStartIsAnsweredOnce) {
    ASSERT_TRUE(mixer.Submit(Command(MixerCommand::Kind::Start, 7, 100)));
    std::vector<float> out = Render(512);
    EXPECT_EQ(out[2 * 99], 0.0f);
    EXPECT_EQ(out[2 * 100], 0.5f);

    // For an earlier use of the slot: ignored.
    ASSERT_TRUE(mixer.Submit(Command(MixerCommand::Kind::SetGain, 6, 512, 0)));
    // Due in the buffer already rendered: takes effect at the next buffer's start.
    ASSERT_TRUE(mixer.Submit(Command(MixerCommand::Kind::Stop, 7, 300)));
    out = Render(512);
    EXPECT_LT(out[0], 0.5f);
    EXPECT_EQ(out[2 * Mixer::RAMP_FRAMES], 0.0f);
    EXPECT_EQ(mixer.lateCommands(), 1u);
    EXPECT_EQ(mixer.commandsApplied(), 3u);
    EXPECT_EQ(mixer.activeVoices(), 0);

    VoiceEnded ended;
    ASSERT_TRUE(mixer.TakeEnded(ended));
    EXPECT_EQ(ended.voice, 3);
    EXPECT_EQ(ended.generation, 7u);
    EXPECT_FALSE(mixer.TakeEnded(ended));
    // A stop for a voice that has ended changes nothing and is not answered again.
    ASSERT_TRUE(mixer.Submit(Command(MixerCommand::Kind::Stop, 7, 1100)));
    out = Render(512);
    EXPECT_FALSE(mixer.TakeEnded(ended));
    EXPECT_EQ(mixer.renderedFrames(), 1536);
}

// A start that comes late does not begin its clip late: it goes on from where
// the clip would be by then, so it stays in step with starts that were on
// time, and only its opening is lost.
TEST_F(AudioMixerTest, ALateStartKeepsItsPlaceOnTheGrid) {
    for (size_t i = 0; i < clip.size() / 2; ++i) clip[2 * i] = clip[2 * i + 1] = static_cast<int16_t>(i + 1);
    Render(512);
    ASSERT_TRUE(mixer.Submit(Command(MixerCommand::Kind::Start, 1, 300)));
    const std::vector<float> out = Render(512);
    EXPECT_EQ(out[0], 213 * Mixer::SAMPLE_SCALE) << "frame 212 of the clip on sample 512";
    EXPECT_EQ(out[2 * 100], 313 * Mixer::SAMPLE_SCALE);
    EXPECT_EQ(mixer.lateCommands(), 1u);
    EXPECT_EQ(mixer.leastSlack(), 300 - 512);
}

// Changes that reach a voice before any of it was mixed (a sound emptied or
// muted between its start being sent and its sample) need no glide, since
// nothing of it was heard: a stop leaves no trace and a gain holds from the
// first sample.
TEST_F(AudioMixerTest, ChangesBeforeAVoiceIsHeardTakeEffectWithoutAFade) {
    ASSERT_TRUE(mixer.Submit(Command(MixerCommand::Kind::Start, 1, 100)));
    ASSERT_TRUE(mixer.Submit(Command(MixerCommand::Kind::SetGain, 1, 100, 0.5f)));
    MixerCommand other = Command(MixerCommand::Kind::Start, 1, 200);
    other.voice = 4;
    MixerCommand stop = Command(MixerCommand::Kind::Stop, 1, 200);
    stop.voice = 4;
    ASSERT_TRUE(mixer.Submit(other));
    ASSERT_TRUE(mixer.Submit(stop));
    const std::vector<float> out = Render(512);
    EXPECT_EQ(out[2 * 99], 0.0f);
    for (int at : {100, 101, 199, 200, 201, 300, 511}) EXPECT_EQ(out[2 * at], 0.25f) << at;
    VoiceEnded ended;
    ASSERT_TRUE(mixer.TakeEnded(ended));
    EXPECT_EQ(ended.voice, 4);
    EXPECT_EQ(mixer.leastSlack(), 100);
}

TEST_F(AudioMixerTest, TheSumIsClampedToFullScale) {
    for (uint16_t v = 0; v < 4; ++v) {
        MixerCommand c = Command(MixerCommand::Kind::Start, 1, 0);
        c.voice = v;
        ASSERT_TRUE(mixer.Submit(c));
    }
    const std::vector<float> out = Render(64);
    EXPECT_EQ(out[10], 1.0f);
}

}  // namespace
