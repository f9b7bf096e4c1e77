// Sequences: where append, join, insert, intervals and calls land; loops;
// backwards play; rewinds and restarts; and calls that control their sequence.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "tween/Tween.h"
#include "TweenTestWorld.h"

using namespace Engine;
using Tween::Ease;
using Tween::LoopStyle;
using Trace = std::vector<std::string>;

namespace {

// An eighth of a second is exact in binary, so adding up frames gives no rounding drift and the
// tests can name the exact frame of an event: time 1.5 is frame 12.
constexpr float FRAME = 0.125f;

class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override { TweenTestWorld::Begin(FRAME); }
    void TearDown() override { TweenTestWorld::End(); }
    static void Frames(int n) { TweenTestWorld::Frames(n); }
    // Rounds to the nearest whole frame, so a time that is no multiple of FRAME shifts a little:
    // 0.7 s is 5.6 frames and runs 6, which is 0.75 s.
    static void Seconds(float s) { Frames(static_cast<int>(s / FRAME + 0.5f)); }
    // A trace entry stamped with the frame it happened in.
    std::function<void()> Note(const std::string& what) {
        // The frame count is read when the callback runs, not when Note is called. The text is
        // captured by value, but the trace is reached through the fixture, so the callback must
        // not run after the test object is gone.
        return [this, what] { trace.push_back(what + "@" + std::to_string(Time::frameCount())); };
    }
    Trace trace;
};

// Both lambdas hold a reference to value, so the float has to outlive every update of the tween.
Tween::Handle Linear(float& value, float end, float duration) {
    return Tween::To([&value] { return value; }, [&value](float v) { value = v; }, end, duration).SetEasing(Ease::Linear);
}

// ---- placement -----------------------------------------------------------------

// A: [0, 1]; B joins A: [0, 0.5]; a 0.5 s pause; call c1 at 1.5; C inserted at
// 0.25: [0.25, 1.25]; call c2 inserted at 0.75; D appended: [1.5, 2]; E joins D: [1.5, 1.75].
struct Timeline {
    // The tweens write straight into these fields, so a Timeline has to stay in place for as long
    // as its sequence plays.
    float a = 0, b = 0, c = 0, d = 0, e = 0;
    Tween::Sequence Build(SequenceTest& test, std::function<std::function<void()>(const std::string&)> note) {
        (void)test;
        // The order of the steps matters, because Add, AddPause and AddCall go on from the current
        // end. A and the pause put that end at 1.5. C, inserted at 0.25, stops at 1.25 and does
        // not move it, so D still starts at 1.5.
        return Tween::NewSequence()
            .Add(Linear(a, 10, 1))
            .AddAlongside(Linear(b, 1, 0.5f))
            .AddPause(0.5f)
            .AddCall(note("c1"))
            .AddAt(0.25f, Linear(c, 4, 1))
            .AddCallAt(0.75f, note("c2"))
            .Add(Linear(d, 1, 0.5f))
            .AddAlongside(Linear(e, 2, 0.25f));
    }
};

struct Checkpoint {
    float time;
    float a, b, c, d, e;
    // The whole trace up to this time, not just the calls since the row before.
    Trace calls;
};

