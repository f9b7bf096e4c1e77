// Performers rendered offline on the virtual clock and read back from the WAV
// file: every clip start sits on the sample of its beat plus its delay, at any
// frame rate and on uneven frames, bar after bar.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "StageFixture.h"
#include "game/BeatClock.h"

namespace {

using namespace StageTesting;

// The sample a change asked for at `moment` lands on.
int64_t Due(double moment) {
    return Engine::AudioSystem::SampleOfMoment(moment) + Engine::AudioSystem::SchedulingLatency();
}

// Samples where a channel goes from silence to sound.
std::vector<int64_t> Onsets(const std::vector<float>& channel) {
    std::vector<int64_t> out;
    for (size_t i = 0; i < channel.size(); ++i)
        if (channel[i] != 0 && (i == 0 || channel[i - 1] == 0)) out.push_back(static_cast<int64_t>(i));
    return out;
}

class StageAudioRenderTest : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        _wav = _root / "stage.wav";
        Engine::AudioSystem::Start(false, _wav.string());
    }
    void TearDown() override {
        Engine::AudioSystem::Shutdown();
        Engine::AudioSystem::UseLookAheadOnFrames(0);
        StageFixture::TearDown();
    }
    // Stereo 32-bit float at the mixer's rate, read chunk by chunk.
    void Finish(std::vector<float>& left, std::vector<float>& right) {
        Engine::AudioSystem::Shutdown();
        std::ifstream in(_wav, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto u16 = [&](size_t at) { return static_cast<uint16_t>(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
        auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
        ASSERT_GE(bytes.size(), 12u);
        ASSERT_EQ(bytes.substr(0, 4), "RIFF");
        ASSERT_EQ(bytes.substr(8, 4), "WAVE");
        bool formatSeen = false;
        for (size_t at = 12; at + 8 <= bytes.size();) {
            const std::string id = bytes.substr(at, 4);
            const size_t size = u32(at + 4), body = at + 8;
            ASSERT_LE(body + size, bytes.size()) << id;
            if (id == "fmt ") {
                EXPECT_EQ(u16(body), 3) << "float samples";
                EXPECT_EQ(u16(body + 2), 2) << "channels";
                EXPECT_EQ(u32(body + 4), 48000u);
                formatSeen = true;
            } else if (id == "data") {
                std::vector<float> samples(size / sizeof(float));
                std::memcpy(samples.data(), bytes.data() + body, samples.size() * sizeof(float));
                for (size_t i = 0; i + 1 < samples.size(); i += 2) {
                    left.push_back(samples[i]);
                    right.push_back(samples[i + 1]);
                }
            }
            at = body + size + (size & 1);
        }
        EXPECT_TRUE(formatSeen);
    }

    fs::path _wav;
};

TEST_F(StageAudioRenderTest, ClipStartsLandOnTheBeatPlusTheirDelayToTheSample) {
    Start(Mode::Normal);
    Frames(5);
    // Black (no delay) on a silent stage starts at once; Yellow waits a beat.
    std::vector<int64_t> black{Due(Engine::Time::unscaledTime() + BLACK_DELAY)};
    std::vector<int64_t> yellow;
    Equip(0, CharacterType::Black);
    Equip(1, CharacterType::Yellow);
    for (int beat = 0; beat < 3; ++beat) {
        FramesToBeat();
        const double moment = Engine::Time::unscaledTime();
        black.push_back(Due(moment + BLACK_DELAY));
        yellow.push_back(Due(moment + YELLOW_DELAY));
    }
    Frames(40);

    std::vector<float> left, right;
    Finish(left, right);
    EXPECT_EQ(Onsets(left), black);
    EXPECT_EQ(Onsets(right), yellow);
    ASSERT_FALSE(yellow.empty());
    EXPECT_EQ(right[yellow[0]], 0.5f) << "full volume from the first sample";
    EXPECT_NE((yellow[0] - black[1]) % 800, 0) << "the delay is not rounded to a frame";
}

// Where the frames look ahead, a beat is placed on the frame before its
// sample. A sound given between that frame and the beat's sample still joins
// that beat, as it would have on the frame that reaches it; a performer
// emptied in between is not heard at all, not even as the start of a fade.
TEST_F(StageAudioRenderTest, BetweenABeatPlacedAheadAndItsSampleChangesStillCountForIt) {
    Engine::AudioSystem::UseLookAheadOnFrames(1024);
    Start(Mode::Normal);
    Frames(3);
    Equip(0, CharacterType::Black);
    Equip(2, CharacterType::Black);
    int64_t beat = 0;
    for (int i = 0; i < 200 && !beat; ++i) {
        Frames(1);
        if (BeatNow()) beat = gm->beatClock().beatStart();
    }
    ASSERT_GT(beat, Engine::AudioSystem::CurrentSample()) << "placed ahead of its sample";
    Equip(1, CharacterType::Yellow);
    performers[2].character->OnDefault();
    const int64_t latency = Engine::AudioSystem::SchedulingLatency();
    Frames(60);
    std::vector<float> left, right;
    Finish(left, right);
    const std::vector<int64_t> yellow = Onsets(right);
    ASSERT_FALSE(yellow.empty());
    EXPECT_EQ(yellow.front(), beat + BeatClock::SamplesOf(YELLOW_DELAY) + latency) << "joins the beat placed ahead";
    // Each Black is 0.25 on the left: the emptied one would add its own.
    ASSERT_GT(static_cast<int64_t>(left.size()), beat + latency + 4800);
    float loudest = 0;
    for (int64_t i = beat + latency; i < beat + latency + 4800; ++i) loudest = std::max(loudest, std::abs(left[i]));
    EXPECT_EQ(left[beat + latency], 0.25f);
    EXPECT_EQ(loudest, 0.25f) << "the emptied performer's start is not heard";
}

struct GridCase {
    const char* name;
    float frameSeconds;
    float jitter;  // fraction of the frame, see TimeControl::SetVirtualFrameJitter
    // Samples the frames place foreseen changes ahead, as a device's do.
    int64_t lookAhead = 0;
    friend void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }
};

class StageAudioGridTest : public StageAudioRenderTest, public ::testing::WithParamInterface<GridCase> {};

// A beat that is no whole number of frames at any of the rates, and a clip of
// exactly one beat whose every sample differs from the last: laid on the grid,
// the clips must join end to end with neither a gap nor an overlap. A bar one
// frame too long (the frame's time past the beat lost) shows as silence at
// the bar line and a start that falls behind the grid bar by bar.
TEST_P(StageAudioGridTest, AHundredBarsStayOnTheGridWithNoSilenceAtTheBarLines) {
    const GridCase c = GetParam();
    constexpr float BEAT = 0.53f;
    constexpr int BARS = 100;
    UseBeats(BEAT);
    const int64_t beat = BeatClock::SamplesOf(BEAT);
    // Steep enough that no two neighbours round to the same 16-bit sample.
    std::vector<float> rising;
    for (int64_t i = 0; i < beat; ++i) {
        const float v = 0.05f + 0.9f * static_cast<float>(i) / static_cast<float>(beat);
        rising.insert(rising.end(), {v, v});
    }
    const std::unique_ptr<Engine::AudioClip> clip = Engine::AudioClip::FromSamples("ramp", rising, 2, 48000);
    std::vector<float> ramp;  // as the mixer keeps it
    for (size_t i = 0; i < rising.size(); ++i) ramp.push_back(clip->mixData()->At(i));
    manager->tunloConfigs[1].clips = {Engine::Handle<Engine::AudioClip>(clip.get())};  // Yellow, delayed 0.31 s

    Engine::TimeControl::UseVirtualClock(true, c.frameSeconds);
    Engine::TimeControl::SetVirtualFrameJitter(c.jitter, 3);
    Engine::AudioSystem::UseLookAheadOnFrames(c.lookAhead);
    Start(Mode::Normal);
    Frames(3);
    Equip(0, CharacterType::Yellow);
    const int64_t first = gm->beatClock().beatStart() + BeatClock::SamplesOf(YELLOW_DELAY) +
                          Engine::AudioSystem::SchedulingLatency();
    while (Engine::AudioSystem::stats().renderedFrames < first + BARS * beat) Frames(1);

    std::vector<float> left, right;
    Finish(left, right);
    ASSERT_GE(static_cast<int64_t>(left.size()), first + BARS * beat);
    EXPECT_EQ(Onsets(left).front(), first) << "silent until the first clip";
    // Where each bar's first sample is, against where the grid puts it.
    std::vector<std::string> off;
    int64_t silent = 0, wrong = 0;
    for (int bar = 0; bar < BARS; ++bar) {
        const int64_t due = first + bar * beat;
        int64_t at = due - beat / 2;
        while (at < due + beat / 2 && left[at] != ramp[0]) ++at;
        if (at != due && off.size() < 5) off.push_back("bar " + std::to_string(bar) + ": " + std::to_string(at - due));
        for (int64_t i = 0; i < beat; ++i) {
            const float heard = left[due + i];
            silent += heard == 0;
            wrong += heard != ramp[2 * i];
        }
    }
    EXPECT_TRUE(off.empty()) << "samples off the grid: " << ::testing::PrintToString(off);
    EXPECT_EQ(silent, 0) << "samples of silence inside the bars";
    EXPECT_EQ(wrong, 0) << "samples that differ from the clip laid on the grid";
}

INSTANTIATE_TEST_SUITE_P(FrameClocks, StageAudioGridTest,
                         ::testing::Values(GridCase{"fps60", 1 / 60.f, 0}, GridCase{"fps30", 1 / 30.f, 0},
                                           GridCase{"fps20", 1 / 20.f, 0}, GridCase{"fps60uneven", 1 / 60.f, 0.5f},
                                           GridCase{"fps20uneven", 1 / 20.f, 0.5f},
                                           GridCase{"fps60lookingAhead", 1 / 60.f, 0, 1024},
                                           GridCase{"fps20unevenLookingAhead", 1 / 20.f, 0.5f, 3840}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class StagePictureTest : public StageAudioRenderTest, public ::testing::WithParamInterface<GridCase> {
protected:
    struct Frame {
        int64_t sample;  // the frame's moment, as a sample of the render
        bool bar, speakers, danceBlack, danceYellow;
        int64_t heardBeat;
    };
    void Record() {
        frames.push_back({Engine::AudioSystem::SampleOfMoment(Engine::Time::unscaledTime()), fill->fillAmount > 0,
                          speakers[0]->track(0) && speakers[0]->track(0)->name() == "speaker-action",
                          performers[0].animation() == "dance", performers[1].animation() == "dance",
                          gm->heardBeat()});
    }
    // The first frame whose moment reaches `sample`: the frame that should show it.
    size_t FrameHearing(int64_t sample) const {
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i].sample >= sample) return i;
        return frames.size();
    }
    template <typename Seen>
    size_t FirstFrame(Seen seen, size_t from = 0) const {
        for (size_t i = from; i < frames.size(); ++i)
            if (seen(frames[i])) return i;
        return frames.size();
    }
    std::vector<Frame> frames;
};

// Everything that marks a sound on screen (the step bar, the speakers, the
// dance, each new beat of the bar) shows on the first frame whose moment
// reaches the sound's first sample in the render: never on a frame before
// it, and never a frame after. The render's sample at a frame's moment is what
// the player hears at that moment.
TEST_P(StagePictureTest, ShowsEachSoundOnTheFirstFrameThatHearsIt) {
    const GridCase c = GetParam();
    Engine::TimeControl::UseVirtualClock(true, c.frameSeconds);
    Engine::TimeControl::SetVirtualFrameJitter(c.jitter, 7);
    Engine::AudioSystem::UseLookAheadOnFrames(c.lookAhead);
    Start(Mode::Normal);
    Frames(3);
    // Black starts at once on the silent stage; Yellow 0.31 s after the next beat.
    Equip(0, CharacterType::Black);
    Equip(1, CharacterType::Yellow);
    for (int beat = 0; beat < 4;) {
        Frames(1);
        Record();
        beat += BeatNow();
    }
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        Record();
    }
    std::vector<float> left, right;
    Finish(left, right);
    const std::vector<int64_t> black = Onsets(left), yellow = Onsets(right);
    ASSERT_GE(black.size(), 4u);
    ASSERT_FALSE(yellow.empty());

    EXPECT_EQ(FirstFrame([](const Frame& f) { return f.bar; }), FrameHearing(black[0])) << "the step bar";
    EXPECT_EQ(FirstFrame([](const Frame& f) { return f.speakers; }), FrameHearing(black[0])) << "the speakers";
    EXPECT_EQ(FirstFrame([](const Frame& f) { return f.danceBlack; }), FrameHearing(black[0])) << "Black's dance";
    EXPECT_EQ(FirstFrame([](const Frame& f) { return f.danceYellow; }), FrameHearing(yellow[0])) << "Yellow's dance";
    // Black plays on every beat with no delay: the bar's beats are its onsets.
    for (size_t k = 1; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(FirstFrame([k](const Frame& f) { return f.heardBeat == static_cast<int64_t>(k); }),
                  FrameHearing(black[k]));
    }
}

INSTANTIATE_TEST_SUITE_P(FrameClocks, StagePictureTest,
                         ::testing::Values(GridCase{"fps60", 1 / 60.f, 0}, GridCase{"fps30", 1 / 30.f, 0},
                                           GridCase{"fps60uneven", 1 / 60.f, 0.5f},
                                           GridCase{"fps20uneven", 1 / 20.f, 0.5f},
                                           GridCase{"fps60lookingAhead", 1 / 60.f, 0, 1024},
                                           GridCase{"fps20unevenLookingAhead", 1 / 20.f, 0.5f, 3840}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
