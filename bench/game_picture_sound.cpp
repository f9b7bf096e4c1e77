// Picture against sound: a sound with no delay dropped on a silent stage, and
// the frame on which the step bar first moves (and the performer starts to
// dance) against the moment the player hears the sound start. That moment is
// the sound's start sample plus the output latency the audio system reports
// (its scheduling latency and the device's buffer). The goal: the picture
// within one frame (16.7 ms) after the sound, never before it.
//
// Two paths: the virtual clock with the frames driving the mixer (what
// offline renders and the tests use), at even and uneven frame rates; and the
// real clock with the audio device's own callback (SDL's dummy driver when
// there is no sound card), frames paced at 60 a second, which is where the
// scheduling latency follows the measured frames.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <thread>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/audio/AudioSystem.h"
#include "framework/core/StaticBus.h"
#include "game/Character.h"
#include "game/CharacterManager.h"
#include "game/GameEvents.h"
#include "game/GameManager.h"
#include "game_stage.h"

namespace {

using GameBench::Stage;
using Korvel::Framework::StaticBus;

constexpr double SECOND_MS = 1000.0;
// Long enough for the sound of the seven performers to fade after they are
// emptied, and on the device for the latency to settle on the frames.
constexpr int SETTLE_FRAMES = 150;
constexpr int GIVE_UP_FRAMES = 60;
constexpr double PACE_SECONDS = 1.0 / 60.0;

// Frames at a steady 60 a second on the real clock: each waits for its own
// deadline, so the work of a frame does not stretch the next.
class Pace {
public:
    void Wait() {
        using Clock = std::chrono::steady_clock;
        const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(PACE_SECONDS));
        if (_next == Clock::time_point{} || Clock::now() > _next + step) _next = Clock::now();
        _next += step;
        std::this_thread::sleep_until(_next);
    }

private:
    std::chrono::steady_clock::time_point _next{};
};

struct Drop {
    double barMs = 0;    // bar's first frame minus the heard start
    double danceMs = 0;  // the same for the dance
    int64_t scheduling = 0;  // the scheduling latency the sound was placed with
    int64_t lead = 0;        // how far the mixer had rendered past the frame's moment
    bool ok = false;
};

struct Tally {
    int64_t schedulingMax = 0;
    int64_t schedulingMin = std::numeric_limits<int64_t>::max();
    int64_t leadMax = std::numeric_limits<int64_t>::min();
    int64_t leadMin = std::numeric_limits<int64_t>::max();
    double worst = -std::numeric_limits<double>::infinity();
    double least = std::numeric_limits<double>::infinity();
    double sum = 0;
    int count = 0;
    int ahead = 0;
    int late = 0;  // more than one frame after the sound
    void Add(double ms, double frameMs) {
        worst = std::max(worst, ms);
        least = std::min(least, ms);
        sum += ms;
        ++count;
        ahead += ms < 0;
        late += ms > frameMs;
    }
};

// The stage emptied and play started again: a silent stage.
void EmptyTheStage(Stage& stage, Pace* pace) {
    StaticBus<EventBack>::Post(nullptr);
    EventStartGame start(Mode::Normal);
    StaticBus<EventStartGame>::Post(&start);
    for (int i = 0; i < SETTLE_FRAMES; ++i) {
        if (pace) pace->Wait();
        stage.Frame();
    }
}

Drop DropOneSound(Stage& stage, Pace* pace) {
    Drop out;
    GameManager* conductor = Engine::FindFirstActive<GameManager>();
    CharacterManager* sounds = Engine::FindFirstActive<CharacterManager>();
    if (!conductor || !sounds || conductor->characters().empty()) return out;
    const std::vector<CharacterConfig>* configs = sounds->GetCharacterConfigs(Mode::Normal);
    if (!configs) return out;
    const auto undelayed =
        std::find_if(configs->begin(), configs->end(), [](const CharacterConfig& c) { return c.timeDelay == 0; });
    if (undelayed == configs->end()) return out;
    Character* performer = conductor->characters().front().get();
    if (!performer) return out;

    EventEquipCharacter equip(conductor->characters().front(), undelayed->characterType);
    StaticBus<EventEquipCharacter>::Post(&equip);
    out.scheduling = Engine::AudioSystem::SchedulingLatency();
    out.lead = Engine::AudioSystem::stats().renderedFrames - Engine::AudioSystem::CurrentSample();
    // When the player hears the sound start: its sample plus what the output
    // reports it adds.
    const int64_t start = conductor->beatClock().beatStart();
    const double heard = Engine::AudioSystem::MomentOfSample(start) +
                         static_cast<double>(Engine::AudioSystem::OutputLatency()) / Engine::AudioSystem::SAMPLE_RATE;
    bool bar = false, dance = false;
    for (int i = 0; i < GIVE_UP_FRAMES && !(bar && dance); ++i) {
        if (pace) pace->Wait();
        stage.Frame();
        const double moment = Engine::Time::unscaledTime();
        if (!bar && conductor->stepFill() > 0) {
            bar = true;
            out.barMs = (moment - heard) * SECOND_MS;
        }
        const Skeleton::TrackEntry* track =
            performer->skeletonGraphic() ? performer->skeletonGraphic()->track(0) : nullptr;
        if (!dance && track && track->name() == undelayed->animDance) {
            dance = true;
            out.danceMs = (moment - heard) * SECOND_MS;
        }
    }
    out.ok = bar && dance;
    return out;
}

