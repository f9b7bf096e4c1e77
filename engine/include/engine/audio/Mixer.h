#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/audio/MixerTap.h"
#include "engine/audio/SpscQueue.h"

namespace Engine {

// What the main thread asks of one voice. Every command carries the output
// sample it takes effect on; the mixer splits its buffer there, so a start
// lands on exactly that sample. A command that arrives after its sample has
// been rendered takes effect at the start of the next buffer; a late start
// then begins as far into its clip as it is late, so the clip keeps its place
// on the grid and only its opening is lost. A change that reaches a voice
// before any of it was mixed needs no glide (nothing was heard): a stop then
// ends it unheard and a gain applies at once.
struct MixerCommand {
    enum class Kind : uint8_t { Start, Stop, SetGain, SetLoop };
    Kind kind = Kind::Stop;
    bool loop = false;       // Start, SetLoop
    uint16_t voice = 0;
    uint32_t generation = 0;  // which use of the voice slot the command is for
    int64_t dueSample = 0;
    // Start: interleaved stereo 16-bit frames at the mixer's rate, heard as
    // value / 32768. The sender keeps them alive and unchanged until the voice
    // is reported ended.
    const int16_t* samples = nullptr;
    uint32_t frames = 0;
    float gain = 0;  // Start, SetGain
};

// A voice slot the mixer has let go of; each Start is answered by exactly one.
struct VoiceEnded {
    uint16_t voice = 0;
    uint32_t generation = 0;
};

// Sums up to MAX_VOICES voices of 16-bit samples into 48 kHz interleaved
// stereo float.
//
// Threads: Submit and TakeEnded belong to one thread (the main thread),
// Render to one other (the audio callback) or to the same one when the main
// thread drives rendering itself. Render neither allocates nor locks. Voice
// slots are handed out by the submitting side: a slot is reused only after its
// VoiceEnded has been taken, so no command can reach a newer use of the slot
// except by its generation, which the mixer checks.
class Mixer {
public:
    static constexpr int SAMPLE_RATE = 48000;
    static constexpr int CHANNELS = 2;
    // What a voice's 16-bit sample is multiplied by to be heard in [-1, 1).
    static constexpr float SAMPLE_SCALE = 1.0f / 32768.0f;
    static constexpr int MAX_VOICES = 64;
    // Gain changes and stops glide over 5 ms so they do not click.
    static constexpr int RAMP_FRAMES = 240;
    static constexpr size_t COMMAND_CAPACITY = 4096;
    // Commands drained from the queue whose sample has not come yet.
    static constexpr size_t PENDING_CAPACITY = 1024;

    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Submitting side. False when the queue is full: keep the command and try again.
    bool Submit(const MixerCommand& command) { return _commands.TryPush(command); }
    bool TakeEnded(VoiceEnded& out) { return _ended.TryPop(out); }

    // Any thread: who sees each rendered buffer (nullptr: nobody). The caller
    // makes sure the rendering thread is not inside the old tap before it
    // lets go of it.
    void SetTap(MixerTap* tap) { _tap.store(tap, std::memory_order_release); }

    // Rendering side: the next `frames` frames, written over `out`
    // (2 * frames floats), each sample clamped to [-1, 1].
    void Render(float* out, uint32_t frames);

    // Any thread.
    int64_t renderedFrames() const { return _rendered.load(std::memory_order_acquire); }
    int activeVoices() const { return _activeVoices.load(std::memory_order_relaxed); }
    uint64_t commandsApplied() const { return _applied.load(std::memory_order_relaxed); }
    // Commands that took effect after their sample (their sample was already rendered).
    uint64_t lateCommands() const { return _late.load(std::memory_order_relaxed); }
    // The least room any command had when the mixer took it: its sample minus
    // the first sample of the buffer being rendered (negative: late).
    // INT64_MAX before the first.
    int64_t leastSlack() const { return _leastSlack.load(std::memory_order_relaxed); }

private:
    struct Voice {
        const int16_t* samples = nullptr;
        uint32_t frames = 0;
        uint32_t position = 0;
        uint32_t generation = 0;
        float gain = 0;
        float target = 0;
        float step = 0;
        int rampLeft = 0;
        bool active = false;
        bool loop = false;
        bool stopping = false;   // fading out; ends when the ramp does
        bool mixed = false;      // some of it has been mixed
        bool unreported = false;  // ended, but the return queue was full
    };

    void Drain();
    void ApplyDue(int64_t now, int64_t bufferStart);
    void Apply(const MixerCommand& command, int64_t now);
    void MixVoices(float* out, uint32_t frames);
    void MixVoice(Voice& voice, float* out, uint32_t frames);
    void EndVoice(Voice& voice, uint16_t index);
    void RetryReports();

    SpscQueue<MixerCommand, COMMAND_CAPACITY> _commands;
    SpscQueue<VoiceEnded, 2 * MAX_VOICES> _ended;
    // Rendering side only.
    std::array<Voice, MAX_VOICES> _voices{};
    std::array<MixerCommand, PENDING_CAPACITY> _pending{};
    size_t _pendingCount = 0;
    int64_t _position = 0;
    bool _anyUnreported = false;
    // Published for the other threads.
    std::atomic<int64_t> _rendered{0};
    std::atomic<int> _activeVoices{0};
    std::atomic<uint64_t> _applied{0};
    std::atomic<uint64_t> _late{0};
    std::atomic<int64_t> _leastSlack{INT64_MAX};
    std::atomic<MixerTap*> _tap{nullptr};
};

}  // namespace Engine
