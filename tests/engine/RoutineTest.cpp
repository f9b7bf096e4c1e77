// Routines: when each wait resumes, nesting, stopping, and failures inside a routine.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace Engine;

namespace {

using Trace = std::vector<std::string>;
using MakeWait = std::function<detail::WaitAwaitable()>;

// Global so that free routine functions and component hooks can write to one ordered list; SetUp
// clears it.
Trace g_trace;

void Note(const std::string& what) { g_trace.push_back(what); }
// Reads the frame counter at the moment of the call, so a routine that notes before and after a
// wait shows how many frames passed, as in "leaf begins@0" and "leaf ends@1".
std::string At(const std::string& what) { return what + "@" + std::to_string(Time::frameCount()); }

// Marks the frame's passes in the trace: X<n> fixed step, F<n> frame, L<n> late.
class PassMarker : public Component {
public:
    // Called after the F mark is written, so whatever a routine started here notes at once comes
    // between F and L of that frame.
    std::function<void(PassMarker&)> onFrame;

protected:
    void OnFixedStep() override { Note("X" + std::to_string(Time::frameCount())); }
    void OnFrame() override {
        Note("F" + std::to_string(Time::frameCount()));
        if (onFrame) onFrame(*this);
    }
    void OnLateFrame() override { Note("L" + std::to_string(Time::frameCount())); }
};

// Hosts routines and nothing else.
class Host : public Component {
public:
    Host() : Component(false) {}
};

// An operation that finishes when the test sets done, so the test picks the exact frame.
struct FakeOperation : AsyncOperation {
    bool done = false;
    bool isDone() const override { return done; }
};

// ---- routines used below (parameters by value: the frame outlives the caller) ----

Routine WaitThenNote(MakeWait wait, std::string label) {
    // The factory is called inside the running routine, so a timed wait counts from the start of
    // the routine and not from when the test table was built.
    co_await wait();
    Note(label);
}

// Writes to frame only on resuming. Callers set it to -1 first, so -1 means the routine is still
// waiting.
Routine WaitThenRecordFrame(MakeWait wait, long* frame) {
    co_await wait();
    *frame = Time::frameCount();
}

// Never ends by itself, so a tick count that stops growing means that the routine was stopped from
// outside.
Routine CountFrames(int* ticks) {
    for (;;) {
        co_await NextFrame();
        ++*ticks;
    }
}

Routine CountFixedSteps(int* steps) {
    for (;;) {
        co_await NextFixedStep();
        ++*steps;
    }
}

Routine Leaf(std::string name) {
    Note(At(name + " begins"));
    co_await NextFrame();
    Note(At(name + " ends"));
}

// A child with no wait at all: awaiting it must run it to the end and go on in the same frame.
Routine Instant(std::string name) {
    Note(At(name));
    co_return;
}

Routine Middle() {
    Note(At("middle begins"));
    co_await Leaf("leaf");
    Note(At("middle after leaf"));
    co_await NextFrame();
    Note(At("middle ends"));
}

Routine Outer() {
    Note(At("outer begins"));
    co_await Middle();
    Note(At("outer after middle"));
    co_await Instant("instant");
    Note(At("outer ends"));
}

// A Routine has one owner, so the child is moved into the await. Creating it ran none of its body;
// that begins when the parent awaits it.
Routine ParentOf(Routine child) {
    Note(At("parent begins"));
    co_await std::move(child);
    Note(At("parent continues"));
}

// With 0 frames the loop is skipped and the exception is thrown before any wait, that is, while
// StartRoutine is still running.
Routine ThrowAfterFrames(int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    throw std::runtime_error("broken routine");
}

Routine ThrowingChild() {
    co_await NextFrame();
    throw std::runtime_error("broken child");
}

// Starts routines from its destructor, which runs when a stopped routine's frame is freed.
struct StartOnExit {
    Component* other;
    int* ticks;
    ~StartOnExit() {
        for (int i = 0; i < 8; ++i) other->StartRoutine(CountFrames(ticks));
    }
};

Routine GuardedForever(Component* other, int* ticks) {
    // The guard lives in the coroutine frame and the loop below never exits, so its destructor
    // runs only when that frame is destroyed.
    StartOnExit guard{other, ticks};
    for (;;) co_await NextFrame();
}

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::instance().Reset();
        // Tests change the time scale and the clock and expect frame numbers counted from 0, so
        // time is reset before the fixed 1/60 s frame is set.
        TimeControl::Reset();
        TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
        g_trace.clear();
        errors.clear();
        Log::SetFileEnabled(false);
        // Table tests call SetUp and TearDown once per case, inside the runner's own pair.
        if (_errorSink == 0)
            _errorSink = Log::AddSink([this](LogLevel level, std::string_view text) {
                if (level == LogLevel::Error) errors.emplace_back(text);
            });
    }
    void TearDown() override {
        // Zeroing the id lets TearDown run twice without removing a sink twice, and tells the next
        // SetUp to add a new one.
        if (_errorSink != 0) Log::RemoveSink(std::exchange(_errorSink, 0));
        World::instance().Reset();
        TimeControl::Reset();
    }

    static Host* MakeHost(const std::string& name = "Host") { return SceneObject::Create(name)->AddComponent<Host>(); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) World::instance().Step();
    }
    static size_t Count() { return World::instance().routineCount(); }

    std::vector<std::string> errors;

