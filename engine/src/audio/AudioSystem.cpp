// The main thread's side of the audio output: voice slots, the sample clock,
// the device or the frame-driven renderer, and the per-frame updates.

#include "engine/audio/AudioSystem.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/WallClock.h"
#include "engine/World.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/DeviceClock.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/LatencyPlan.h"
#include "engine/audio/WavWriter.h"

namespace Engine {

namespace {

// The public limits and the planner's are separate constants; changing one alone stops the build
// here.
static_assert(AudioSystem::MIN_SCHEDULING_LATENCY == LatencyPlan::MINIMUM);
static_assert(AudioSystem::MAX_SCHEDULING_LATENCY == LatencyPlan::MAXIMUM);

// The main thread's record of one mixer voice, whose number is the slot's index. StartVoice takes
// a slot, and it becomes free only through CollectEnded or Shutdown, so a stopped voice still
// occupies its slot for a while.
struct Slot {
    bool inUse = false;
    // A stop has been sent and no further commands follow, though the slot may not be reused yet.
    bool stopped = false;
    // Raised at each start, so handles and ended reports from an earlier use of the slot no longer
    // match.
    uint32_t generation = 0;
    std::shared_ptr<const AudioClipData> data;  // kept until the mixer reports the voice ended
    ObjectId owner;
    // Factor on the owner's gain, kept per voice so that one-shots hold their own volume.
    float scale = 1;
    float sentGain = 0;
    int64_t lastDue = 0;
};

// Start sets up a run and Shutdown clears it, but the tap, the frame look-ahead and the slots'
// generations carry over to the next run.
struct State {
    bool running = false;
    bool device = false;
    SDL_AudioDeviceID deviceId = 0;
    std::unique_ptr<Mixer> mixer;
    MixerTap* tap = nullptr;
    std::unique_ptr<WavWriter> writer;
    std::string wavPath;
    std::vector<float> scratch;
    // Generations outlive Start/Shutdown so that an old AudioVoice never
    // matches a later start.
    std::array<Slot, Mixer::MAX_VOICES> slots;
    // Commands the mixer has not accepted yet, oldest first.
    std::deque<MixerCommand> backlog;
    // Ids of the systems Start adds to the world; clockSystem stays 0 without a device, and
    // Shutdown then skips removing it.
    int clockSystem = 0, frameSystem = 0;
    // Frame-driven clock: sample 0 is this moment.
    double origin = 0;
    // Device runs only: moments to the device's samples.
    std::optional<DeviceClock> clock;
    uint64_t submitted = 0, dropped = 0;
    bool warnedFull = false;
    // Set while an AudioMomentScope is open; when empty, the current moment is the frame's time.
    std::optional<AudioMomentScope::Moment> moment;
    // Device runs only: the buffer the device took and the latency that
    // follows the frames.
    int64_t deviceBuffer = 0;
    std::optional<LatencyPlan> latency;
    // When this frame began on the machine's clock (device runs only).
    double frameBegan = 0;
    int64_t framesLookAhead = 0;
};

State& S() {
    static State s;
    return s;
}

// SDL calls this on its own audio thread and counts in bytes. If CHANNELS is 2, a frame is 8 bytes
// and a request for 4096 bytes renders 512 frames.
void SDLCALL DeviceCallback(void* mixer, Uint8* stream, int bytes) {
    static_cast<Mixer*>(mixer)->Render(reinterpret_cast<float*>(stream),
                                       static_cast<uint32_t>(bytes) / (sizeof(float) * Mixer::CHANNELS));
}

void Submit(const MixerCommand& c) {
    State& s = S();
    ++s.submitted;
    // While older commands wait, a new one queues behind them even if the mixer has room, since
    // otherwise it could overtake them.
    if (!s.backlog.empty() || !s.mixer->Submit(c)) s.backlog.push_back(c);
}

void FlushBacklog() {
    State& s = S();
    while (!s.backlog.empty() && s.mixer->Submit(s.backlog.front())) s.backlog.pop_front();
}

// Gives null when audio is off, the index is out of range, the voice was stopped or has ended, or
// the slot has been reused since. Callers therefore need not check a handle first.
Slot* Live(AudioVoice v) {
    State& s = S();
    if (!s.running || v.slot < 0 || v.slot >= Mixer::MAX_VOICES) return nullptr;
    Slot& slot = s.slots[v.slot];
    return slot.inUse && !slot.stopped && slot.generation == v.generation ? &slot : nullptr;
}

// Copies the slot's generation as it stands, so StartVoice must raise it before calling this.
MixerCommand CommandFor(int index, const Slot& slot, MixerCommand::Kind kind, int64_t due) {
    MixerCommand c;
    c.kind = kind;
    c.voice = static_cast<uint16_t>(index);
    c.generation = slot.generation;
    c.dueSample = due;
    return c;
}

// A voice's commands must apply in the order they were sent; one asked for
// at an earlier moment than the voice's last is moved up to it.
int64_t OrderedDue(Slot& slot, int64_t due) {
    // With lastDue at 5000, a command due at 4800 goes out for 5000, and one due at 5200 moves
    // lastDue to 5200.
    slot.lastDue = std::max(slot.lastDue, due);
    return slot.lastDue;
}

void Stop(int index, Slot& slot, int64_t due) {
    // inUse stays set: the mixer may read the samples until it reports the end, so neither the
    // slot nor its data can be given up here.
    slot.stopped = true;
    Submit(CommandFor(index, slot, MixerCommand::Kind::Stop, OrderedDue(slot, due)));
}

void SendGain(int index, Slot& slot, float gain, int64_t due) {
    // The frame update comes through here for each live voice, so unchanged gains must not fill
    // the command queue.
    if (gain == slot.sentGain) return;
    slot.sentGain = gain;
    MixerCommand c = CommandFor(index, slot, MixerCommand::Kind::SetGain, OrderedDue(slot, due));
    c.gain = gain;
    Submit(c);
}

void CollectEnded() {
    State& s = S();
    VoiceEnded e;
    while (s.mixer->TakeEnded(e)) {
        if (e.voice >= Mixer::MAX_VOICES) continue;
        Slot& slot = s.slots[e.voice];
        // Skips a report that belongs to an earlier use of the slot, which would otherwise free a
        // voice that is still playing.
        if (!slot.inUse || slot.generation != e.generation) continue;
        slot.inUse = false;
        slot.data.reset();
    }
}

// Added to the BeforeHooks stage, so the mapping from moments to samples is up to date before the
// frame's hooks schedule sounds with it.
void FollowDeviceClock() {
    State& s = S();
    // UpdateAtFrameEnd measures from here how long the frame has taken.
    s.frameBegan = WallClock::MachineSeconds();
    const DeviceClock::Followed followed = s.clock->Follow(Time::unscaledTime(), s.mixer->renderedFrames());
    // How far the device ran ahead says nothing across a stall: the clock starts afresh.
    if (s.latency)
        s.latency->AddFrame(std::llround(static_cast<double>(Time::unscaledDeltaTime()) * AudioSystem::SAMPLE_RATE),
                            followed.ahead.value_or(0));
    if (followed.reanchoredBy != 0)
        Log::Debug("audio clock re-anchored after " + std::to_string(followed.reanchoredBy) + " samples of drift");
}

// Without a device the frames drive the mixer: it renders up to the sample of the frame's time, in
// pieces no larger than the scratch buffer. If BUFFER_FRAMES were 512, a gap of 1200 frames would
// render as 512, 512 and 176.
void RenderFrames() {
    State& s = S();
    const int64_t target = AudioSystem::SampleOfMoment(Time::unscaledTime());
    while (s.mixer->renderedFrames() < target) {
        const auto n = static_cast<uint32_t>(
            std::min<int64_t>(AudioSystem::BUFFER_FRAMES, target - s.mixer->renderedFrames()));
        s.mixer->Render(s.scratch.data(), n);
        // Rendering goes on without a writer or after a failed write, because renderedFrames must
        // still reach the target for the loop to end.
        if (s.writer && s.writer->isOpen() && !s.writer->Write(s.scratch.data(), n)) {
            std::string error;
            s.writer->Finish(&error);
            Log::Error("audio output '" + s.wavPath + "' failed: " + error);
        }
    }
}

// Ended voices are collected first so that they get no more commands. Gains and stops go out next,
// and in frame-driven runs rendering comes last, so this frame's commands are submitted before its
// samples are made.
void UpdateAtFrameEnd() {
    State& s = S();
    CollectEnded();
    int64_t now = AudioSystem::ScheduleSample();
    // On a device these go out after the frame has drawn, which may take
    // longer than the latency covers: they name the moment they are sent.
    if (s.device) {
        const double since = WallClock::MachineSeconds() - s.frameBegan;
        // At a rate of 48000, 10 ms since the frame began adds 480 samples. The clamp keeps a
        // backward clock reading from moving commands earlier and limits how far a very long frame
        // can push them.
        now += std::clamp<int64_t>(std::llround(since * AudioSystem::SAMPLE_RATE), 0, DeviceClock::REANCHOR);
    }
    for (int i = 0; i < Mixer::MAX_VOICES; ++i) {
        Slot& slot = s.slots[i];
        if (!slot.inUse || slot.stopped) continue;
        // Sources move and listeners change every frame; a destroyed source's
        // sounds end with it.
        auto* owner = dynamic_cast<AudioSource*>(Object::Find(slot.owner));
        if (!owner) Stop(i, slot, now);
        else SendGain(i, slot, owner->effectiveGain() * slot.scale, now);
    }
    FlushBacklog();
    if (s.latency) {
        // Lowered only while no voice is in use: sounds placed on a grid keep
        // their spacing.
        const bool quiet = std::none_of(s.slots.begin(), s.slots.end(), [](const Slot& slot) { return slot.inUse; });
        s.latency->Update(quiet);
    }
    if (!s.device) {
        // Rendering can end voices and let the mixer take more commands, so collecting and
        // flushing run again instead of waiting for the next frame.
        RenderFrames();
        CollectEnded();
        FlushBacklog();
    }
}

}  // namespace

// Sets up one of two modes: a device that pulls audio on SDL's thread, or rendering driven by the
// frames. If a wanted device cannot be opened, a warning is logged and the frame-driven mode is
// used. Calling this while running shuts the old run down first.
void AudioSystem::Start(bool realDevice, std::optional<std::string> wavOut) {
    if (S().running) Shutdown();
    State& s = S();
    s.mixer = std::make_unique<Mixer>();
    // The tap may have been set before any mixer existed. No device is open yet, so no lock is
    // needed.
    s.mixer->SetTap(s.tap);
    s.scratch.assign(static_cast<size_t>(BUFFER_FRAMES) * Mixer::CHANNELS, 0.0f);
    s.backlog.clear();
    s.submitted = s.dropped = 0;
    s.warnedFull = false;
    s.origin = Time::unscaledTime();
    s.clock.reset();
    s.moment.reset();
    // Started between frames: the frame that follows sets it afresh.
    s.frameBegan = WallClock::MachineSeconds();

    if (wavOut) {
        s.wavPath = *wavOut;
        s.writer = std::make_unique<WavWriter>();
        std::string error;
        if (!s.writer->Open(s.wavPath, Mixer::CHANNELS, SAMPLE_RATE, &error)) {
            Log::Error("audio output '" + s.wavPath + "' cannot be written: " + error);
            // Without a writer the run still goes on; only the file is missing.
            s.writer.reset();
        }
    }

    // A device plays in real time, so writing a file or running on a virtual clock takes the
    // frame-driven path instead.
    if (realDevice && !wavOut && !Time::isVirtualClock()) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("no audio output: ") + SDL_GetError());
        } else {
            SDL_AudioSpec want{}, have{};
            want.freq = SAMPLE_RATE;
            want.format = AUDIO_F32SYS;
            want.channels = Mixer::CHANNELS;
            want.samples = BUFFER_FRAMES;
            want.callback = &DeviceCallback;
            // The callback keeps this raw pointer, so the device must be closed before the mixer
            // is destroyed.
            want.userdata = s.mixer.get();
            // No allowed changes: SDL converts to whatever the hardware takes,
            // and the callback always sees the mixer's format.
            s.deviceId = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (s.deviceId == 0) {
                Log::Warning(std::string("no audio output: ") + SDL_GetError());
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            } else {
                s.device = true;
                s.clock.emplace(SAMPLE_RATE);
                s.deviceBuffer = have.samples;
                s.latency.emplace(s.deviceBuffer);
                // SDL opens devices paused; the callback starts running only after this call, so
                // it stays last.
                SDL_PauseAudioDevice(s.deviceId, 0);
            }
        }
    }

    World& world = World::instance();
    // Only a device has a clock of its own to follow; the frame-driven one is computed from
    // origin.
    if (s.device) s.clockSystem = world.AddSystem(FrameStage::BeforeHooks, [] { FollowDeviceClock(); });
    s.frameSystem = world.AddSystem(FrameStage::EndOfFrame, [] { UpdateAtFrameEnd(); });
    s.running = true;
}