TEST_F(SequenceTest, AddAlongsideAtPauseAndCallsLandWhereTheySay) {
    Timeline t;
    Tween::Sequence seq =
        t.Build(*this, [this](const std::string& w) { return Note(w); }).WhenCompleted(Note("done"));
    // 1 for A, 0.5 for the pause and 0.5 for D; B, C and E lie within that span and add nothing.
    EXPECT_FLOAT_EQ(seq.duration(), 2.0f);
    const std::vector<Checkpoint> table = {
        {0.25f, 2.5f, 0.5f, 0, 0, 0, {}},
        {0.5f, 5, 1, 1, 0, 0, {}},
        {0.75f, 7.5f, 1, 2, 0, 0, {"c2@6"}},
        {1.0f, 10, 1, 3, 0, 0, {"c2@6"}},
        {1.25f, 10, 1, 4, 0, 0, {"c2@6"}},
        {1.5f, 10, 1, 4, 0, 0, {"c2@6", "c1@12"}},
        {1.75f, 10, 1, 4, 0.5f, 2, {"c2@6", "c1@12"}},
        {2.0f, 10, 1, 4, 1, 2, {"c2@6", "c1@12", "done@16"}},
    };
    float now = 0;
    for (const Checkpoint& row : table) {
        // Rows hold absolute times, so only the difference from the row before is played. The
        // table has to be in rising order.
        Seconds(row.time - now);
        now = row.time;
        SCOPED_TRACE("at " + std::to_string(row.time));
        EXPECT_FLOAT_EQ(t.a, row.a);
        EXPECT_FLOAT_EQ(t.b, row.b);
        EXPECT_FLOAT_EQ(t.c, row.c);
        EXPECT_FLOAT_EQ(t.d, row.d);
        EXPECT_FLOAT_EQ(t.e, row.e);
        EXPECT_EQ(trace, row.calls);
    }
    // Without SetKillOnCompletion(false), a sequence is gone once it completes, and its handle
    // reports that.
    EXPECT_FALSE(seq.isActive());
}

TEST_F(SequenceTest, BackwardsRetracesEveryChildAndRunsTheCallsInReverse) {
    Timeline t;
    Tween::Sequence seq = t.Build(*this, [this](const std::string& w) { return Note(w); })
                              .SetKillOnCompletion(false)
                              .WhenRewound(Note("rewound"));
    // Entry i holds the values after i frames, with the untouched start as entry 0. That makes 17
    // entries for the 16 frames of the 2 s timeline.
    std::vector<std::vector<float>> forward{{0, 0, 0, 0, 0}};
    for (int i = 0; i < 16; ++i) {
        Frames(1);
        forward.push_back({t.a, t.b, t.c, t.d, t.e});
    }
    trace.clear();
    seq.PlayReversed();
    // The first frame back already leaves the end, so it is compared with entry 15, not 16. The
    // floats are compared exactly: a position has to give the same values in either direction.
    for (int i = 15; i >= 0; --i) {
        Frames(1);
        EXPECT_EQ((std::vector<float>{t.a, t.b, t.c, t.d, t.e}), forward[i]) << "position " << i * FRAME;
    }
    // Position p is reached again at frame 32 - p. The call at 1.5 s is position 12 and runs at
    // frame 20; the one at 0.75 s is position 6 and runs at frame 26.
    EXPECT_EQ(trace, (Trace{"c1@20", "c2@26", "rewound@32"}));
}

TEST_F(SequenceTest, ACallAfterAMoveAndAPauseRunsAtTheirSumAndCallsAtZeroRunFirst) {
    float x = 0;
    Tween::NewSequence().AddCallAt(0, Note("start")).Add(Linear(x, 1, 1)).AddPause(0.5f).AddCall(
        Note("end"));
    Seconds(2);
    // A call at time 0 waits for the first update, hence frame 1 and not 0. The other lies at 1 +
    // 0.5 = 1.5 s, which is frame 12.
    EXPECT_EQ(trace, (Trace{"start@1", "end@12"}));
}

// ---- loops ---------------------------------------------------------------------

struct SequenceLoopCase {
    const char* name;
    int count;
    LoopStyle type;
    Trace expected;
};

// SequenceTest is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SequenceLoops : public SequenceTest, public ::testing::WithParamInterface<SequenceLoopCase> {};

// A flip-book: a call per frame picture, each followed by a pause.
TEST_P(SequenceLoops, CallsRunOncePerPassInThePassDirection) {
    const SequenceLoopCase& c = GetParam();
    Tween::NewSequence()
        .AddCall(Note("f0"))
        .AddPause(0.25f)
        .AddCall(Note("f1"))
        .AddPause(0.25f)
        .AddCall(Note("f2"))
        .AddPause(0.25f)
        .SetLoopCount(c.count, c.type)
        .WhenCompleted(Note("done"));
    // Longer than the 1.5 s that two passes take, so a pass too many would show up in the trace.
    Seconds(3);
    EXPECT_EQ(trace, c.expected);
}