private:
    int _errorSink = 0;
};

// ---- when each wait resumes ----

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
    Host* h = MakeHost();
    // The pointers go in as parameters because a coroutine frame keeps its own copies of those;
    // lambda captures would stay in the lambda object instead.
    auto body = [](bool* before, bool* after) -> Routine {
        *before = true;
        co_await NextFrame();
        *after = true;
    };
    bool before = false, after = false;
    RoutineHandle handle = h->StartRoutine(body(&before, &after));
    EXPECT_TRUE(handle);
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    EXPECT_EQ(Count(), 1u);
    Frames(1);
    EXPECT_TRUE(after);
    Frames(1);
    EXPECT_EQ(Count(), 0u) << "a finished routine no longer counts";
}

// Each routine is started from a frame hook of frame 1. With 1/60 s frames and
// 0.02 s fixed steps, frame 1 has no fixed step and frames 2 and 3 have one each.
TEST_F(RoutineTest, WaitsResumeInTheirPass) {
    struct Case {
        const char* name;
        MakeWait wait;
        Trace expected;
    };
    // For the 0.025 s waits: frame 1 is at about 0.0167 s, so the deadline is about 0.0417 s.
    // Frame 2, at 0.0333 s, is too early and frame 3, at 0.05 s, is the first to reach it. The
    // first case also shows that a next-frame wait begun during a frame pass is not resumed by
    // that same pass.
    const std::vector<Case> cases = {
        {"next frame: after the next frame pass", [] { return NextFrame(); },
         {"F1", "L1", "X2", "F2", "r", "L2", "X3", "F3", "L3"}},
        {"end of frame: the same frame, after the late pass", [] { return EndOfFrame(); },
         {"F1", "L1", "r", "X2", "F2", "L2", "X3", "F3", "L3"}},
        {"next fixed step: right after it", [] { return NextFixedStep(); },
         {"F1", "L1", "X2", "r", "F2", "L2", "X3", "F3", "L3"}},
        {"zero game seconds: never the frame it started", [] { return WaitGameSeconds(0); },
         {"F1", "L1", "X2", "F2", "r", "L2", "X3", "F3", "L3"}},
        {"1.5 frames of game time: not before the deadline", [] { return WaitGameSeconds(0.025); },
         {"F1", "L1", "X2", "F2", "L2", "X3", "F3", "r", "L3"}},
        {"1.5 frames of real time", [] { return WaitRealSeconds(0.025); },
         {"F1", "L1", "X2", "F2", "L2", "X3", "F3", "r", "L3"}},
    };
    for (const Case& c : cases) {
        // Gives each case an empty world, trace and frame counter; the expected traces start at
        // F1.
        SetUp();
        auto* marker = SceneObject::Create("Marker")->AddComponent<PassMarker>();
        marker->onFrame = [&c](PassMarker& self) {
            // Without the frame test each of the three frames would start another routine and add
            // more r marks.
            if (Time::frameCount() == 1) self.StartRoutine(WaitThenNote(c.wait, "r"));
        };
        Frames(3);
        EXPECT_EQ(g_trace, c.expected) << c.name;
        TearDown();
    }
}

