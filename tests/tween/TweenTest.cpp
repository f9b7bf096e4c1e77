// Single tweens and delayed calls: loops, direction, controls, clocks, speed,
// callbacks that control tweens, and targets that disappear.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "tween/Tween.h"
#include "TweenTestWorld.h"

using namespace Engine;
using Tween::Ease;
using Tween::LoopStyle;

namespace {

constexpr float FRAME = 0.125f;  // exact in binary, so expected values are exact too

// Every test in this group runs on a clock that moves only when the test steps it. Tests create
// tweens, advance by Frames or Seconds, and then compare values that can be worked out by hand.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override { TweenTestWorld::Begin(FRAME); }
    void TearDown() override { TweenTestWorld::End(); }
    static void Frames(int n) { TweenTestWorld::Frames(n); }
    // Rounds to the nearest whole frame, so 0.375 s is three frames. A time of minus one frame
    // gives -0.5 after the addition, which the cast truncates to zero frames; the zero-distance
    // speed case depends on that.
    static void Seconds(float s) { Frames(static_cast<int>(s / FRAME + 0.5f)); }
};

// A float that tweens write into, counting the writes.
struct Box {
    float value = 0;
    // Shows writes that leave the value unchanged, such as writing the start value 0 over an
    // initial 0.
    int writes = 0;
};

// The getter and setter hold a reference, so the box has to outlive any stepping of the tween. The
// start is whatever the box holds at this call. Linear easing keeps the numbers simple: from 0 to
// 10 in one second is 1.25 a frame.
Tween::Handle TweenBox(Box& box, float end, float duration) {
    return Tween::To([&box] { return box.value; },
                     [&box](float v) {
                         box.value = v;
                         ++box.writes;
                     },
                     end, duration)
        .SetEasing(Ease::Linear);
}

// ---- loops -------------------------------------------------------------------------

struct LoopCase {
    const char* name;
    // Total passes, not extra repeats: 3 passes of one second give six half-second samples. Zero
    // is treated as one pass.
    int count;
    LoopStyle type;
    std::vector<float> everyHalfSecond;  // values at 0.5 s, 1 s, 1.5 s, ...
};

class Loops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

// The number of samples also states when the tween must end: completion has to be reported at the
// last sample and at none before it.
TEST_P(Loops, ValuesFollowThePassesAndTheLastPassEndsIt) {
    const LoopCase& c = GetParam();
    Box box;
    int completions = 0;
    Tween::Handle h = TweenBox(box, 10, 1).SetLoopCount(c.count, c.type).WhenCompleted([&] { ++completions; });
    for (size_t i = 0; i < c.everyHalfSecond.size(); ++i) {
        Seconds(0.5f);
        EXPECT_FLOAT_EQ(box.value, c.everyHalfSecond[i]) << "at " << 0.5 * (i + 1) << " s";
        const bool last = i + 1 == c.everyHalfSecond.size();
        EXPECT_EQ(completions, last ? 1 : 0) << "at " << 0.5 * (i + 1) << " s";
    }
    EXPECT_FALSE(h.isActive());
}

