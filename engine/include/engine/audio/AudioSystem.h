#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Engine {

class AudioSource;
class MixerTap;
struct AudioClipData;

struct AudioStats {
    bool running = false;
    bool deviceOpen = false;   // the device's callback renders
    bool writingFile = false;  // the frames render into a WAV file
    int64_t renderedFrames = 0;
    int voicesInUse = 0;        // started and not yet reported ended by the mixer
    int activeVoices = 0;       // sounding in the mixer at its last buffer
    uint64_t commandsSubmitted = 0;
    uint64_t commandsApplied = 0;
    uint64_t lateCommands = 0;  // took effect after their sample
    // The least room any command had: its sample minus the first sample of
    // the buffer that took it (negative: late by that much). INT64_MAX before
    // the first command.
    int64_t leastSlack = INT64_MAX;
    uint64_t droppedStarts = 0;  // every voice was in use
    size_t backlog = 0;          // commands waiting for room in the mixer's queue
};

// A moment named by its output sample, on SampleOfMoment's scale (before the
// latency). Whoever counts in samples (the stage's beat) names its moments so:
// a change asked for at one lands on exactly that sample plus the latency,
// with no round trip through seconds to move it by one.
struct AudioSampleMoment {
    int64_t sample = 0;
};

// Names one start of one voice; a later start of the same slot does not match.
struct AudioVoice {
    int slot = -1;
    uint32_t generation = 0;
    explicit operator bool() const { return slot >= 0; }
};

// The audio output: one mixer at 48 kHz stereo float and the clock that maps
// the engine's real-time clock (Time::unscaledTime) to output samples.
//
// Timing: anything an audio source does (start, stop, volume) is asked for at
// a moment, the current frame's time unless an AudioMomentScope names another,
// and lands on SampleOfMoment(moment) + SchedulingLatency() (a moment named by
// its sample, AudioSampleMoment, on that sample + SchedulingLatency()). Two
// starts asked for at the same moment start on the same sample, and moments a
// third of a frame apart land a third of a frame apart.
//
// Looking ahead: what a frame can foresee (a beat, a delayed start) it places
// once the sample is within LookAhead() of the frame's moment, so on the last
// frame before the sample rather than on the first after it. On a device that
// lets the latency stay near the device's own lead instead of covering a
// whole frame as well.
//
// Hearing: what a frame asks for is heard OutputLatency() samples after its
// moment: the scheduling latency plus the device's buffer. HeardSample() is
// the moment's sample the player hears now; whatever the picture shows to mark
// a sound follows it, so the picture never runs ahead of the sound.
//
// Rendering: live runs on the real clock render in the device's callback
// (buffers of BUFFER_FRAMES), and the clock follows the device's count and
// rate (DeviceClock.h); the scheduling latency then follows the measured
// frames (LatencyPlan.h). On the
// virtual clock, or when a WAV file is asked for, the frames drive the mixer:
// at the end of each frame it renders exactly the samples up to that frame's
// moment (800 per 1/60 s frame, fractions carried), into the file if there is
// one, so a scripted session renders the same sound on every run. Nothing
// renders ahead of the frames then, so the latency stays at its minimum. Sample
// 0 of the file is the moment Start was called.
//
// Main thread only, apart from the mixer's own rendering thread.
class AudioSystem {
public:
    static constexpr int SAMPLE_RATE = 48000;
    // 10 ms: a whole number of milliseconds, so drivers that pace their
    // callback by sleeping whole milliseconds (SDL's dummy and disk drivers)
    // keep the device's clock at the real rate.
    static constexpr int BUFFER_FRAMES = 480;
    // The bounds of the scheduling latency (LatencyPlan.h).
    static constexpr int64_t MIN_SCHEDULING_LATENCY = 1024;
    static constexpr int64_t MAX_SCHEDULING_LATENCY = 2048;