// The frame on which a timed wait started before frame 1 resumes.
TEST_F(RoutineTest, TimedWaitsFollowTheirClock) {
    struct Case {
        const char* name;
        float frameSeconds;
        float scale;
        bool real;
        double seconds;
        long expectedFrame;
    };
    // At 1/60 s a frame, 0.1 s takes 6 frames. Half speed adds 1/120 s of game time a frame, hence
    // 12, and double speed 1/30 s, hence 3. The 10 ms cases are sensitive to rounding: 0.01f is
    // slightly less than 0.01, so a hundred of them add up to just under 1.0, and the wait must
    // still end on frame 100 and not 101.
    const std::vector<Case> cases = {
        {"game time at scale 1", 1 / 60.f, 1, false, 0.1, 6},
        {"game time at half speed", 1 / 60.f, 0.5f, false, 0.1, 12},
        {"game time at double speed", 1 / 60.f, 2, false, 0.1, 3},
        {"real time ignores a slow scale", 1 / 60.f, 0.5f, true, 0.1, 6},
        {"real time ignores a stopped clock", 1 / 60.f, 0, true, 0.1, 6},
        {"a second of 10 ms frames is 100 frames", 0.01f, 1, false, 1.0, 100},
        {"a second of 10 ms real frames is 100 frames", 0.01f, 1, true, 1.0, 100},
        {"three 100 ms frames", 0.1f, 1, false, 0.3, 3},
    };
    for (const Case& c : cases) {
        SetUp();
        // Must follow SetUp, which puts the clock back to 1/60 s, and come before the routine
        // starts its wait.
        TimeControl::UseVirtualClock(true, c.frameSeconds);
        Time::SetTimeScale(c.scale);
        long frame = -1;
        double s = c.seconds;
        MakeWait wait = c.real ? MakeWait([s] { return WaitRealSeconds(s); }) : MakeWait([s] { return WaitGameSeconds(s); });
        MakeHost()->StartRoutine(WaitThenRecordFrame(wait, &frame));
        // The limit of 400 frames turns a wait that never ends into a failed check with frame at
        // -1 instead of a hang.
        for (int i = 0; i < 400 && frame < 0; ++i) Frames(1);
        EXPECT_EQ(frame, c.expectedFrame) << c.name;
        TearDown();
    }
}

TEST_F(RoutineTest, GameSecondsStandStillWhileTheClockIsStopped) {
    long frame = -1;
    Time::SetTimeScale(0);
    MakeHost()->StartRoutine(WaitThenRecordFrame([] { return WaitGameSeconds(0.1); }, &frame));
    // Frames still pass and are counted at scale 0, but game time does not move. Of the 0.1 s,
    // five frames at scale 1 cover 0.083 s and the sixth completes it, so the routine resumes on
    // frame 300 + 6 = 306.
    Frames(300);
    EXPECT_EQ(frame, -1);
    Time::SetTimeScale(1);
    Frames(5);
    EXPECT_EQ(frame, -1) << "the wait counts game time from where it stopped";
    Frames(1);
    EXPECT_EQ(frame, 306);
}

