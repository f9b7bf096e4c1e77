// Scripted sessions rendered offline on the virtual clock and read back from
// the WAV file: where sounds start, how volume, restarts, one-shots, loops and
// distance shape them, and that no command is lost under load.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/WavWriter.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Plays scripted sessions through the engine with no audio device and checks the resulting WAV
// sample by sample. Each World step advances the virtual clock by 1/60 s, which is 800 samples at
// 48 kHz, and renders that stretch. A test makes a change, at once asks
// AudioSystem::ScheduleSample where that change will land, steps until the render has passed that
// point, then calls Finish, which shuts the system down so that the file can be read back.
// Expected levels are sums of the constant clip levels times their gains. RAMP is the length in
// samples of the glide that a gain change or a stop takes on a playing voice.
constexpr int RAMP = Mixer::RAMP_FRAMES;

// One entry per sample frame on each side. ReadWav appends to both vectors together, so the length
// of the left one stands for the whole track.
struct Track {
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
};

// Read back with SDL's reader, not ours.
Track ReadWav(const fs::path& file) {
    SDL_AudioSpec wavFormat{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    Track t;
    if (!SDL_LoadWAV(file.c_str(), &wavFormat, &buffer, &length)) {
        // ADD_FAILURE rather than an ASSERT macro, because fatal assertions cannot be used in a
        // function that returns a value. The caller gets an empty track.
        ADD_FAILURE() << "cannot read " << file << ": " << SDL_GetError();
        return t;
    }
    EXPECT_EQ(wavFormat.freq, 48000);
    EXPECT_EQ(wavFormat.channels, 2);
    // The cast below reads the bytes as native floats, so it relies on this exact format and on a
    // little-endian host.
    EXPECT_EQ(wavFormat.format, AUDIO_F32LSB);
    const auto* f = reinterpret_cast<const float*>(buffer);
    // A frame is two 4-byte floats, hence 8 bytes: 192000 bytes give 24000 frames.
    for (size_t i = 0; i < length / 8; ++i) {
        t.left.push_back(f[2 * i]);
        t.right.push_back(f[2 * i + 1]);
    }
    SDL_FreeWAV(buffer);
    return t;
}

// A steady level on each side, so onsets and gains read off exactly.
std::unique_ptr<AudioClip> Level(const char* name, float left, float right, int frames) {
    std::vector<float> s;
    for (int i = 0; i < frames; ++i) {
        s.push_back(left);
        s.push_back(right);
    }
    return AudioClip::FromSamples(name, s, 2, 48000);
}

// The first index at or after `from` where `pred` holds, or -1.
template <class P>
int64_t FindFirst(const std::vector<float>& v, int64_t from, P pred) {
    // A negative start would turn into a huge index and give -1, so callers pass a sample position
    // that is zero or more.
    for (size_t i = static_cast<size_t>(from); i < v.size(); ++i)
        if (pred(v[i])) return static_cast<int64_t>(i);
    return -1;
}

// Gives each test an empty world, a virtual clock and an offline render into a directory of its
// own. Shutdown runs twice in tests that call Finish, once there and once in TearDown, so it has
// to tolerate being repeated.
class AudioRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetFileEnabled(false);
        World::instance().Reset();
        TimeControl::Reset();
        TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
        // The process id keeps test processes that run at the same time out of each other's
        // directories.
        _dir = fs::temp_directory_path() / ("audio-render-test-" + std::to_string(getpid()));
        fs::create_directories(_dir);
        _wav = _dir / "session.wav";
        // False asks for no device; the mix goes to the file instead, at the pace of the World
        // steps.
        AudioSystem::Start(false, _wav.string());
    }
    void TearDown() override {
        // Has to come before the directory is removed, since shutting down is what puts the
        // finished file there.
        AudioSystem::Shutdown();
        World::instance().Reset();
        TimeControl::Reset();
        fs::remove_all(_dir);
        Log::SetFileEnabled(true);
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) World::instance().Step();
    }
    // Runs frames until the render has passed `sample`.
    static void FramesUntil(int64_t sample) {
        while (AudioSystem::stats().renderedFrames <= sample) World::instance().Step();
    }
    // Ends the session, so everything a test wants to ask of the live system, such as stats or
    // isPlaying, has to be read before this call.
    Track Finish() {
        AudioSystem::Shutdown();
        return ReadWav(_wav);
    }
    static AudioSource* Source(const char* name, Vec3 position = {}) {
        SceneObject* o = SceneObject::Create(name);
        o->transform()->SetPosition(position);
        return o->AddComponent<AudioSource>();
    }

    fs::path _dir, _wav;
};