    // Starts output and hooks into the frame. `realDevice` asks for the
    // default audio device (ignored on the virtual clock or with `wavOut`); when
    // it cannot be opened the frames drive the mixer into nothing, so sources
    // behave the same. `wavOut` names the WAV file to render into; it appears,
    // complete, at Shutdown. Starting again restarts.
    static void Start(bool realDevice, std::optional<std::string> wavOut = std::nullopt);
    // Stops output, finishes the WAV file and lets go of every voice. Sources
    // keep their settings; what they played is over.
    static void Shutdown();
    static bool isRunning();
    static AudioStats stats();

    // Hands every buffer the mixer renders to `tap` (nullptr: to nobody),
    // across restarts too. Once it returns the old tap is not being called
    // and never will be again, so its owner may let go of it.
    static void SetOutputTap(MixerTap* tap);

    // The output sample of a moment on Time::unscaledTime's clock, without the latency.
    static int64_t SampleOfMoment(double unscaledSeconds);
    // The moment on Time::unscaledTime's clock of an output sample (the inverse).
    static double MomentOfSample(int64_t sample);
    // The sample a change asked for now lands on: the current moment plus the latency.
    static int64_t ScheduleSample();
    // Samples from a change's moment to the mixer rendering it. While nothing
    // runs it is the minimum, as on the frame-driven clock.
    static int64_t SchedulingLatency();
    // How far past the current moment a frame places what it can foresee: the
    // longest recent frame interval and a margin on a device (LatencyPlan.h);
    // when the frames drive the mixer nothing renders ahead of them, so 0
    // unless UseLookAheadOnFrames set one.
    static int64_t LookAhead();
    // The sample up to which a frame places what it can foresee: CurrentSample() + LookAhead().
    static int64_t ForeseenSample();
    // Frame-driven runs look ahead by `samples` too (0: not at all), so a run
    // on the virtual clock can check the device's way of placing changes. It
    // outlasts Start and Shutdown.
    static void UseLookAheadOnFrames(int64_t samples);
    // The device's buffer as the device reports it; 0 without a device.
    static int64_t DeviceBufferFrames();
    // From a moment to the player hearing it: SchedulingLatency() + DeviceBufferFrames().
    static int64_t OutputLatency();
    // The frame's moment's sample that the player hears now:
    // SampleOfMoment(Time::unscaledTime()) - OutputLatency(). Open scopes do not move it.
    static int64_t HeardSample();
    // The moment changes are asked for at: an open AudioMomentScope's, else the frame's.
    static double CurrentMoment();
    // The current moment's output sample, without the latency: the sample an
    // open scope names, else SampleOfMoment(CurrentMoment()).
    static int64_t CurrentSample();

    // Voices, for audio sources. A start without a free voice or while the
    // system is not running gives an empty AudioVoice. `gain` is the voice's
    // gain at its start; later the owner's effectiveGain() times `scale` is
    // sent whenever it changes.
    static AudioVoice StartVoice(const AudioSource& owner, std::shared_ptr<const AudioClipData> data, int64_t due,
                                 float gain, float scale, bool loop);
    static void StopVoice(AudioVoice voice, int64_t due);
    static void SetVoiceLoop(AudioVoice voice, bool loop, int64_t due);
    static void StopVoicesOf(const AudioSource& owner, int64_t due);
    static void RefreshGainsOf(const AudioSource& owner, int64_t due);
};

// While one is open, audio sources ask for their changes at `unscaledSeconds`
// (or at the named sample) instead of the frame's time: a delayed call opens
// one at its due time around its callback, so the clip it starts lands where
// the call was due, not where the frame noticed it. Scopes nest.
class AudioMomentScope {
public:
    explicit AudioMomentScope(double unscaledSeconds);
    explicit AudioMomentScope(AudioSampleMoment moment);
    ~AudioMomentScope();
    AudioMomentScope(const AudioMomentScope&) = delete;
    AudioMomentScope& operator=(const AudioMomentScope&) = delete;

    // What the scope stands for; `sample` is set when it was named by one.
    struct Moment {
        double seconds = 0;
        std::optional<int64_t> sample;
    };

private:
    std::optional<Moment> _previous;
};

}  // namespace Engine