TEST_F(RoutineTest, NextFixedStepResumesOncePerFixedStep) {
    auto* marker = SceneObject::Create("Marker")->AddComponent<PassMarker>();
    int steps = 0;
    marker->StartRoutine(CountFixedSteps(&steps));
    Frames(12);
    // Counts the X marks, one for each fixed step. Twelve frames of 1/60 s make 0.2 s, which holds
    // ten steps of 0.02 s.
    long fixed = std::count_if(g_trace.begin(), g_trace.end(), [](const std::string& s) { return s[0] == 'X'; });
    EXPECT_EQ(fixed, 10) << "five fixed steps in every six frames";
    EXPECT_EQ(steps, fixed);
}

TEST_F(RoutineTest, WaitUntilDoneResumesOnTheFrameAfterTheOperationFinishes) {
    Host* h = MakeHost();
    FakeOperation op;
    long frame = -1;
    // The wait refers to op and does not copy it, so setting done on the local below is what ends
    // it.
    h->StartRoutine(WaitThenRecordFrame([&op] { return WaitUntilDone(op); }, &frame));
    Frames(3);
    EXPECT_EQ(frame, -1);
    op.done = true;
    Frames(1);
    EXPECT_EQ(frame, 4);
}

TEST_F(RoutineTest, WaitUntilDoneKeepsASharedOperationAlive) {
    // The test watches through a weak_ptr, which does not keep the operation alive and so can tell
    // whether the wait does.
    auto body = [](std::weak_ptr<FakeOperation>* seen, bool* resumed) -> Routine {
        auto op = std::make_shared<FakeOperation>();
        *seen = op;
        co_await WaitUntilDone(std::move(op));  // from here on only the wait holds it
        *resumed = true;
    };
    std::weak_ptr<FakeOperation> seen;
    bool resumed = false;
    MakeHost()->StartRoutine(body(&seen, &resumed));
    Frames(2);
    ASSERT_FALSE(seen.expired());
    // The shared_ptr from lock() lasts for this statement only, so it cannot be what keeps the
    // operation alive in the frame that follows.
    seen.lock()->done = true;
    Frames(1);
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(seen.expired()) << "released once the wait is over";
}

TEST_F(RoutineTest, WaitUntilResumesOnTheFirstFrameThePredicateHolds) {
    bool ready = false;
    long frame = -1;
    // The inner lambda captures ready by reference, so it sees the change made between frames; a
    // copy would stay false.
    MakeHost()->StartRoutine(WaitThenRecordFrame([&ready] { return WaitUntil([&ready] { return ready; }); }, &frame));
    Frames(4);
    EXPECT_EQ(frame, -1);
    ready = true;
    // Two frames run, yet 5 is expected and not 6: the routine goes on at the first one where the
    // predicate holds.
    Frames(2);
    EXPECT_EQ(frame, 5);
}

// ---- nesting ----

TEST_F(RoutineTest, AwaitedRoutinesRunToTheirEndFirst) {
    // A parent continues in the frame its child ends. Frame 1 ends the leaf and carries middle on
    // to its next wait; frame 2 ends middle, resumes outer, runs instant and ends outer. Nesting
    // therefore adds no frames beyond the two NextFrame waits.
    MakeHost()->StartRoutine(Outer());
    Frames(4);
    EXPECT_EQ(g_trace, (Trace{"outer begins@0", "middle begins@0", "leaf begins@0", "leaf ends@1", "middle after leaf@1",
                              "middle ends@2", "outer after middle@2", "instant@2", "outer ends@2"}));
    EXPECT_EQ(Count(), 0u);
}

// ---- stopping ----