TEST_F(AudioRenderTest, StartsLandOnTheSampleOfTheirMoment) {
    auto left = Level("left", 0.25f, 0, 48000);
    auto right = Level("right", 0, 0.5f, 48000);
    auto both = Level("both", 0.125f, 0.125f, 4800);
    AudioSource* a = Source("A");
    AudioSource* b = Source("B");
    AudioSource* c = Source("C");
    a->SetClip(left.get());
    b->SetClip(right.get());
    c->SetClip(both.get());

    Frames(9);
    a->Play();
    b->Play();
    const int64_t together = AudioSystem::ScheduleSample();
    // Nine steps of 800 put the clock at sample 7200; the scheduling latency is added on top, the
    // same for each start.
    EXPECT_EQ(together, 9 * 800 + AudioSystem::SchedulingLatency());

    // A start due 0.31 s later, between frames, made by the first frame that
    // notices it, as a delayed call would.
    const double due = Time::unscaledTime() + 0.31;
    while (Time::unscaledTime() < due) Frames(1);
    {
        // 0.31 s is 14880 samples, or 18.6 frames, so the loop above stops after 19 frames, 320
        // samples past the due moment. The scope makes Play count from `due` instead of from the
        // current frame.
        AudioMomentScope moment(due);
        c->Play();
    }
    const int64_t later = AudioSystem::SampleOfMoment(due) + AudioSystem::SchedulingLatency();
    // One sample of tolerance covers rounding when seconds are turned into samples.
    EXPECT_NEAR(static_cast<double>(later - together), 0.31 * 48000, 1.0);
    // 14880 leaves a remainder of 480 when divided by 800, so a start snapped to either
    // neighbouring frame would be caught.
    EXPECT_NE((later - together) % 800, 0) << "not rounded to a frame";
    EXPECT_TRUE(c->isPlaying());
    FramesUntil(later + 4800 + 10);
    EXPECT_FALSE(c->isPlaying()) << "a clip that has run out is not playing";
    EXPECT_TRUE(a->isPlaying());

    const Track t = Finish();
    ASSERT_GT(t.size(), size_t(later + 4800));
    EXPECT_EQ(FindFirst(t.left, 0, [](float x) { return x != 0; }), together);
    EXPECT_EQ(FindFirst(t.right, 0, [](float x) { return x != 0; }), together);
    EXPECT_EQ(t.left[together], 0.25f);
    EXPECT_EQ(t.right[together], 0.5f);
    // The left side holds 0.25 from A alone, so the first other value marks C's onset, where it
    // becomes 0.25 + 0.125 = 0.375. A lasts 48000 samples and C is over about 19680 after the
    // common start, so A's own end cannot disturb the search.
    EXPECT_EQ(FindFirst(t.left, together, [](float x) { return x != 0.25f; }), later);
    EXPECT_EQ(t.left[later], 0.375f);
    EXPECT_EQ(t.right[later], 0.625f);
    EXPECT_EQ(FindFirst(t.left, later, [](float x) { return x != 0.375f; }), later + 4800);
}