// The order matters: the systems go first so that no frame update runs on a half-closed state,
// then the device closes, and only after that are the sample data and the mixer released, since
// the callback reads both.
void AudioSystem::Shutdown() {
    State& s = S();
    if (!s.running) return;
    s.running = false;
    World& world = World::instance();
    if (s.clockSystem) world.RemoveSystem(s.clockSystem);
    world.RemoveSystem(s.frameSystem);
    s.clockSystem = s.frameSystem = 0;
    if (s.device) {
        // Returns once the callback has finished for good.
        SDL_CloseAudioDevice(s.deviceId);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.deviceId = 0;
        // SampleOfMoment and MomentOfSample use the device clock whenever this is set, so it must
        // be cleared along with the clock.
        s.device = false;
    }
    s.deviceBuffer = 0;
    s.latency.reset();
    s.clock.reset();
    if (s.writer && s.writer->isOpen()) {
        std::string error;
        if (s.writer->Finish(&error)) Log::Debug("audio output written: " + s.wavPath);
        else Log::Error("audio output '" + s.wavPath + "' failed: " + error);
    }
    s.writer.reset();
    for (Slot& slot : s.slots) {
        slot.inUse = slot.stopped = false;
        slot.data.reset();
    }
    s.backlog.clear();
    s.mixer.reset();
    s.moment.reset();
}