TEST_F(RoutineTest, StopRoutineStopsOneAndStopAllEveryOneOfItsHost) {
    Host* a = MakeHost("A");
    Host* b = MakeHost("B");
    int a1 = 0, a2 = 0, a3 = 0, b1 = 0;
    RoutineHandle h1 = a->StartRoutine(CountFrames(&a1));
    a->StartRoutine(CountFrames(&a2));
    a->StartRoutine(CountFrames(&a3));
    b->StartRoutine(CountFrames(&b1));
    Frames(2);
    a->StopRoutine(h1);
    // Stopping takes effect on the count at once, with no frame in between.
    EXPECT_EQ(Count(), 3u);
    Frames(2);
    a->StopAllRoutines();
    EXPECT_EQ(Count(), 1u);
    Frames(2);
    // a1 was stopped after 2 frames, a2 and a3 after 4, and b1, on the other host, ran for all 6.
    EXPECT_EQ((std::vector<int>{a1, a2, a3, b1}), (std::vector<int>{2, 4, 4, 6}));
}

TEST_F(RoutineTest, StopsWithItsHostButNotWhenTheComponentIsDisabled) {
    struct Case {
        const char* name;
        std::function<void(Host*)> act;
        int expectedTicks;  // after 2 frames, the act, 3 more frames (and reactivation where it applies)
    };
    const std::vector<Case> cases = {
        {"deferred destruction of the component", [](Host* h) { Destroy(h); }, 2},
        {"immediate destruction of the component", [](Host* h) { DestroyImmediate(h); }, 2},
        {"deferred destruction of its object", [](Host* h) { Destroy(h->sceneObject()); }, 2},
        {"immediate destruction of its parent", [](Host* h) { DestroyImmediate(h->sceneObject()->parent()); }, 2},
        {"its object deactivated, then reactivated",
         [](Host* h) {
             // Deactivation ends the routine for good; activating the object again right away does
             // not bring it back.
             h->sceneObject()->SetActive(false);
             h->sceneObject()->SetActive(true);
         },
         2},
        {"its parent deactivated", [](Host* h) { h->sceneObject()->parent()->SetActive(false); }, 2},
        {"the component disabled", [](Host* h) { h->SetEnabled(false); }, 5},
    };
    for (const Case& c : cases) {
        SetUp();
        SceneObject* parent = SceneObject::Create("Parent");
        // The host sits on a child object so that cases can also act on the parent and check that
        // the effect reaches down.
        Host* h = SceneObject::Create("Child", parent)->AddComponent<Host>();
        int ticks = 0;
        h->StartRoutine(CountFrames(&ticks));
        Frames(2);
        c.act(h);
        Frames(3);
        EXPECT_EQ(ticks, c.expectedTicks) << c.name;
        // Five ticks mean that the routine lived through the act, so it must still be counted; two
        // mean that it was stopped.
        EXPECT_EQ(Count(), c.expectedTicks == 5 ? 1u : 0u) << c.name;
        TearDown();
    }
}

TEST_F(RoutineTest, DoesNotStartOnAnInactiveOrDoomedHost) {
    auto body = [](bool* ran) -> Routine {
        *ran = true;
        co_return;
    };
    SceneObject* off = SceneObject::Create("Off");
    Host* inactive = off->AddComponent<Host>();
    off->SetActive(false);
    Host* doomed = MakeHost("Doomed");
    // Destruction is deferred here, so the component still exists for the StartRoutine call below
    // although it is already marked to go.
    Destroy(doomed);
    for (Host* h : {inactive, doomed}) {
        bool ran = false;
        // The refused routine gives a false handle, and its body does not run even up to a first
        // wait.
        EXPECT_FALSE(h->StartRoutine(body(&ran)));
        EXPECT_FALSE(ran);
    }
    EXPECT_EQ(Count(), 0u);
}

// ---- failures inside a routine ----

TEST_F(RoutineTest, AnExceptionEndsOnlyItsRoutineAndIsLogged) {
    Host* h = MakeHost();
    int ticks = 0;
    h->StartRoutine(CountFrames(&ticks));
    h->StartRoutine(ThrowAfterFrames(0));
    h->StartRoutine(ThrowAfterFrames(2));
    h->StartRoutine(ParentOf(ThrowingChild()));
    // Four were started. The one that throws at once is already gone, and the parent with its
    // awaited child counts as one.
    EXPECT_EQ(Count(), 3u);
    ASSERT_NO_THROW(Frames(4));
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(Count(), 1u);
    // The errors come in the order of the throws: "broken routine" during the start, "broken
    // child" in frame 1 and "broken routine" again in frame 2.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("broken routine"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("broken child"), std::string::npos) << errors[1];
    EXPECT_EQ(g_trace, (Trace{"parent begins@0"})) << "a failed child ends its parent too";
}