// A pass lasts 0.75 s, or 6 frames. A restarted pass begins at frame 6, but its f0 runs with the
// first update inside the pass, at frame 7. The yoyo pass turns at frame 6 and meets f2, 0.25 s
// before the end, at frame 8, then reaches f0 together with the completion at frame 12. A count of
// 0 plays one pass.
INSTANTIATE_TEST_SUITE_P(
    Types, SequenceLoops,
    ::testing::Values(
        SequenceLoopCase{"Once", 0, LoopStyle::Restart, {"f0@1", "f1@2", "f2@4", "done@6"}},
        SequenceLoopCase{"Restart", 2, LoopStyle::Restart,
                         {"f0@1", "f1@2", "f2@4", "f0@7", "f1@8", "f2@10", "done@12"}},
        SequenceLoopCase{"Yoyo", 2, LoopStyle::Yoyo, {"f0@1", "f1@2", "f2@4", "f2@8", "f1@10", "f0@12", "done@12"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequenceTest, RestartPassesBeginFromTheStartValuesAndYoyoPassesComeBack) {
    for (LoopStyle type : {LoopStyle::Restart, LoopStyle::Yoyo}) {
        float a = 0, b = 0;
        Tween::NewSequence().Add(Linear(a, 1, 0.5f)).Add(Linear(b, 1, 0.5f)).SetLoopCount(2, type);
        // A quarter of a second into the second pass. Restart is at 0.25, with a half way and b
        // put back to 0; Yoyo is at 0.75 on the way back, with a still full and b half undone.
        Seconds(1.25f);
        if (type == LoopStyle::Restart) {
            EXPECT_FLOAT_EQ(a, 0.5f);
            EXPECT_FLOAT_EQ(b, 0);
        } else {
            EXPECT_FLOAT_EQ(a, 1);
            EXPECT_FLOAT_EQ(b, 0.5f);
        }
        // This brings the total to 2 s, where both passes end, so the sequence is done with a and
        // b before they go out of scope.
        Seconds(0.75f);
        EXPECT_FLOAT_EQ(a, type == LoopStyle::Restart ? 1 : 0);
        EXPECT_FLOAT_EQ(b, type == LoopStyle::Restart ? 1 : 0);
    }
}

// ---- chaining, rewinding, restarting -------------------------------------------------

// Each step starts from the value the step before leaves, because the caller
// sets the object to a step's end as soon as the step is made.
TEST_F(SequenceTest, StepsChainFromTheEndValueSetWhenTheyWereMade) {
    SceneObject* o = SceneObject::Create("Scaled");
    Transform* t = o->transform();
    // The sequence has to survive its completion, as the test rewinds it from the end.
    Tween::Sequence seq = Tween::NewSequence().SetKillOnCompletion(false);
    seq.Add(Tween::Scale(t, 2.0f, 1).SetEasing(Ease::Linear));
    // Set before the next step is made, so that step runs from 2 to 3. At 1.5 s in all it is half
    // way, at 2.5.
    t->SetLocalScale({2, 2, 2});
    seq.Add(Tween::Scale(t, 3.0f, 1).SetEasing(Ease::Linear));
    t->SetLocalScale({3, 3, 3});
    Seconds(0.5f);
    EXPECT_EQ(t->localScale(), Vec3(1.5f, 1.5f, 1.5f));
    Seconds(1);
    EXPECT_EQ(t->localScale(), Vec3(2.5f, 2.5f, 2.5f));
    Seconds(0.5f);
    EXPECT_EQ(t->localScale(), Vec3(3, 3, 3));
    // Going back, the earlier step's start wins over the later one's.
    seq.Rewind();
    EXPECT_EQ(t->localScale(), Vec3(1, 1, 1));
}

struct ReplayCase {
    const char* name;
    bool restart;          // Restart, or Rewind then Play
    bool includeDelay;
    float firstRun;        // how far the first run gets before the replay
    // Counted in frames from the replay to the hide call. The steps last 0.25 + 0.25 + 0.5 = 1 s,
    // or 8 frames, and the 0.5 s delay adds 4 when it is included.
    int hideFrameAfterReplay;
};

class Replay : public SequenceTest, public ::testing::WithParamInterface<ReplayCase> {};

// A toast: pop in, stay, fade out, hide; replayed from the start on each show.
TEST_P(Replay, StartsOverFromTheBeginningWithOrWithoutTheDelay) {
    const ReplayCase& c = GetParam();
    float scale = 0, alpha = 0;
    int hides = 0;
    Tween::Sequence seq = Tween::NewSequence()
                              .Add(Linear(scale, 1, 0.25f))
                              .AddAlongside(Linear(alpha, 1, 0.25f))
                              .AddPause(0.25f)
                              .Add(Tween::To([&] { return alpha; }, [&](float v) { alpha = v; }, 0.0f, 0.5f)
                                          .SetEasing(Ease::Linear))
                              .AddCall([&] { ++hides; })
                              .SetStartDelay(0.5f)
                              .SetKillOnCompletion(false)
                              .SetClock(Tween::Clock::Real);
    // Scaled time stands still from here on; the sequence still moves because it runs on the real
    // clock.
    Time::SetTimeScale(0);
    // The first run includes the 0.5 s delay: after 1 s the sequence is 0.5 s in, and after 3 s it
    // is long past its end at 1.5 s.
    Seconds(c.firstRun);
    if (c.restart) {
        seq.Restart(c.includeDelay);
    } else {
        seq.Rewind(c.includeDelay);
        seq.Play();
    }
    // No frame has passed since the replay call, so the start values must be back as soon as it
    // returns.
    EXPECT_FLOAT_EQ(scale, 0);
    EXPECT_FLOAT_EQ(alpha, 0);
    // A first run that got to the end has already counted one hide, so the loop waits for a change
    // and not for a fixed number. It gives up after 40 frames, so a hide that fails to come fails
    // the test instead of hanging it.
    const int hidesBefore = hides;
    const long replayFrame = Time::frameCount();
    while (hides == hidesBefore && Time::frameCount() < replayFrame + 40) Frames(1);
    EXPECT_EQ(Time::frameCount() - replayFrame, c.hideFrameAfterReplay);
    EXPECT_FLOAT_EQ(scale, 1);
    EXPECT_FLOAT_EQ(alpha, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, Replay,
                         ::testing::Values(ReplayCase{"RestartMidway", true, true, 1.0f, 12},
                                           ReplayCase{"RestartWithoutDelayMidway", true, false, 1.0f, 8},
                                           ReplayCase{"RewindAndPlayAfterTheEnd", false, true, 3.0f, 12},
                                           ReplayCase{"RewindAndPlayWithoutDelay", false, false, 3.0f, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- shapes a popup relies on -------------------------------------------------------

TEST_F(SequenceTest, AnEmptySequenceCompletesOnItsFirstUpdateAndRewindsWhenPlayedBack) {
    Tween::Sequence seq = Tween::NewSequence().SetKillOnCompletion(false).WhenCompleted(Note("open")).WhenRewound(
        Note("closed"));
    // A new sequence plays without a call to Play, even with nothing in it; only the first update
    // completes it.
    EXPECT_TRUE(seq.isPlaying());
    Frames(1);
    EXPECT_EQ(trace, Trace{"open@1"});
    EXPECT_FALSE(seq.isPlaying());
    seq.PlayReversed();
    EXPECT_TRUE(seq.isPlaying());
    Frames(1);
    EXPECT_EQ(trace, (Trace{"open@1", "closed@2"}));
}

TEST_F(SequenceTest, CompleteAndRewindRunTheirCallbacksWithinTheCall) {
    Tween::Sequence seq = Tween::NewSequence()
                              .AddPause(1)
                              .SetKillOnCompletion(false)
                              .WhenCompleted(Note("open"))
                              .WhenRewound(Note("closed"));
    seq.Complete();
    // Frame 0 shows that the callback ran inside Complete, before any update.
    EXPECT_EQ(trace, Trace{"open@0"});
    seq.Rewind();
    EXPECT_EQ(trace, (Trace{"open@0", "closed@0"}));
    seq.Rewind();  // already at the start
    EXPECT_EQ(trace.size(), 2u);
}

// A dimmer fading in over the first half of the opening, beside a part that
// lasts the whole opening; closing plays the opening backwards at a new speed.
TEST_F(SequenceTest, JoinedPartsOfDifferentLengthsReverseExactlyAtAnotherSpeed) {
    float dim = 0, scale = 0;
    Tween::Sequence seq = Tween::NewSequence()
                              .AddAlongside(Linear(dim, 1, 0.5f))
                              .AddAlongside(Linear(scale, 1, 1))
                              .SetKillOnCompletion(false)
                              .SetClock(Tween::Clock::Real)
                              .WhenRewound(Note("closed"));
    Time::SetTimeScale(0);
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(dim, 0.5f);
    EXPECT_FLOAT_EQ(scale, 0.25f);
    Seconds(0.75f);
    EXPECT_FALSE(seq.isPlaying());
    // At half speed the 1 s timeline takes 2 s to close. After 0.5 s it is at position 0.75, where
    // the dimmer, done at 0.5, is still full. After another 1 s it is at 0.25, with the dimmer
    // half way.
    seq.SetPlaybackSpeed(0.5f);  // closing takes twice as long as opening
    seq.PlayReversed();
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(dim, 1);  // the dimmer waits for the last part of the way back
    EXPECT_FLOAT_EQ(scale, 0.75f);
    Seconds(1);
    EXPECT_FLOAT_EQ(dim, 0.5f);
    EXPECT_FLOAT_EQ(scale, 0.25f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(dim, 0);
    // 8 frames to open and 16 to close.
    EXPECT_EQ(trace, Trace{"closed@24"});
}

TEST_F(SequenceTest, GoToAndCompleteMoveTheChildrenToThatTime) {
    float a = 0, b = 0;
    int calls = 0;
    Tween::Sequence seq = Tween::NewSequence()
                              .Add(Linear(a, 1, 1))
                              .AddCall([&] { ++calls; })
                              .Add(Linear(b, 1, 1))
                              .SetKillOnCompletion(false);
    seq.JumpTo(1.5f);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_EQ(calls, 0);  // a jump runs no call
    seq.JumpTo(0.25f);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0);
    // From 0.25 to the end the sequence passes the call at 1 s once. The earlier jumps crossed the
    // same point and left the count at 0.
    seq.Complete();  // runs the calls it passes
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(b, 1);
}

// ---- calls that control their own sequence -------------------------------------------

TEST_F(SequenceTest, ACallThatKillsItsSequenceStopsEverythingAfterIt) {
    float a = 0, b = 0;
    // The call needs the handle of a sequence that is still being built. It captures the shared
    // pointer, and the assignment fills in what it points to before any frame runs the call.
    auto seq = std::make_shared<Tween::Sequence>();
    *seq = Tween::NewSequence()
               .Add(Linear(a, 1, 0.5f).WhenKilled(Note("a killed")))
               .AddCall([this, seq] {
                   trace.push_back("stop");
                   seq->Kill();
               })
               .AddCall(Note("never"))
               .Add(Linear(b, 1, 0.5f))
               .WhenCompleted(Note("never complete"))
               .WhenKilled(Note("sequence killed"));
    Seconds(1);
    // "never" is placed at the same 0.5 s as the kill and still must not run. The first tween has
    // already reached its end, but it reports its kill only when the sequence dies, and before the
    // sequence does.
    EXPECT_EQ(trace, (Trace{"stop", "a killed@4", "sequence killed@4"}));
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 0);
    EXPECT_FALSE(seq->isActive());
}

TEST_F(SequenceTest, ACallThatPausesItsSequenceHoldsItAtTheCallsPoint) {
    float a = 0;
    auto seq = std::make_shared<Tween::Sequence>();
    *seq = Tween::NewSequence()
               .Add(Linear(a, 1, 1))
               .AddCallAt(0.3f, [this, seq] {
                   trace.push_back("pause");
                   seq->Pause();
               })
               .WhenCompleted(Note("done"));
    Seconds(0.375f);
    // The call's time falls between the frames at 0.25 and 0.375. The sequence has to stop at 0.3
    // exactly and not at the end of the frame that ran the call.
    EXPECT_FLOAT_EQ(seq->elapsedTime(), 0.3f);
    EXPECT_FLOAT_EQ(a, 0.3f);
    Seconds(1);
    EXPECT_FLOAT_EQ(a, 0.3f);
    seq->Play();
    Seconds(0.7f);
    // The pause was met in frame 3, and 8 idle frames lead to 11. From 0.3, five frames reach
    // 0.925 and the sixth 1.05, so the end at 1 s is passed in frame 17.
    EXPECT_EQ(trace, (Trace{"pause", "done@17"}));
}

// The table grows while the sequence is half way through its update; what it
// holds must stay where it is.
TEST_F(SequenceTest, ACallMayMakeThousandsOfTweensWhileItsSequenceRuns) {
    float a = 0, b = 0;
    int fired = 0;
    Tween::NewSequence()
        .Add(Linear(a, 1, 0.25f))
        .AddCall([&] {
            // Made in frame 2 and due 0.125 s later, so all of them have fired by frame 4, when
            // the sequence completes too. That is why no live tween is left at the end.
            for (int i = 0; i < 3000; ++i) Tween::DelayedCall(0.125f, [&] { ++fired; });
        })
        .Add(Linear(b, 1, 0.25f))
        .WhenCompleted(Note("done"));
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_EQ(fired, 3000);
    EXPECT_EQ(trace, Trace{"done@4"});
    EXPECT_EQ(Tween::liveCount(), 0u);
}

TEST_F(SequenceTest, ChildrenBelongToTheirSequence) {
    float a = 0;
    Tween::Handle child = Linear(a, 1, 1);
    Tween::Sequence seq = Tween::NewSequence().Add(child);
    // Once a tween is placed, its own handle no longer controls it: Kill and Pause do nothing, and
    // it goes on with its sequence until that is killed.
    child.Kill();
    child.Pause();
    EXPECT_TRUE(child.isActive());
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_TRUE(child.isPlaying());
    Tween::NewSequence().Add(child);  // already placed: ignored
    seq.Kill();
    EXPECT_FALSE(child.isActive());
    // No frame has run since the second sequence was made, so it has not yet had the update that
    // would complete it.
    EXPECT_EQ(Tween::liveCount(), 1u);  // the second, empty sequence
}

TEST_F(SequenceTest, NestedSequencesPlayOnTheOuterTimeline) {
    float a = 0, b = 0;
    Tween::Sequence inner = Tween::NewSequence().Add(Linear(a, 1, 0.5f)).AddCall(Note("inner"));
    Tween::Sequence outer = Tween::NewSequence().AddPause(0.25f).Add(inner).Add(Linear(b, 1, 0.5f));
    // 0.25 for the pause and 0.5 each for the inner sequence and b. The inner one spans 0.25 to
    // 0.75, so its closing call, at 0.5 on its own timeline, runs at 0.75 on the outer one, which
    // is frame 6.
    EXPECT_FLOAT_EQ(outer.duration(), 1.25f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    Seconds(0.25f);
    EXPECT_EQ(trace, Trace{"inner@6"});
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(b, 0.5f);
}

}  // namespace