bool AudioSystem::isRunning() { return S().running; }

void AudioSystem::SetOutputTap(MixerTap* tap) {
    State& s = S();
    s.tap = tap;
    // With no mixer the tap is just remembered, and Start hands it over.
    if (!s.mixer) return;
    // The device's callback does not run while it is locked, so no buffer
    // is left inside the old tap once this returns.
    if (s.device) SDL_LockAudioDevice(s.deviceId);
    s.mixer->SetTap(tap);
    if (s.device) SDL_UnlockAudioDevice(s.deviceId);
}

AudioStats AudioSystem::stats() {
    const State& s = S();
    AudioStats out;
    out.running = s.running;
    // The mixer exists only during a run, so a stopped system returns the defaults.
    if (!s.running) return out;
    out.deviceOpen = s.device;
    out.writingFile = s.writer && s.writer->isOpen();
    out.renderedFrames = s.mixer->renderedFrames();
    for (const Slot& slot : s.slots) out.voicesInUse += slot.inUse ? 1 : 0;
    out.activeVoices = s.mixer->activeVoices();
    out.commandsSubmitted = s.submitted;
    out.commandsApplied = s.mixer->commandsApplied();
    out.lateCommands = s.mixer->lateCommands();
    out.leastSlack = s.mixer->leastSlack();
    out.droppedStarts = s.dropped;
    out.backlog = s.backlog.size();
    return out;
}