TEST_F(RoutineTest, AThrowingPredicateEndsOnlyItsRoutine) {
    Host* h = MakeHost();
    int ticks = 0;
    bool after = false;
    h->StartRoutine(CountFrames(&ticks));
    auto body = [](bool* after) -> Routine {
        // The exception comes out of the predicate and not out of the routine's own code, but it
        // must have the same result: this routine ends, one error is logged and the counter beside
        // it keeps ticking.
        co_await WaitUntil([]() -> bool { throw std::runtime_error("broken predicate"); });
        *after = true;
    };
    h->StartRoutine(body(&after));
    ASSERT_NO_THROW(Frames(3));
    EXPECT_FALSE(after);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(Count(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken predicate"), std::string::npos) << errors[0];
}

// ---- a routine that takes down its own host or itself (ASan watches these) ----

TEST_F(RoutineTest, TakingDownItsOwnHostMidStepIsSafe) {
    struct Case {
        const char* name;
        std::function<void(Host*, RoutineHandle)> act;
    };
    const std::vector<Case> cases = {
        {"destroys its object at once", [](Host* h, RoutineHandle) { DestroyImmediate(h->sceneObject()); }},
        {"destroys its component at once", [](Host* h, RoutineHandle) { DestroyImmediate(h); }},
        {"asks for its object's destruction", [](Host* h, RoutineHandle) { Destroy(h->sceneObject()); }},
        {"deactivates its object", [](Host* h, RoutineHandle) { h->sceneObject()->SetActive(false); }},
        {"stops itself", [](Host* h, RoutineHandle self) { h->StopRoutine(self); }},
        {"stops every routine of its host", [](Host* h, RoutineHandle) { h->StopAllRoutines(); }},
    };
    // The handle is passed by pointer because it does not exist until StartRoutine returns, while
    // the body starts running inside that call. The NextFrame wait gives the test time to store it
    // before *self is read.
    auto body = [](Host* host, const RoutineHandle* self, std::function<void(Host*, RoutineHandle)> act) -> Routine {
        co_await NextFrame();
        Note("acting");
        act(host, *self);  // `host` may be gone from here on
        // Reached even after the act has stopped the routine, since a coroutine can be left only
        // at a suspension point. The await must then suspend for good without starting Leaf, or
        // "child begins@1" would show up in the trace.
        co_await Leaf("child");
        Note("went on");
    };
    for (const Case& c : cases) {
        SetUp();
        Host* h = MakeHost();
        RoutineHandle self;
        self = h->StartRoutine(body(h, &self, c.act));
        Frames(3);
        EXPECT_EQ(g_trace, (Trace{"acting"})) << c.name << ": a stopped routine starts no child and stops";
        EXPECT_EQ(Count(), 0u) << c.name;
        TearDown();
    }
}

TEST_F(RoutineTest, FreeingAStoppedRoutineMayStartOthers) {
    Host* a = MakeHost("A");
    Host* b = MakeHost("B");
    int ticks = 0;
    RoutineHandle guarded = a->StartRoutine(GuardedForever(b, &ticks));
    Frames(1);
    // Stopping alone does not run the guard's destructor. When it does run, it adds routines while
    // the world is in the middle of freeing one, so that work must allow new entries.
    a->StopRoutine(guarded);
    Frames(2);  // the first frees the stopped frame, which starts eight; the second ticks them
    EXPECT_EQ(Count(), 8u);
    EXPECT_EQ(ticks, 8);
}

}  // namespace