void Report(benchmark::State& state, const Tally& bar, const Tally& dance, double frameMs) {
    state.counters["bar_mean_ms"] = bar.count ? bar.sum / bar.count : 0;
    state.counters["bar_min_ms"] = bar.least;
    state.counters["bar_max_ms"] = bar.worst;
    state.counters["dance_max_ms"] = dance.worst;
    state.counters["dance_min_ms"] = dance.least;
    state.counters["ahead"] = bar.ahead + dance.ahead;
    state.counters["over_a_frame"] = bar.late + dance.late;
    state.counters["frame_ms"] = frameMs;
    state.counters["latency_ms"] =
        static_cast<double>(Engine::AudioSystem::OutputLatency()) * SECOND_MS / Engine::AudioSystem::SAMPLE_RATE;
    state.counters["scheduling_max"] = static_cast<double>(bar.schedulingMax);
    state.counters["scheduling_min"] = static_cast<double>(bar.schedulingMin);
    // Rendered past the frame's moment at the drop (negative: the device is
    // behind the clock, and hears later than the clock says).
    state.counters["lead_min"] = static_cast<double>(bar.leadMin);
    state.counters["lead_max"] = static_cast<double>(bar.leadMax);
    state.counters["device_buffer"] = static_cast<double>(Engine::AudioSystem::DeviceBufferFrames());
    // Changes that reached the mixer after their sample: a latency too small.
    const Engine::AudioStats stats = Engine::AudioSystem::stats();
    state.counters["late_commands"] = static_cast<double>(stats.lateCommands);
    // The least room a change had before its sample when the mixer took it:
    // what the latency has to spare.
    state.counters["least_slack"] = static_cast<double>(stats.leastSlack);
    state.counters["look_ahead"] = static_cast<double>(Engine::AudioSystem::LookAhead());
}

void Run(benchmark::State& state, Stage& stage, bool paced, double frameMs) {
    Pace pace;
    Pace* const pacing = paced ? &pace : nullptr;
    if (!stage.ok()) {
        state.SkipWithError(stage.error().c_str());
        return;
    }
    Tally bar, dance;
    for (auto _ : state) {
        EmptyTheStage(stage, pacing);
        const Drop drop = DropOneSound(stage, pacing);
        if (!drop.ok) {
            state.SkipWithError("the step bar or the dance never showed the sound");
            return;
        }
        bar.Add(drop.barMs, frameMs);
        bar.schedulingMax = std::max(bar.schedulingMax, drop.scheduling);
        bar.schedulingMin = std::min(bar.schedulingMin, drop.scheduling);
        bar.leadMax = std::max(bar.leadMax, drop.lead);
        bar.leadMin = std::min(bar.leadMin, drop.lead);
        dance.Add(drop.danceMs, frameMs);
    }
    Report(state, bar, dance, frameMs);
    state.SetLabel(stage.description());
}

// Argument: frames per second; 0 for 60 with frames up to half a frame uneven.
void BM_PictureToSoundVirtualClock(benchmark::State& state) {
    Stage stage(Stage::Source::PreferGameScene, Stage::Player::Returning);
    const double fps = state.range(0) ? static_cast<double>(state.range(0)) : 60.0;
    Engine::TimeControl::UseVirtualClock(true, static_cast<float>(1.0 / fps));
    if (state.range(0) == 0) Engine::TimeControl::SetVirtualFrameJitter(0.5f, 11);
    // Longest frame, so "within a frame" is judged against the frame it was.
    const double frameMs = SECOND_MS / fps * (state.range(0) == 0 ? 1.5 : 1.0);
    Run(state, stage, false, frameMs);
}
BENCHMARK(BM_PictureToSoundVirtualClock)->ArgName("fps")->Arg(60)->Arg(30)->Arg(0)->Iterations(8)->Unit(benchmark::kMillisecond);

// The device's own clock, frames paced at 60 a second by sleeping.
void BM_PictureToSoundDevice(benchmark::State& state) {
    Stage stage(Stage::Source::PreferGameScene, Stage::Player::Returning);
    Engine::AudioSystem::Shutdown();
    Engine::TimeControl::UseVirtualClock(false);
    Engine::AudioSystem::Start(true);
    if (!Engine::AudioSystem::stats().deviceOpen) {
        state.SkipWithError("no audio device, not even SDL's dummy driver (SDL_AUDIODRIVER=dummy)");
        return;
    }
    Run(state, stage, true, PACE_SECONDS * SECOND_MS);
    Engine::AudioSystem::Shutdown();
    Engine::TimeControl::UseVirtualClock(true, Stage::FRAME_SECONDS);
}
BENCHMARK(BM_PictureToSoundDevice)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
