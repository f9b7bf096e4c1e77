#include <gtest/gtest.h>

#include <cmath>

#include "Mastering.h"
#include "Rng.h"
#include "Signal.h"

using namespace ContentGen;

namespace {

Stereo Sine(size_t frames, double hz, float level) {
    Stereo s(frames);
    for (size_t i = 0; i < frames; ++i)
        s.left[i] = s.right[i] = static_cast<float>(level * std::sin(TWO_PI * hz * static_cast<double>(i) / SAMPLE_RATE));
    return s;
}

TEST(Mastering, LimiterHoldsEveryPeakEvenAcrossTheLoopPoint) {
    Stereo s = Sine(48000, 220.0, 0.1f);
    // Spikes at both ends: the look-ahead must see the start from the end.
    for (size_t i : {size_t{0}, size_t{3}, size_t{20000}, size_t{47999}}) s.left[i] = 0.9f, s.right[i] = -0.8f;
    LimitLoop(s, 0.25);
    EXPECT_LE(std::max(Peak(s.left), Peak(s.right)), 0.25f + 1e-6f);
    // Half a second after a spike the tone is back to (almost) its own level.
    const double expected = 0.1 * std::sin(TWO_PI * 220.0 * 44010 / SAMPLE_RATE);
    EXPECT_NEAR(s.left[44010], expected, std::fabs(expected) * 0.003);
}

TEST(Mastering, FinishedClipsAreWholeBeatsAtTheirLevelWithQuietEnds) {
    const int beat = 24000;
    std::vector<Stereo> clips = FinishPhrase(Sine(3 * beat, 440.0, 0.5f), beat, -6.0);
    ASSERT_EQ(clips.size(), 3u);
    for (const Stereo& c : clips) {
        ASSERT_EQ(c.frames(), static_cast<size_t>(beat));
        EXPECT_EQ(c.left.front(), 0.0f);
        EXPECT_NEAR(c.left.back(), 0.0f, 1e-3);
    }
    Stereo whole;
    for (const Stereo& c : clips) {
        whole.left.insert(whole.left.end(), c.left.begin(), c.left.end());
        whole.right.insert(whole.right.end(), c.right.begin(), c.right.end());
    }
    EXPECT_NEAR(LoopLoudnessDb(whole), REFERENCE_LOUDNESS_DB - 6.0, 0.3);
}

TEST(Mastering, MixBoundCoversTheWorstCombinationIncludingLateStarts) {
    const int beat = 9600;
    // Three clicks at nearly the same place of the beat, one of them delayed.
    auto click = [&](size_t at, float level) {
        std::vector<Stereo> clips(1, Stereo(beat));
        clips[0].left[at] = level;
        return clips;
    };
    const auto a = click(1000, 0.5f), b = click(1005, 0.3f), c = click(100, 0.2f), d = click(5000, 0.4f);
    const std::vector<PlayedSound> sounds = {{&a, 0}, {&b, 0}, {&c, 905}, {&d, 0}};
    EXPECT_NEAR(MixPeakBound(sounds, beat, 3), 1.0, 1e-6);
    EXPECT_NEAR(MixPeakBound(sounds, beat, 2), 0.8, 1e-6);
    // A start 15 ms late lands the lone click on the others.
    const std::vector<PlayedSound> late = {{&a, 0}, {&d, beat - 4000 - 720}};
    EXPECT_NEAR(MixPeakBound(late, beat, 2), 0.9, 1e-6);
}

TEST(Mastering, PcmRoundsAndClampsToSixteenBits) {
    Stereo s(4);
    s.left = {0.0f, 1.5f, -1.5f, 0.6f / 32767.0f};
    s.right = {1.0f / 32767.0f, -1.0f, 0.25f, -0.49f / 32767.0f};
    const std::vector<int16_t> pcm = ToPcm16(s);
    EXPECT_EQ(pcm, (std::vector<int16_t>{0, 1, 32767, -32767, -32767, 8192, 1, 0}));
}

}  // namespace