// The moment between two passes belongs to the next one, so Restart reads 0 at 1 s and shows 10
// only at the very end. Yoyo turns round there, which makes an even count finish at the start
// value. Incremental begins each pass where the last ended, so 1.5 s gives 10 + 5 = 15.
INSTANTIATE_TEST_SUITE_P(
    Types, Loops,
    ::testing::Values(LoopCase{"ZeroMeansOnePass", 0, LoopStyle::Restart, {5, 10}},
                      LoopCase{"OnePass", 1, LoopStyle::Yoyo, {5, 10}},
                      LoopCase{"Restart", 3, LoopStyle::Restart, {5, 0, 5, 0, 5, 10}},
                      LoopCase{"Yoyo", 3, LoopStyle::Yoyo, {5, 10, 5, 0, 5, 10}},
                      LoopCase{"YoyoEvenEndsAtStart", 2, LoopStyle::Yoyo, {5, 10, 5, 0}},
                      LoopCase{"Incremental", 3, LoopStyle::Incremental, {5, 10, 15, 20, 25, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, EndlessLoopsNeverCompleteAndCompleteLeavesThemAlone) {
    Box box;
    int completions = 0;
    Tween::Handle h = TweenBox(box, 10, 1).SetLoopCount(-1, LoopStyle::Yoyo).WhenCompleted([&] { ++completions; });
    // One hundred full passes are behind it, an even number, so the yoyo is moving forwards again
    // and is half way through: 5.
    Seconds(100.5f);
    EXPECT_FLOAT_EQ(box.value, 5);
    // An endless tween has no end to jump to, so this call changes nothing. A quarter second later
    // the value has simply moved on from 5 to 7.5.
    h.Complete();
    Seconds(0.25f);
    EXPECT_TRUE(h.isPlaying());
    EXPECT_FLOAT_EQ(box.value, 7.5f);
    // Asking for completion while killing does not invent an end either: the tween goes away and
    // the completion callback stays silent.
    h.Kill(true);
    EXPECT_FALSE(h.isActive());
    EXPECT_EQ(completions, 0);
}

// TweenBox is not used here because it sets linear easing, which would hide the default curve.
TEST_F(TweenTest, DefaultEaseIsThePackagesAndStartIsReadWhenMade) {
    Box box{2};
    Tween::Handle h = Tween::To([&] { return box.value; }, [&](float v) { box.value = v; }, 10.0f, 1.0f);
    box.value = 100;  // the start was read already
    Seconds(0.5f);
    // The start of 2 leaves a distance of 8 to cover. Had the start been read at the first update,
    // it would have been 100 and the distance -90.
    EXPECT_FLOAT_EQ(box.value, 2 + 8 * Tween::Evaluate(Tween::DEFAULT_EASE, 0.5f));
    EXPECT_TRUE(h.isPlaying());
}

TEST_F(TweenTest, NothingIsWrittenInTheFrameOfCreationOrDuringTheDelay) {
    Box box;
    TweenBox(box, 10, 1).SetStartDelay(0.5f);
    // Creating the tween and chaining settings must not call the setter; the first write has to
    // come from an update.
    EXPECT_EQ(box.writes, 0);
    Seconds(0.375f);
    EXPECT_EQ(box.writes, 0);
    Seconds(0.125f);  // the delay ends exactly here: the start value is the first write
    EXPECT_EQ(box.writes, 1);
    EXPECT_FLOAT_EQ(box.value, 0);
    // Time counts from the end of the delay, so two more frames give 0.25 s of progress and a
    // value of 2.5.
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(box.value, 2.5f);
}

// Which pass writes first decides what the frame's hooks see.
class StageReader : public Component {
public:
    // Must be set before the first frame is stepped, since both hooks dereference it without a
    // check.
    const Box* box = nullptr;
    std::vector<float> inFrame, inLateFrame;

protected:
    void OnFrame() override { inFrame.push_back(box->value); }
    void OnLateFrame() override { inLateFrame.push_back(box->value); }
};

// Frame tweens write between the two hooks, so OnLateFrame already sees the new value: 0.125, then
// 0.25. LateFrame tweens write after both, so OnLateFrame sees the previous frame's value: 0, then
// 0.125. OnFrame runs before either write and reads the same in both stages.
TEST_F(TweenTest, UpdateStagesWriteAfterTheFrameOrAfterTheLateFrameHooks) {
    for (Tween::UpdateStage stage : {Tween::UpdateStage::Frame, Tween::UpdateStage::LateFrame}) {
        Box box;
        StageReader* reader = SceneObject::Create("Reader")->AddComponent<StageReader>();
        reader->box = &box;
        TweenBox(box, 1, 1).SetUpdateStage(stage);
        Frames(2);
        if (stage == Tween::UpdateStage::Frame) {
            EXPECT_EQ(reader->inFrame, (std::vector<float>{0, 0.125f}));
            EXPECT_EQ(reader->inLateFrame, (std::vector<float>{0.125f, 0.25f}));
        } else {
            EXPECT_EQ(reader->inFrame, (std::vector<float>{0, 0.125f}));
            EXPECT_EQ(reader->inLateFrame, (std::vector<float>{0, 0.125f}));
        }
        // The reader and the tween both refer to the box of this loop round, so both are removed
        // before it goes out of scope.
        DestroyImmediate(reader->sceneObject());
        Tween::Reset();
    }
}

// ---- playing backwards -------------------------------------------------------------

struct BackwardsCase {
    const char* name;
    int count;
    LoopStyle type;
    Ease ease;
};

class PlayReversed : public TweenTest, public ::testing::WithParamInterface<BackwardsCase> {};

// Values are a pure function of elapsed time: the way back retraces the way
// out exactly, frame by frame, whatever the loops and the curve.
TEST_P(PlayReversed, RetracesTheForwardValuesExactlyAndRunsTheRewindCallback) {
    const BackwardsCase& c = GetParam();
    Box box;
    int rewinds = 0, completions = 0;
    // Automatic killing is switched off because the tween has to survive its completion to be
    // played back afterwards.
    Tween::Handle h = TweenBox(box, 10, 1)
                          .SetEasing(c.ease)
                          .SetLoopCount(c.count, c.type)
                          .SetKillOnCompletion(false)
                          .WhenRewound([&] { ++rewinds; })
                          .WhenCompleted([&] { ++completions; });
    // Derived from the loop count, for instance 3 / 0.125 = 24 frames, so the cases need a count
    // of at least one.
    const int frames = static_cast<int>(c.count / FRAME);
    // Entry i is the value after i frames. Entry 0 is the starting value, put in by hand because
    // no frame has been stepped yet.
    std::vector<float> forward{0};
    for (int i = 0; i < frames; ++i) {
        Frames(1);
        forward.push_back(box.value);
    }
    ASSERT_TRUE(h.isComplete());
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(h.isActive());

    h.PlayReversed();
    // The tween stands at the last entry, so the first frame backwards must give the one before
    // it.
    for (int i = frames - 1; i >= 0; --i) {
        Frames(1);
        // Exact equality is intended: the same elapsed time must produce the same float, with no
        // drift from adding steps.
        EXPECT_EQ(box.value, forward[i]) << "frame " << i;
    }
    EXPECT_EQ(rewinds, 1);
    EXPECT_FALSE(h.isPlaying());
    // Having reached the start, the tween stops there, so further frames neither repeat the rewind
    // callback nor change the value.
    Frames(3);
    EXPECT_EQ(rewinds, 1);
    EXPECT_EQ(box.value, forward[0]);
}

// OutBack overshoots its end value, so the way back has to pass through values above 10. The yoyo
// case ends at 0 and climbs to 10 again before returning, and the incremental one comes down from
// 20.
INSTANTIATE_TEST_SUITE_P(Shapes, PlayReversed,
                         ::testing::Values(BackwardsCase{"Linear", 1, LoopStyle::Restart, Ease::Linear},
                                           BackwardsCase{"OutBack", 1, LoopStyle::Restart, Ease::OutBack},
                                           BackwardsCase{"RestartLoops", 3, LoopStyle::Restart, Ease::InOutCubic},
                                           BackwardsCase{"YoyoLoops", 2, LoopStyle::Yoyo, Ease::OutQuad},
                                           BackwardsCase{"Incremental", 2, LoopStyle::Incremental, Ease::InQuad}),
                         [](const auto& info) { return std::string(info.param.name); });

// Turning round changes direction only, not position: 0.5 s forwards, 0.25 s back and 0.75 s
// forwards add up to exactly one second.
TEST_F(TweenTest, ReversingMidwayContinuesFromTheCurrentPoint) {
    Box box;
    Tween::Handle h = TweenBox(box, 10, 1).SetKillOnCompletion(false);
    Seconds(0.5f);
    h.PlayReversed();
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(box.value, 2.5f);
    h.PlayForwards();
    Seconds(0.75f);
    EXPECT_FLOAT_EQ(box.value, 10);
    EXPECT_TRUE(h.isComplete());
}

// The rewind callback marks arriving at the start, not being there. With no way left to go back,
// the tween stops without writing or calling anything.
TEST_F(TweenTest, PlayReversedAtTheStartDoesNothing) {
    Box box;
    int rewinds = 0;
    Tween::Handle h = TweenBox(box, 10, 1).WhenRewound([&] { ++rewinds; });
    h.PlayReversed();
    EXPECT_FALSE(h.isPlaying());
    Frames(4);
    EXPECT_EQ(box.writes, 0);
    EXPECT_EQ(rewinds, 0);
}

// ---- restart, rewind, go-to, complete, pause ---------------------------------------

struct RestartCase {
    const char* name;
    bool includeDelay;
    // Both samples are timed from the restart. With the 0.5 s delay repeated, 0.25 s is still
    // waiting at 0 and 0.75 s is 0.25 s into the motion, so 2.5. Without it the values are 2.5 and
    // 7.5.
    float afterQuarter;
    float afterThreeQuarters;
};

class Restart : public TweenTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(Restart, JumpsBackAtOnceAndWaitsTheDelayOnlyWhenAsked) {
    const RestartCase& c = GetParam();
    Box box;
    int completions = 0;
    Tween::Handle h = TweenBox(box, 10, 1).SetStartDelay(0.5f).SetKillOnCompletion(false).WhenCompleted([&] { ++completions; });
    // Half of this second goes to the delay, which leaves the tween at its midpoint.
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(box.value, 5);
    h.Restart(c.includeDelay);
    // No frame has been stepped since the restart, so Restart itself must have written the start
    // value, even when a delay follows.
    EXPECT_FLOAT_EQ(box.value, 0);
    EXPECT_TRUE(h.isPlaying());
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(box.value, c.afterQuarter);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(box.value, c.afterThreeQuarters);
    Seconds(2.0f);
    EXPECT_EQ(completions, 1);
    h.Restart(c.includeDelay);  // a completed, kept tween replays
    // Long enough for the slower case, 0.5 s of delay plus one second of motion.
    Seconds(1.5f);
    EXPECT_EQ(completions, 2);
}

INSTANTIATE_TEST_SUITE_P(Delay, Restart,
                         ::testing::Values(RestartCase{"WithDelay", true, 0, 2.5f},
                                           RestartCase{"WithoutDelay", false, 2.5f, 7.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, GoToWritesTheValueAtThatTimeWithoutCallbacks) {
    Box box;
    int completions = 0;
    Tween::Handle h = TweenBox(box, 10, 1).SetLoopCount(2, LoopStyle::Yoyo).WhenCompleted([&] { ++completions; });
    // A quarter second into the second yoyo pass, on the way back from 10, hence 7.5. JumpTo also
    // pauses the tween unless its second argument asks it to play, which is why the next frames
    // change nothing.
    h.JumpTo(1.25f);
    EXPECT_FLOAT_EQ(box.value, 7.5f);
    EXPECT_FALSE(h.isPlaying());
    Frames(4);
    EXPECT_FLOAT_EQ(box.value, 7.5f);
    h.JumpTo(9);  // clamped to the end: complete, but no callback and no auto-kill
    EXPECT_FLOAT_EQ(box.value, 0);
    EXPECT_TRUE(h.isComplete());
    EXPECT_TRUE(h.isActive());
    EXPECT_EQ(completions, 0);
    // Jumping back from the end makes the tween playable again. It continues from 0.5 s to 0.75 s
    // in the first pass, so this 7.5 is reached on the way up.
    h.JumpTo(0.5f, true);
    EXPECT_TRUE(h.isPlaying());
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(box.value, 7.5f);
}

TEST_F(TweenTest, CompleteWritesTheEndRunsTheCallbackOnceAndAutoKills) {
    Box box;
    int completions = 0, kills = 0;
    Tween::Handle h =
        TweenBox(box, 10, 1).SetLoopCount(3, LoopStyle::Incremental).WhenCompleted([&] { ++completions; }).WhenKilled([&] {
            ++kills;
        });
    Seconds(0.5f);
    // Complete goes to the end of all passes, not of the current one: three increments of 10 give
    // 30.
    h.Complete();
    EXPECT_FLOAT_EQ(box.value, 30);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(h.isActive());
    // The handle is dead by now, so a second call must not run the completion callback again.
    h.Complete();
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, CompleteKeepsATweenWithoutAutoKillForReplay) {
    Box box;
    Tween::Handle h = TweenBox(box, 10, 1).SetKillOnCompletion(false);
    h.Complete();
    EXPECT_TRUE(h.isActive());
    EXPECT_TRUE(h.isComplete());
    EXPECT_FALSE(h.isPlaying());
    // Play does not start over from the end; it takes Rewind or Restart to get a finished tween
    // moving again.
    h.Play();  // nothing left to play forwards
    EXPECT_FALSE(h.isPlaying());
    // Rewind writes the start value at once and leaves the tween paused, so Play is still needed
    // to run it.
    h.Rewind();
    EXPECT_FLOAT_EQ(box.value, 0);
    EXPECT_FALSE(h.isPlaying());
    h.Play();
    Seconds(1);
    EXPECT_FLOAT_EQ(box.value, 10);
}

TEST_F(TweenTest, KillRunsOnlyTheKillCallbackUnlessAskedToComplete) {
    for (bool complete : {false, true}) {
        Box box;
        int completions = 0, kills = 0;
        Tween::Handle h = TweenBox(box, 10, 1).WhenCompleted([&] { ++completions; }).WhenKilled([&] { ++kills; });
        Seconds(0.5f);
        // A plain kill leaves the value where it was, at 5. With completion the end value 10 is
        // written and the completion callback runs as well. Either way the kill callback runs
        // once.
        h.Kill(complete);
        EXPECT_FALSE(h.isActive());
        EXPECT_EQ(completions, complete ? 1 : 0);
        EXPECT_EQ(kills, 1);
        EXPECT_FLOAT_EQ(box.value, complete ? 10 : 5);
        // The handle is already dead, so this must neither run the kill callback again nor move
        // the value.
        h.Kill();
        Seconds(0.5f);
        EXPECT_EQ(kills, 1);
        EXPECT_FLOAT_EQ(box.value, complete ? 10 : 5);
    }
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    Box box;
    Tween::Handle h = TweenBox(box, 10, 1);
    Seconds(0.25f);
    h.Pause();
    EXPECT_FALSE(h.isPlaying());
    // Time spent paused is not caught up later: 0.25 s before and 0.25 s after the pause add up to
    // the midpoint.
    Seconds(1);
    EXPECT_FLOAT_EQ(box.value, 2.5f);
    h.Play();
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(box.value, 5);
}

TEST_F(TweenTest, HandlesOfDeadTweensStayDeadAfterTheirSlotIsReused) {
    Box a, b;
    Tween::Handle old = TweenBox(a, 10, 1);
    old.Kill();
    Frames(1);  // the slot is recycled between updates
    Tween::Handle fresh = TweenBox(b, 10, 1);
    // Without this the test would prove little: only when both tweens share a slot can the old
    // handle be mistaken for the new one.
    EXPECT_EQ(fresh.ref().slot, old.ref().slot);
    EXPECT_FALSE(old.isActive());
    // Calls through the stale handle must do nothing, rather than kill or pause the tween that now
    // occupies the slot.
    old.Kill();
    old.Pause();
    EXPECT_TRUE(fresh.isPlaying());
    EXPECT_FALSE(Tween::Handle().isActive());
    EXPECT_EQ(Tween::liveCount(), 1u);
}

// ---- clocks and speed ------------------------------------------------------------

struct ClockCase {
    const char* name;
    Tween::Clock clock;
    // Multiplies the speed of the chosen clock: at 2, half a second of real time covers the full
    // one-second tween and gives 10.
    float ownScale;
    float expectedAfterHalfSecond;
};

class Clocks : public TweenTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(Clocks, RealTimeTweensRunWhileTheGameIsStopped) {
    const ClockCase& c = GetParam();
    // Game time stands still while the virtual clock's unscaled time goes on with each frame,
    // which is what tells the two clocks apart.
    Time::SetTimeScale(0);
    Box box;
    TweenBox(box, 10, 1).SetClock(c.clock).SetPlaybackSpeed(c.ownScale);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(box.value, c.expectedAfterHalfSecond);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Clocks,
                         ::testing::Values(ClockCase{"GameStands", Tween::Clock::Game, 1, 0},
                                           ClockCase{"RealRuns", Tween::Clock::Real, 1, 5},
                                           ClockCase{"RealAtDoubleSpeed", Tween::Clock::Real, 2, 10},
                                           ClockCase{"RealAtHalfSpeed", Tween::Clock::Real, 0.5f, 2.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, DelayedCallsInRealTimeFireWhileTheGameIsStoppedOnTheirDueTime) {
    Time::SetTimeScale(0);
    std::vector<std::string> fired;
    std::vector<double> due;
    Tween::DelayedCall(0.3f, [&] {
        fired.push_back("real");
        due.push_back(Tween::CallbackDueTime());
    }, Tween::Clock::Real);
    Tween::DelayedCall(0.3f, [&] { fired.push_back("game"); });
    // Two frames are 0.25 s, just short of the 0.3 s delay.
    Frames(2);
    EXPECT_TRUE(fired.empty());
    Frames(1);  // 0.375 s: the frame in which 0.3 s has passed
    ASSERT_EQ(fired, std::vector<std::string>{"real"});
    // Inside the callback the due time is the moment that was asked for, 0.3 s, not the 0.375 s of
    // the frame in which the call ran.
    EXPECT_NEAR(due[0], 0.3, 1e-6);
    EXPECT_DOUBLE_EQ(Time::unscaledTime(), 0.375);
    // The game-time call has made no progress so far, so it needs its whole 0.3 s from here and
    // fires within the next three frames.
    Time::SetTimeScale(1);
    Seconds(0.375f);
    EXPECT_EQ(fired, (std::vector<std::string>{"real", "game"}));
}

TEST_F(TweenTest, DelayedCallKilledBeforeItsTimeNeverRuns) {
    int calls = 0;
    Tween::Handle h = Tween::DelayedCall(0.25f, [&] { ++calls; });
    // One frame is 0.125 s, half the delay, so the kill comes before the call is due; the four
    // frames afterwards go well past it.
    Frames(1);
    h.Kill();
    Frames(4);
    EXPECT_EQ(calls, 0);
}

struct SpeedCase {
    const char* name;
    Vec3 from, to;
    // Distance per second, handed to MoveLocal in the place of the duration.
    float speed;
    float expectedDuration;
};

class SpeedBased : public TweenTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedBased, DurationIsDistanceOverSpeed) {
    const SpeedCase& c = GetParam();
    SceneObject* o = SceneObject::Create("Mover");
    o->transform()->SetLocalPosition(c.from);
    Tween::Handle h = Tween::MoveLocal(o->transform(), c.to, c.speed).UseDurationAsSpeed().SetEasing(Ease::Linear);
    // The duration is known as soon as the tween is set up, before any frame: (300, 400) is 500
    // units long, and 500 / 100 gives 5 s.
    EXPECT_FLOAT_EQ(h.duration(), c.expectedDuration);
    // Stops one frame before the end, so that a tween finishing early is caught. With no distance
    // the argument is negative and no frame is stepped.
    Seconds(c.expectedDuration - FRAME);
    if (c.expectedDuration > 0) {
        EXPECT_TRUE(h.isActive());
    }
    Frames(1);
    // Exact comparison: the last write must be the target itself, not a value that is merely
    // close.
    EXPECT_EQ(o->transform()->localPosition(), c.to);
    EXPECT_FALSE(h.isActive());
}

// The second case covers 50 units in 0.5 s; measured from the origin, its target would be about
// 180 units away and take 1.8 s.
INSTANTIATE_TEST_SUITE_P(
    Distances, SpeedBased,
    ::testing::Values(SpeedCase{"Diagonal", {0, 0, 0}, {300, 400, 0}, 100, 5},
                      SpeedCase{"FromWhereItIsNotTheOrigin", {100, 100, 0}, {100, 150, 0}, 100, 0.5f},
                      SpeedCase{"NoDistance", {1, 2, 3}, {1, 2, 3}, 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- callbacks that control tweens -------------------------------------------------

struct ControlCase {
    const char* name;
    // Makes the tweens; the trace collects what happens, in order.
    std::function<void(std::vector<std::string>& trace, Box& a, Box& b)> setup;
    float seconds;
    // The order counts as well, since it shows which callbacks run inside a call to Kill and which
    // come after it.
    std::vector<std::string> expected;
    float expectedA, expectedB;
};

class ControlFromCallback : public TweenTest, public ::testing::WithParamInterface<ControlCase> {};

// The setups capture trace and boxes by reference, so these are declared here, where they live
// through all the stepping.
TEST_P(ControlFromCallback, TakesEffectAtOnce) {
    const ControlCase& c = GetParam();
    std::vector<std::string> trace;
    Box a, b;
    c.setup(trace, a, b);
    Seconds(c.seconds);
    EXPECT_EQ(trace, c.expected);
    EXPECT_FLOAT_EQ(a.value, c.expectedA);
    EXPECT_FLOAT_EQ(b.value, c.expectedB);
}

using Trace = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlFromCallback,
    ::testing::Values(
        ControlCase{"CompletionKillsItsOwnTween",
                    [](Trace& t, Box& a, Box&) {
                        // The callback is built before the tween's handle exists. Sharing a
                        // pointer lets it see the handle assigned afterwards; a handle captured by
                        // value would still be empty.
                        auto h = std::make_shared<Tween::Handle>();
                        *h = TweenBox(a, 10, 0.5f)
                                 .WhenCompleted([&t, h] {
                                     t.push_back("complete");
                                     // The kill callback runs inside this call, so "kill" is
                                     // recorded before "dead". It appears once, which shows that
                                     // the automatic kill after completion does not repeat it.
                                     h->Kill();
                                     t.push_back(h->isActive() ? "alive" : "dead");
                                 })
                                 .WhenKilled([&t] { t.push_back("kill"); });
                    },
                    1, {"complete", "kill", "dead"}, 10, 0},
        ControlCase{"DelayedCallKillsItselfSoItsCompletionDoesNotRun",
                    [](Trace& t, Box&, Box&) {
                        auto h = std::make_shared<Tween::Handle>();
                        *h = Tween::DelayedCall(0.25f, [&t, h] {
                                 t.push_back("call");
                                 // The delayed function runs before the tween's own completion
                                 // callback, so killing the tween here means that "complete" is
                                 // not recorded.
                                 h->Kill();
                             }).WhenCompleted([&t] { t.push_back("complete"); });
                    },
                    1, {"call"}, 0, 0},
        ControlCase{"CallbackKillsATweenNotYetUpdatedThisFrame",
                    [](Trace& t, Box& a, Box& b) {
                        auto victim = std::make_shared<Tween::Handle>();
                        // This tween is made first and so is updated first. It completes at 0.5 s
                        // and kills b before b's turn in that frame, so b keeps its value from
                        // 0.375 s, which is 3.75.
                        TweenBox(a, 10, 0.5f).WhenCompleted([&t, victim] {
                            t.push_back("a done");
                            victim->Kill();
                        });
                        *victim = TweenBox(b, 10, 1).WhenKilled([&t] { t.push_back("b killed"); });
                    },
                    1, {"a done", "b killed"}, 10, 3.75f},
        ControlCase{"CallbackKillsATweenAlreadyUpdatedThisFrame",
                    [](Trace& t, Box& a, Box& b) {
                        auto victim = std::make_shared<Tween::Handle>();
                        *victim = TweenBox(b, 10, 1).WhenKilled([&t] { t.push_back("b killed"); });
                        // Here b was made first and has already written its 0.5 s value when the
                        // kill arrives, so it ends at 5.
                        TweenBox(a, 10, 0.5f).WhenCompleted([&t, victim] {
                            t.push_back("a done");
                            victim->Kill();
                        });
                    },
                    1, {"a done", "b killed"}, 10, 5},
        ControlCase{"CompletionRestartsItsOwnTweenSoItIsNotAutoKilled",
                    [](Trace& t, Box& a, Box&) {
                        auto h = std::make_shared<Tween::Handle>();
                        auto runs = std::make_shared<int>(0);
                        *h = TweenBox(a, 10, 0.5f)
                                 .WhenCompleted([&t, h, runs] {
                                     t.push_back("complete");
                                     // Restarts after the first run only. The automatic kill must
                                     // look at the tween's state after the callback, or the
                                     // restarted tween would be lost; it therefore happens once,
                                     // after the second run at 1 s.
                                     if (++*runs < 2) h->Restart();
                                 })
                                 .WhenKilled([&t] { t.push_back("kill"); });
                    },
                    1.25f, {"complete", "complete", "kill"}, 10, 0},
        ControlCase{"CompletionStartsTheNextTweenFromWhereThisOneEnded",
                    [](Trace& t, Box& a, Box&) {
                        TweenBox(a, 10, 0.5f).WhenCompleted([&t, &a] {
                            t.push_back("down");
                            // The end value is written before the callback runs, so the new tween
                            // starts from 10. It makes no progress in the frame of its creation:
                            // at 0.75 s it is halfway from 10 to 4, at 7, and "up" is still to
                            // come.
                            TweenBox(a, 4, 0.5f).WhenCompleted([&t] { t.push_back("up"); });
                        });
                    },
                    0.75f, {"down"}, 7, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- value types --------------------------------------------------------------------

TEST_F(TweenTest, ColoursAndVectorsTweenComponentByComponentAndSnapToWholeUnits) {
    Color colour = Color::Clear();
    Tween::To([&] { return colour; }, [&](Color c) { colour = c; }, Color{1, 0.5f, 0.25f, 1}, 1).SetEasing(Ease::Linear);
    Transform* t = SceneObject::Create("Flat")->transform();
    // FromTo is given its start value, so it needs a setter but no getter. The setter receives the
    // target along with the value.
    Tween::FromTo(t, [](Transform& tr, Vec2 v) { tr.SetLocalPosition({v.x, v.y, 0}); }, Vec2{0, 0}, Vec2{2, 4}, 1)
        .SetEasing(Ease::Linear)
        .SetSnapping(true);
    Seconds(0.375f);
    EXPECT_EQ(t->localPosition(), Vec3(1, 2, 0));  // (0.75, 1.5) rounded
    Seconds(0.125f);
    // Every component, alpha included, moves from 0 on its own, so halfway each one is half of its
    // target. Unlike the position, the colour is not snapped.
    EXPECT_EQ(colour, (Color{0.5f, 0.25f, 0.125f, 0.5f}));
    Seconds(0.5f);
    EXPECT_EQ(colour, (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(t->localPosition(), Vec3(2, 4, 0));
}

// ---- targets that disappear ---------------------------------------------------------

// Counts writes in a place that outlives the component.
int g_probeWrites = 0;

class Probe : public Component {
public:
    Probe() : Component(false) {}
    float level() const { return _level; }
    void SetLevel(float v) {
        _level = v;
        ++g_probeWrites;
    }

private:
    float _level = 0;
};

struct DestroyCase {
    const char* name;
    // Chooses between destruction on the spot and destruction at the end of the current frame,
    // during which the tween may still be updated.
    bool immediate;
    bool insideSequence;
};

class DestroyedTarget : public TweenTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyedTarget, StopsWithoutTouchingItOrRunningCallbacks) {
    const DestroyCase& c = GetParam();
    // The counter is global and keeps its count from one case to the next, so each case starts it
    // at zero.
    g_probeWrites = 0;
    SceneObject* o = SceneObject::Create("Target");
    Probe* probe = o->AddComponent<Probe>();
    Box other;
    Trace trace;
    Tween::Handle h = Tween::To(Handle<Probe>(probe), &Probe::level, &Probe::SetLevel, 10.0f, 1.0f)
                          .WhenCompleted([&] { trace.push_back("complete"); })
                          .WhenKilled([&] { trace.push_back("kill"); });
    Tween::Sequence seq;
    if (c.insideSequence) {
        // The second tween runs alongside and has a target that survives. The sequence must carry
        // on with it and complete, although its first member has lost its target.
        seq = Tween::NewSequence().Add(h).AddAlongside(TweenBox(other, 10, 1)).WhenCompleted([&] {
            trace.push_back("sequence complete");
        });
    }
    Seconds(0.25f);
    const int writesBefore = g_probeWrites;
    // Makes sure the tween was really writing before the destruction; otherwise an unchanged count
    // afterwards would prove nothing.
    EXPECT_GT(writesBefore, 0);
    if (c.immediate) {
        DestroyImmediate(o);
    } else {
        Destroy(o);  // gone at the end of this frame
        Frames(1);
    }
    // Taken only once the object is gone, because in the deferred case the tween may write once
    // more during the object's last frame.
    const int writesAtDestruction = g_probeWrites;
    // Runs well past the one-second duration, so a completion wrongly reported at the normal end
    // time would show up in the trace.
    Seconds(1.5f);
    EXPECT_EQ(g_probeWrites, writesAtDestruction);
    if (c.insideSequence) {
        EXPECT_EQ(trace, Trace{"sequence complete"});
        EXPECT_FLOAT_EQ(other.value, 10);
    } else {
        EXPECT_TRUE(trace.empty());
        EXPECT_FALSE(h.isActive());
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, DestroyedTarget,
                         ::testing::Values(DestroyCase{"Immediate", true, false},
                                           DestroyCase{"AtFrameEnd", false, false},
                                           DestroyCase{"ImmediateInSequence", true, true},
                                           DestroyCase{"AtFrameEndInSequence", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A delayed call writes to no object, so nothing would stop it by itself. StopWith ties it to the
// owner, and once that is destroyed the call is dropped without running.
TEST_F(TweenTest, StopWithDropsADelayedCallWhoseOwnerIsGone) {
    SceneObject* owner = SceneObject::Create("Owner");
    int calls = 0;
    Tween::Handle h = Tween::DelayedCall(0.5f, [&] { ++calls; }).StopWith(owner);
    DestroyImmediate(owner);
    Seconds(1);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(h.isActive());
}

TEST_F(TweenTest, ATargetAlreadyGoneGivesAnEmptyHandle) {
    SceneObject* o = SceneObject::Create("Gone");
    Handle<Transform> t(o->transform());
    DestroyImmediate(o);
    // Chained settings must be harmless on the empty handle, so callers need not check between
    // calls. The endless loop count would keep a wrongly created tween alive, and the live count
    // would show it.
    EXPECT_FALSE(Tween::Move(t, {1, 1, 1}, 1).SetLoopCount(-1).isActive());
    EXPECT_EQ(Tween::liveCount(), 0u);
}

TEST_F(TweenTest, ResetDropsEverythingWithoutCallbacks) {
    int kills = 0;
    Box box;
    TweenBox(box, 1, 1).WhenKilled([&] { ++kills; });
    Tween::DelayedCall(1, [] {}).WhenKilled([&] { ++kills; });
    Tween::Reset();
    EXPECT_EQ(kills, 0);
    EXPECT_EQ(Tween::liveCount(), 0u);
    // With everything already dropped there is nothing left to kill, so the kill callbacks do not
    // arrive late either.
    Tween::KillAll();
    EXPECT_EQ(kills, 0);
}

}  // namespace