TEST_F(AudioRenderTest, SilencingAPlayingClipTakesEffectAtOnce) {
    struct Case {
        const char* name;
        void (*silence)(AudioSource*);
        void (*restore)(AudioSource*);
    };
    const Case cases[] = {
        {"volume", [](AudioSource* s) { s->SetVolume(0); }, [](AudioSource* s) { s->SetVolume(1); }},
        {"mute", [](AudioSource* s) { s->SetMute(true); }, [](AudioSource* s) { s->SetMute(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has already run once for the test, so the session is closed and reopened to give
        // each case a fresh world and its own recording.
        TearDown();
        SetUp();
        auto clip = Level("steady", 0.5f, 0.5f, 48000 * 2);
        AudioSource* s = Source("S");
        s->SetClip(clip.get());
        Frames(3);
        s->Play();
        const int64_t start = AudioSystem::ScheduleSample();
        Frames(20);
        c.silence(s);
        const int64_t cut = AudioSystem::ScheduleSample();
        // Ten frames are 8000 samples, room for the glide down to finish and leave a stretch of
        // true silence before the sound is restored.
        Frames(10);
        c.restore(s);
        const int64_t back = AudioSystem::ScheduleSample();
        FramesUntil(back + 2 * RAMP);

        const Track t = Finish();
        // The glide's first step already falls on the scheduled sample, so the level differs from
        // 0.5 there and not one sample later.
        EXPECT_EQ(FindFirst(t.left, start, [](float x) { return x != 0.5f; }), cut);
        for (int64_t i = cut + 1; i < cut + RAMP; ++i) ASSERT_LE(t.left[i], t.left[i - 1]) << "a glide down at " << i;
        // Since the first step is on `cut`, the last of the RAMP steps is on cut + RAMP - 1, and
        // that sample is already zero. The way back up is counted the same way.
        EXPECT_EQ(FindFirst(t.left, cut + RAMP - 1, [](float x) { return x != 0; }), back);
        EXPECT_EQ(FindFirst(t.left, back, [](float x) { return x == 0.5f; }), back + RAMP - 1);
        EXPECT_EQ(t.left[back + 2 * RAMP], 0.5f) << "the rest of the clip plays on";
    }
}

TEST_F(AudioRenderTest, PlayingAgainReplacesTheClipThatPlays) {
    auto first = Level("first", 0.5f, 0, 48000);
    auto second = Level("second", 0, 0.5f, 48000);
    AudioSource* s = Source("S");
    s->SetClip(first.get());
    s->SetLoop(true);
    Frames(2);
    s->Play();
    Frames(15);
    s->SetClip(second.get());
    const int64_t kept = AudioSystem::ScheduleSample();
    Frames(5);
    s->Play();
    const int64_t swap = AudioSystem::ScheduleSample();
    EXPECT_TRUE(s->isPlaying());
    FramesUntil(swap + 2 * RAMP);

    const Track t = Finish();
    EXPECT_EQ(t.left[kept + 100], 0.5f) << "changing the clip alone leaves the playing one alone";
    // The search starts 2000 samples before the swap because the track is silent before the first
    // Play, and that silence would match at once. The clip was changed 4000 samples before the
    // swap, so this stretch also shows that SetClip alone had no effect.
    EXPECT_EQ(FindFirst(t.left, swap - 2000, [](float x) { return x != 0.5f; }), swap);
    EXPECT_EQ(FindFirst(t.left, swap, [](float x) { return x == 0; }), swap + RAMP - 1);
    EXPECT_EQ(FindFirst(t.right, 0, [](float x) { return x != 0; }), swap);
    // The new clip enters at full level on its first sample while the old one glides out beneath
    // it; only the outgoing voice is ramped.
    EXPECT_EQ(t.right[swap], 0.5f);
    EXPECT_EQ(t.left[swap + 2 * RAMP], 0.0f);
}

TEST_F(AudioRenderTest, OneShotsOverlapOverWhatPlaysAndStopEndsAll) {
    auto bed = Level("bed", 0.125f, 0.125f, 48000 * 2);
    auto shot = Level("shot", 0.25f, 0, 9600);
    AudioSource* s = Source("S");
    s->SetClip(bed.get());
    Frames(1);
    s->Play();
    Frames(5);
    s->PlayOneShot(shot.get());
    const int64_t first = AudioSystem::ScheduleSample();
    Frames(5);
    s->PlayOneShot(shot.get(), 0.5f);
    const int64_t second = AudioSystem::ScheduleSample();
    // Five frames lie between the shots, 4000 samples against a length of 9600, so both sound
    // together for 5600 samples.
    EXPECT_LT(second, first + 9600) << "the shots overlap";
    // Lets both shots run out before the stop, so that the bed can be read alone at the end of the
    // second one.
    FramesUntil(second + 9600 + 100);
    s->Stop();
    const int64_t stop = AudioSystem::ScheduleSample();
    EXPECT_FALSE(s->isPlaying());
    FramesUntil(stop + RAMP);

    const Track t = Finish();
    EXPECT_EQ(t.left[first - 1], 0.125f);
    // The left side in order: bed 0.125, plus the first shot 0.25 gives 0.375, plus the second at
    // half volume gives 0.5. When the first ends 0.25 remains, and when the second ends the bed's
    // 0.125. The shots have nothing on the right, which stays at 0.125.
    EXPECT_EQ(t.left[first], 0.375f);
    EXPECT_EQ(t.left[second - 1], 0.375f);
    EXPECT_EQ(t.left[second], 0.5f) << "half-volume shot on top of the first";
    EXPECT_EQ(t.left[first + 9599], 0.5f);
    EXPECT_EQ(t.left[first + 9600], 0.25f);
    EXPECT_EQ(t.left[second + 9600], 0.125f);
    EXPECT_EQ(t.right[second], 0.125f);
    EXPECT_EQ(t.left[stop + RAMP], 0.0f);
}

TEST_F(AudioRenderTest, LoopsWrapWithoutAGapAndFinishTheirPassWhenLoopingEnds) {
    // 1000 frames: not a whole number of 800-sample frames or buffers.
    const int n = 1000;
    std::vector<float> ramp;
    for (int i = 0; i < n; ++i) {
        // Values climb from 0.0005 to 0.5 and none is zero, so a skipped, repeated or silent frame
        // at the wrap shows up. The right side is negated so that swapped channels would show too.
        ramp.push_back(static_cast<float>(i + 1) / n * 0.5f);
        ramp.push_back(-static_cast<float>(i + 1) / n * 0.5f);
    }
    auto clip = AudioClip::FromSamples("ramp", ramp, 2, 48000);
    AudioSource* s = Source("S");
    s->SetClip(clip.get());
    s->SetLoop(true);
    Frames(1);
    s->Play();
    const int64_t start = AudioSystem::ScheduleSample();
    Frames(6);
    s->SetLoop(false);
    const int64_t off = AudioSystem::ScheduleSample();
    // Rounds up to the end of the pass in progress. Six frames after the start is 4800 samples,
    // within the fifth pass, so the end is start + (4 + 1) * 1000 = start + 5000.
    const int64_t end = start + ((off - start) / n + 1) * n;
    EXPECT_TRUE(s->isPlaying());
    FramesUntil(end + 10);
    EXPECT_FALSE(s->isPlaying());

    const Track t = Finish();
    for (int64_t j = 0; j < end - start; ++j) {
        ASSERT_EQ(t.left[start + j], ramp[2 * (j % n)]) << "frame " << j << " of the loop";
        ASSERT_EQ(t.right[start + j], ramp[2 * (j % n) + 1]) << "frame " << j << " of the loop";
    }
    EXPECT_EQ(t.left[end], 0.0f);
    EXPECT_GT(end - start, 3 * n) << "it wrapped several times";
}

TEST_F(AudioRenderTest, DistanceToTheListenerScalesThreeDimensionalSources) {
    SceneObject* ear = SceneObject::Create("Ear");
    auto* listener = ear->AddComponent<AudioListener>();
    // Adding the component is enough to make it the current listener, which the gains below are
    // measured from.
    ASSERT_EQ(AudioListener::current(), listener);
    struct Case {
        float distance, blend;
        AudioRolloff rolloff;
        float gain;
    };
    // With minimum 2 and maximum 12, linear rolloff at 7 gives (12 - 7) / (12 - 2) = 0.5, and a
    // blend of 0.5 mixes that half and half with 1 to make 0.75. Logarithmic rolloff is minimum
    // over distance, 2 / 4 = 0.5, and the distance stops counting at the maximum, so 60 gives 2 /
    // 12 and not 2 / 60.
    const std::vector<Case> cases = {
        {1, 1, AudioRolloff::Linear, 1},      {2, 1, AudioRolloff::Linear, 1},
        {7, 1, AudioRolloff::Linear, 0.5f},   {12, 1, AudioRolloff::Linear, 0},
        {40, 1, AudioRolloff::Linear, 0},     {7, 0.5f, AudioRolloff::Linear, 0.75f},
        {7, 0, AudioRolloff::Linear, 1},      {4, 1, AudioRolloff::Logarithmic, 0.5f},
        {60, 1, AudioRolloff::Logarithmic, 2.0f / 12},
    };
    for (const Case& c : cases) {
        // These sources have no clip and are never played, so they add nothing to the recording
        // made below.
        AudioSource* s = Source("S", {0, c.distance, 0});
        s->SetSpatialBlend(c.blend);
        s->SetMinDistance(2);
        s->SetMaxDistance(12);
        s->SetRolloffMode(c.rolloff);
        s->SetVolume(0.8f);
        EXPECT_FLOAT_EQ(s->effectiveGain(), 0.8f * c.gain)
            << "distance " << c.distance << ", blend " << c.blend << ", rolloff " << static_cast<int>(c.rolloff);
    }

    // What plays follows the listener as it moves.
    auto clip = Level("steady", 0.5f, 0.5f, 48000);
    // The rolloff mode is left at its default; the 0.25 expected at the start holds only if that
    // is linear: level 0.5 times gain 0.5 at distance 7.
    AudioSource* s = Source("Moving", {7, 0, 0});
    s->SetClip(clip.get());
    s->SetSpatialBlend(1);
    s->SetMinDistance(2);
    s->SetMaxDistance(12);
    Frames(1);
    s->Play();
    const int64_t start = AudioSystem::ScheduleSample();
    Frames(3);
    ear->transform()->SetPosition({7, 0, 0});
    // The listener's new place reaches the playing voice during a step, so one has to run before
    // `near` is taken. The distance is then 0, inside the minimum, and the full 0.5 is due once
    // the glide is over.
    Frames(1);
    const int64_t near = AudioSystem::ScheduleSample();
    FramesUntil(near + RAMP);
    const Track t = Finish();
    EXPECT_EQ(t.left[start], 0.25f);
    EXPECT_EQ(t.left[near + RAMP], 0.5f);
}

TEST_F(AudioRenderTest, NoCommandIsLostWhenTheQueueOverflows) {
    auto clip = Level("steady", 0.5f, 0.5f, 48000 * 4);
    AudioSource* s = Source("S");
    s->SetClip(clip.get());
    s->SetLoop(true);
    Frames(1);
    s->Play();
    Frames(1);
    // Far more changes in one frame than the mixer's queue and pending store hold.
    const int changes = 3 * static_cast<int>(Mixer::COMMAND_CAPACITY) + 1;
    // Alternating values make each call a real change, so none can be passed over as setting the
    // volume it already has.
    for (int i = 0; i < changes; ++i) s->SetVolume(i % 2 ? 0.25f : 0.75f);
    s->SetVolume(0.5f);
    EXPECT_GT(AudioSystem::stats().backlog, 0u);
    const int64_t last = AudioSystem::ScheduleSample();
    // The surplus waits in the backlog and is handed over as later frames make room. The limit of
    // 100 frames turns a stuck backlog into a failed check instead of an endless loop.
    for (int i = 0; i < 100 && AudioSystem::stats().commandsApplied < AudioSystem::stats().commandsSubmitted; ++i)
        Frames(1);
    const AudioStats stats = AudioSystem::stats();
    EXPECT_EQ(stats.backlog, 0u);
    EXPECT_EQ(stats.commandsApplied, stats.commandsSubmitted);
    // The two extra commands are the start and the final SetVolume(0.5f).
    EXPECT_GE(stats.commandsSubmitted, static_cast<uint64_t>(changes) + 2);
    EXPECT_GT(stats.lateCommands, 0u) << "the overflow arrived after its sample";
    // By now each command has been applied, so a glide still under way began before this sample
    // and is over RAMP samples later. The two further frames make sure that position is in the
    // file.
    const int64_t settled = AudioSystem::stats().renderedFrames;
    Frames(2);
    const Track t = Finish();
    ASSERT_GT(t.size(), size_t(settled + RAMP));
    EXPECT_GT(settled, last);
    // Clip level 0.5 times volume 0.5. A lost or reordered last command would leave 0.125 or 0.375
    // here.
    EXPECT_EQ(t.left[settled + RAMP], 0.25f) << "the last volume asked for wins";
}

TEST_F(AudioRenderTest, SoundsOutliveTheirClipAndEndWithTheirSource) {
    auto clip = Level("steady", 0.5f, 0.5f, 48000);
    AudioSource* kept = Source("Kept");
    AudioSource* doomed = Source("Doomed");
    kept->SetClip(clip.get());
    doomed->PlayOneShot(clip.get(), 0.5f);
    Frames(1);
    kept->Play();
    const int64_t start = AudioSystem::ScheduleSample();
    // The clip asset goes while its sound plays: the sound must play on from
    // samples that are still there (the sanitizer checks the reads).
    clip.reset();
    Frames(3);
    // Destroying the object must end its one-shot even though the source never had a clip set or
    // Play called.
    DestroyImmediate(doomed->sceneObject());
    const int64_t gone = AudioSystem::ScheduleSample();
    FramesUntil(gone + RAMP);
    // Counts voices once the doomed one has faded out: its slot must have been given back, leaving
    // only the kept sound.
    EXPECT_EQ(AudioSystem::stats().voicesInUse, 1);

    const Track t = Finish();
    // The kept sound's 0.5 plus the half-volume one-shot's 0.25. After the destruction and its
    // glide only the 0.5 remains.
    EXPECT_EQ(t.left[start], 0.75f);
    EXPECT_EQ(t.left[gone + RAMP], 0.5f);
}

TEST_F(AudioRenderTest, TheFileAppearsOnlyWhenFinished) {
    Frames(30);
    EXPECT_FALSE(fs::exists(_wav)) << "no half-written file under the final name";
    const Track t = Finish();
    // 24000 samples. The scheduling latency shifts sounds within the file but does not lengthen
    // it.
    EXPECT_EQ(t.size(), 30u * 800) << "exactly the frames' duration";
    for (const auto& entry : fs::directory_iterator(_dir))
        EXPECT_EQ(entry.path().filename(), "session.wav") << "no temporary file is left";
}

// A finished render is an ordinary output file: readable by others as the
// umask allows, never more than owner read-write, group and others read.
TEST(WavWriterTest, FinishedFileHasTheUsualModeLessTheUmask) {
    const fs::path dir = fs::temp_directory_path() / ("wav-mode-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0644}, {0, 0644}, {027, 0640}};
    // The umask belongs to the whole process, so the old one is kept here and put back after the
    // cases.
    const mode_t saved = umask(022);
    for (const auto& c : cases) {
        umask(c.umask);
        const fs::path file = dir / "render.wav";
        WavWriter writer;
        ASSERT_TRUE(writer.Open(file.string(), 2, 48000));
        const float frame[2] = {0.25f, -0.25f};
        ASSERT_TRUE(writer.Write(frame, 1));
        ASSERT_TRUE(writer.Finish());
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        // The expected mode is 0644 with the umask's bits cleared: 027 removes group write and
        // everything for others, leaving 0640. The mask 0 still gives 0644, so the writer itself
        // must not ask for more. The & 0777 drops the file type bits.
        EXPECT_EQ(info.st_mode & 0777, c.mode) << "umask " << std::oct << c.umask;
        // Each case has to create the file anew, or the mode left by the previous case could carry
        // over.
        fs::remove(file);
    }
    umask(saved);
    fs::remove_all(dir);
}

}  // namespace