// With origin at 10 s and a rate of 48000, the moment 10.5 s is sample 24000 in a frame-driven
// run, and moments before origin are negative. On a device the followed clock does the mapping
// instead.
int64_t AudioSystem::SampleOfMoment(double unscaledSeconds) {
    const State& s = S();
    if (s.device) return s.clock->SampleOf(unscaledSeconds);
    return std::llround((unscaledSeconds - s.origin) * SAMPLE_RATE);
}

double AudioSystem::MomentOfSample(int64_t sample) {
    const State& s = S();
    if (s.device) return s.clock->MomentOf(sample);
    return s.origin + static_cast<double>(sample) / SAMPLE_RATE;
}

double AudioSystem::CurrentMoment() { return S().moment ? S().moment->seconds : Time::unscaledTime(); }

int64_t AudioSystem::CurrentSample() {
    const State& s = S();
    // A scope opened on a sample returns exactly that sample; one opened on seconds, or none at
    // all, goes through the conversion below.
    if (s.moment && s.moment->sample) return *s.moment->sample;
    return SampleOfMoment(CurrentMoment());
}

// The latency gives a command time to reach the mixer before its sample is rendered. Sources use
// this both to place commands and to judge whether they are still playing.
int64_t AudioSystem::ScheduleSample() { return CurrentSample() + SchedulingLatency(); }

int64_t AudioSystem::SchedulingLatency() {
    const State& s = S();
    // A latency plan exists only on a device; frame-driven runs use the fixed minimum.
    return s.latency ? s.latency->current() : MIN_SCHEDULING_LATENCY;
}

int64_t AudioSystem::LookAhead() {
    const State& s = S();
    return s.latency ? s.latency->lookAhead() : s.framesLookAhead;
}

int64_t AudioSystem::ForeseenSample() { return CurrentSample() + LookAhead(); }

void AudioSystem::UseLookAheadOnFrames(int64_t samples) { S().framesLookAhead = std::max<int64_t>(0, samples); }

int64_t AudioSystem::DeviceBufferFrames() { return S().deviceBuffer; }

int64_t AudioSystem::OutputLatency() { return SchedulingLatency() + DeviceBufferFrames(); }

// Starts from the frame's time and ignores any open scope, since a scope changes what is being
// scheduled and not what is heard. With the frame at sample 10000, a latency of 1000 and a device
// buffer of 512, the result is 8488.
int64_t AudioSystem::HeardSample() { return SampleOfMoment(Time::unscaledTime()) - OutputLatency(); }

// The gain must already include scale, as it is sent unchanged. When audio is off, the clip is
// empty or no slot is free, the result is a default AudioVoice and nothing is sent.
AudioVoice AudioSystem::StartVoice(const AudioSource& owner, std::shared_ptr<const AudioClipData> data, int64_t due,
                                   float gain, float scale, bool loop) {
    State& s = S();
    if (!s.running || !data || data->frames == 0) return {};
    auto free = std::find_if(s.slots.begin(), s.slots.end(), [](const Slot& slot) { return !slot.inUse; });
    if (free == s.slots.end()) {
        ++s.dropped;
        if (!s.warnedFull) Log::Warning("all " + std::to_string(Mixer::MAX_VOICES) + " voices are playing; sounds are dropped");
        // The warning appears once per run, while the dropped count grows with each refused start.
        s.warnedFull = true;
        return {};
    }
    const int index = static_cast<int>(free - s.slots.begin());
    Slot& slot = *free;
    slot.inUse = true;
    slot.stopped = false;
    ++slot.generation;
    slot.owner = owner.id();
    slot.scale = scale;
    // The start command carries this gain, so a later update with the same value sends nothing.
    slot.sentGain = gain;
    slot.lastDue = due;
    slot.data = std::move(data);
    MixerCommand c = CommandFor(index, slot, MixerCommand::Kind::Start, due);
    // The command holds a bare pointer; the slot's shared_ptr keeps the samples alive behind it
    // even if the clip lets them go.
    c.samples = slot.data->samples.data();
    c.frames = slot.data->frames;
    c.gain = gain;
    c.loop = loop;
    Submit(c);
    return {index, slot.generation};
}

void AudioSystem::StopVoice(AudioVoice voice, int64_t due) {
    if (Slot* slot = Live(voice)) Stop(voice.slot, *slot, due);
}

void AudioSystem::SetVoiceLoop(AudioVoice voice, bool loop, int64_t due) {
    Slot* slot = Live(voice);
    if (!slot) return;
    // The loop change shares the voice's ordering, so it cannot be due before the voice's own
    // start.
    MixerCommand c = CommandFor(voice.slot, *slot, MixerCommand::Kind::SetLoop, OrderedDue(*slot, due));
    c.loop = loop;
    Submit(c);
}

// Matches by owner id and not by handle, which also reaches one-shots whose handles were not kept.
void AudioSystem::StopVoicesOf(const AudioSource& owner, int64_t due) {
    State& s = S();
    if (!s.running) return;
    for (int i = 0; i < Mixer::MAX_VOICES; ++i)
        if (Slot& slot = s.slots[i]; slot.inUse && !slot.stopped && slot.owner == owner.id()) Stop(i, slot, due);
}

// The owner's gain is computed once and then scaled per voice: a gain of 0.8 reaches a voice with
// scale 0.5 as 0.4.
void AudioSystem::RefreshGainsOf(const AudioSource& owner, int64_t due) {
    State& s = S();
    if (!s.running) return;
    const float gain = owner.effectiveGain();
    for (int i = 0; i < Mixer::MAX_VOICES; ++i)
        if (Slot& slot = s.slots[i]; slot.inUse && !slot.stopped && slot.owner == owner.id())
            SendGain(i, slot, gain * slot.scale, due);
}

// Replaces the current moment until the scope ends. The earlier moment is saved first, so scopes
// can nest, but they must end in reverse order of opening or an outdated moment comes back.
AudioMomentScope::AudioMomentScope(double unscaledSeconds) : _previous(S().moment) {
    S().moment = Moment{unscaledSeconds, std::nullopt};
}

AudioMomentScope::AudioMomentScope(AudioSampleMoment moment) : _previous(S().moment) {
    // Keeps the exact sample beside its time in seconds, so CurrentSample needs no conversion
    // back.
    S().moment = Moment{AudioSystem::MomentOfSample(moment.sample), moment.sample};
}

AudioMomentScope::~AudioMomentScope() { S().moment = _previous; }

}  // namespace Engine
