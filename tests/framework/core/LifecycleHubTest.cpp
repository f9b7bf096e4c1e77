// The lifecycle hub and the routine host: what is forwarded when, and what
// happens once the host is gone.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "framework/core/CoroutineUtility.h"
#include "framework/core/GlobalCoroutine.h"
#include "framework/core/MonoCallback.h"

using namespace Engine;
namespace KF = Korvel::Framework;
using KF::GlobalCoroutine;
using KF::MonoCallback;

namespace {

// Filled by the listeners in this file and emptied by SetUp and Take. Entries read "name.event",
// so one vector shows both who was called and in what order.
std::vector<std::string> g_log;

// Any plain object that listens to the hub.
class Subscriber {
public:
    explicit Subscriber(std::string name = "s") : _name(std::move(name)) {}
    void Note(const std::string& what) { g_log.push_back(_name + "." + what); }
    void Update() { Note("update"); }
    void LateUpdate() { Note("late"); }
    void FixedUpdate() { Note("fixed"); }
    // Asks for the hub at the moment of the call, so the log entry records whether instance()
    // still gave one while quit listeners were running.
    void Quit() { Note(MonoCallback::instance() ? "quit(hub)" : "quit(no hub)"); }
    void Pause(bool paused) { Note(paused ? "pause(true)" : "pause(false)"); }
    void Focus(bool focused) { Note(focused ? "focus(true)" : "focus(false)"); }
    void SceneChanged(Scene previous, Scene next) {
        Note("scene");
        scenes.emplace_back(previous, next);
    }
    // The (previous, next) pairs in order of arrival.
    std::vector<std::pair<Scene, Scene>> scenes;

private:
    std::string _name;
};

// Deduces the argument types from the method pointer, so one helper serves update, pause, focus
// and scene events. A listener is equal to another with the same owner and method, so calling On
// again with the same arguments yields what Remove needs; no one has to keep the first wrapper.
template <class... A>
Listener<A...> On(Subscriber* s, void (Subscriber::*m)(A...)) {
    return Listener<A...>::Bind(s, m);
}

class HubTest : public ::testing::Test {
protected:
    // The world, the clocks and the two singletons outlive a single test, so each is put back
    // here. The virtual clock makes a frame last exactly 1/60 s whatever the machine does, which
    // the frame counts in the routine tests depend on.
    void SetUp() override {
        World::instance().Reset();
        TimeControl::Reset();
        TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
        Time::SetTimeScale(1);
        MonoCallback::ResetForTests();
        GlobalCoroutine::ResetForTests();
        g_log.clear();
        Scenes::SetBuildList({"HubOne", "HubTwo"});
        Scenes::SetSceneBuilder(nullptr);
        // The sink captures this and writes to errors, so it must be removed before the fixture
        // dies; TearDown does that first. Messages below or beside the Error level are ignored.
        _sink = Log::AddSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        Log::RemoveSink(_sink);
        World::instance().Reset();
        Time::SetTimeScale(1);
        MonoCallback::ResetForTests();
        GlobalCoroutine::ResetForTests();
        Scenes::SetBuildList({});
    }
    // Hands over the log and leaves it empty, so the next expectation sees just the events that
    // came after this call.
    static std::vector<std::string> Take() { return std::exchange(g_log, {}); }
    // No test sets up the first hub by hand: instance() makes it on first use. It can also return
    // null, as it does after a quit, and then the throw fails the test with a clear message
    // instead of a null dereference.
    static MonoCallback& Hub() {
        MonoCallback* hub = MonoCallback::instance();
        if (!hub) throw std::logic_error("no hub");
        return *hub;
    }

    std::vector<std::string> errors;

private:
    int _sink = 0;
};

// The scene load is the real check of "kept": an object that belonged to the old scene would be
// gone afterwards, and instance() would no longer give the same address.
TEST_F(HubTest, HubIsAKeptSingletonNamedAfterItsType) {
    MonoCallback& hub = Hub();
    EXPECT_EQ(hub.sceneObject()->name(), "Korvel.Framework.MonoCallback");
    ASSERT_NE(hub.sceneObject()->parent(), nullptr);
    EXPECT_EQ(hub.sceneObject()->parent()->name(), "Singletons");
    Scenes::LoadNow("HubOne");
    EXPECT_EQ(MonoCallback::instance(), &hub);
}

TEST_F(HubTest, FrameCallbacksAreForwardedInTheEnginesOrder) {
    Subscriber s;
    MonoCallback& hub = Hub();
    hub.eventUpdate.Add(On(&s, &Subscriber::Update));
    hub.eventLateUpdate.Add(On(&s, &Subscriber::LateUpdate));
    hub.eventFixedUpdate.Add(On(&s, &Subscriber::FixedUpdate));
    for (int frame = 0; frame < 3; ++frame) {
        // The number of fixed steps in a frame is not assumed. It is read from the index before
        // and after the step: if that moves from 4 to 5, the expected log is one s.fixed, then
        // s.update, then s.late.
        long fixedBefore = World::instance().fixedStepIndex();
        World::instance().Step();
        std::vector<std::string> expected(static_cast<size_t>(World::instance().fixedStepIndex() - fixedBefore), "s.fixed");
        expected.push_back("s.update");
        expected.push_back("s.late");
        EXPECT_EQ(Take(), expected) << "frame " << frame;
    }
    hub.eventUpdate.Remove(On(&s, &Subscriber::Update));
    World::instance().Step();
    // The late and fixed listeners are still subscribed and may log, so the check is for the
    // absence of the update entry and not for an empty log.
    for (const std::string& e : Take()) EXPECT_NE(e, "s.update");
}

TEST_F(HubTest, PauseAndFocusCarryTheirState) {
    struct Case {
        const char* name;
        std::function<void(MonoCallback&, Subscriber&)> subscribe;
        std::function<void(bool)> send;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        // Sent to the background and back.
        {"pause",
         [](MonoCallback& h, Subscriber& s) { h.eventApplicationPause.Add(On(&s, &Subscriber::Pause)); },
         [](bool v) { World::instance().SendPause(v); },
         {"s.pause(true)", "s.pause(false)"}},
        {"focus",
         [](MonoCallback& h, Subscriber& s) { h.eventApplicationFocus.Add(On(&s, &Subscriber::Focus)); },
         [](bool v) { World::instance().SendFocus(v); },
         {"s.focus(true)", "s.focus(false)"}},
    };
    for (const Case& c : cases) {
        // The Subscriber of the previous case has gone out of scope while its listener was bound
        // to it. World and hub are renewed before anything is sent, so that the old binding cannot
        // be called and each case starts with one listener.
        World::instance().Reset();
        MonoCallback::ResetForTests();
        g_log.clear();
        Subscriber s;
        c.subscribe(Hub(), s);
        c.send(true);
        c.send(false);
        EXPECT_EQ(Take(), c.expected) << c.name;
    }
}

// The single expected entry checks two things: the listener ran once, and instance() was already
// null while it ran. A quit listener therefore has to work without the hub.
TEST_F(HubTest, QuitListenersRunOnceAfterTheHubHasGoneEmpty) {
    Subscriber s;
    Hub().eventApplicationQuit.Add(On(&s, &Subscriber::Quit));
    World::instance().Quit();
    EXPECT_EQ(Take(), std::vector<std::string>{"s.quit(no hub)"});
    EXPECT_EQ(MonoCallback::instance(), nullptr);
}

// Adds a second subscriber to the update list from inside an update call.
class Joiner {
public:
    MonoCallback* hub = nullptr;
    Subscriber* late = nullptr;
    // Keeps the second frame from adding late again; without it the list would grow by one entry a
    // frame. The test fills hub and late by position, so the order of these fields matters.
    bool joined = false;
    void Update() {
        g_log.push_back("joiner.update");
        if (!joined) hub->eventUpdate.Add(On(late, &Subscriber::Update));
        joined = true;
    }
};

// The first frame logs the joiner alone, although late is in the list by the end of it. The second
// frame logs both, with late behind the joiner because it was appended.
TEST_F(HubTest, AListenerAddedDuringAnUpdateIsFirstCalledNextFrame) {
    Subscriber late("late");
    Joiner j{&Hub(), &late};
    Hub().eventUpdate.Add(Listener<>::Bind(&j, &Joiner::Update));
    World::instance().Step();
    EXPECT_EQ(Take(), std::vector<std::string>{"joiner.update"});
    World::instance().Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"joiner.update", "late.update"}));
}

class FlakyOnce {
public:
    bool thrown = false;
    void Update() {
        g_log.push_back("flaky.update");
        // exchange returns the old value while setting the flag: the first call gets false and
        // throws, later calls get true and return normally.
        if (!std::exchange(thrown, true)) throw std::runtime_error("flaky listener");
    }
};

// In the first frame the exception cuts off the listener behind it, so "after" is missing, yet
// Step itself returns. In the second frame the full sequence runs, which shows that the throwing
// listener was not dropped and that the hub goes on forwarding.
TEST_F(HubTest, AThrowingListenerEndsOnlyThatForwarding) {
    Subscriber before("before"), after("after");
    FlakyOnce flaky;
    MonoCallback& hub = Hub();
    hub.eventUpdate.Add(On(&before, &Subscriber::Update));
    hub.eventUpdate.Add(Listener<>::Bind(&flaky, &FlakyOnce::Update));
    hub.eventUpdate.Add(On(&after, &Subscriber::Update));
    World::instance().Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"before.update", "flaky.update"}));
    EXPECT_EQ(errors.size(), 1u);  // the engine reports the hook's failure
    World::instance().Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"before.update", "flaky.update", "after.update"}));
}

TEST_F(HubTest, SceneChangesAreForwardedUntilTheHubIsDestroyed) {
    Subscriber s;
    // Read before Hub() is called, because creating the hub adds its own listener to the engine's
    // event. The later comparison with this number would otherwise be off by one.
    const size_t engineListeners = Scenes::activeSceneChanged().count();
    MonoCallback& hub = Hub();
    hub.eventActiveSceneChanged.Add(On(&s, &Subscriber::SceneChanged));
    const Scene before = Scenes::active();
    const Scene one = Scenes::LoadNow("HubOne");
    const Scene two = Scenes::LoadNow("HubTwo");
    // The pairs form a chain: the scene that was next in the first change is the previous one in
    // the second.
    EXPECT_EQ(s.scenes, (std::vector<std::pair<Scene, Scene>>{{before, one}, {one, two}}));

    // Destroying the hub must take its listener off the engine's event, which brings the count
    // back to where it was before the hub existed. The third load then leaves s.scenes at two
    // pairs.
    DestroyImmediate(hub.sceneObject());
    EXPECT_EQ(Scenes::activeSceneChanged().count(), engineListeners);
    Scenes::LoadNow("HubOne");
    EXPECT_EQ(s.scenes.size(), 2u);
}

TEST_F(HubTest, ARejectedDuplicateHubLeavesNoSceneListenerBehind) {
    const size_t engineListeners = Scenes::activeSceneChanged().count();
    MonoCallback& hub = Hub();
    SceneObject::Create("Second")->AddComponent<MonoCallback>();
    World::instance().Step();
    EXPECT_EQ(MonoCallback::instance(), &hub);
    // The one extra listener belongs to the first hub. A duplicate that subscribed and never let
    // go would make it two.
    EXPECT_EQ(Scenes::activeSceneChanged().count(), engineListeners + 1);
    Scenes::LoadNow("HubOne");  // would call into the freed duplicate
}

// ---- routine host ----------------------------------------------------------------

class RoutineTest : public HubTest {};

TEST_F(RoutineTest, DelayedActionsRunOnceOnTheirClock) {
    struct Case {
        const char* name;
        std::function<void(std::function<void()>)> start;
        float timeScale;
        // The action must run at or after earliest and before latest, one frame later, since a
        // wait can only end on a frame. At scale 0.5 a frame adds 1/120 s of game time, so half a
        // game second takes about 60 frames, but the window in game seconds stays the same.
        double earliest, latest;  // on the clock the wait uses
        bool realClock;
    };
    const double frame = 1.0 / 60.0;
    const std::vector<Case> cases = {
        {"game seconds", [](auto a) { KF::CoroutineUtility::WaitForSeconds(0.5f, a); }, 1, 0.5, 0.5 + frame, false},
        {"game seconds, slowed", [](auto a) { KF::CoroutineUtility::WaitForSeconds(0.5f, a); }, 0.5f, 0.5, 0.5 + frame, false},
        {"real seconds at scale 0", [](auto a) { KF::CoroutineUtility::WaitForSecondsRealtime(0.5f, a); }, 0, 0.5, 0.5 + frame, true},
        {"random interval of exactly one second",
         [](auto a) { KF::CoroutineUtility::WaitForSecondsWithRandomInterval(1, 1, a); }, 1, 1.0, 1.0 + frame, false},
    };
    for (const Case& c : cases) {
        World::instance().Reset();
        // The windows are absolute times counted from zero, so the clocks have to start over for
        // each case.
        TimeControl::Reset();
        GlobalCoroutine::ResetForTests();
        Time::SetTimeScale(c.timeScale);
        std::vector<double> calledAt;
        c.start([&] { calledAt.push_back(c.realClock ? Time::unscaledTime() : Time::time()); });
        // 240 frames are four real seconds, or two game seconds at scale 0.5, well past the
        // longest wait. The surplus would reveal an action that runs twice.
        for (int i = 0; i < 240; ++i) World::instance().Step();
        ASSERT_EQ(calledAt.size(), 1u) << c.name;
        // The small allowance covers rounding when many frame lengths are added up.
        EXPECT_GE(calledAt[0], c.earliest - 1e-6) << c.name;
        EXPECT_LT(calledAt[0], c.latest) << c.name;
    }
}

// 120 frames at scale 0 are two real seconds but no game time, so the wait makes no progress. Then
// 29 frames give 29/60 = 0.483 s, still short of 0.5, and three more reach 32/60 = 0.533 s, which
// is enough.
TEST_F(RoutineTest, GameSecondsWaitWhileGameTimeIsStopped) {
    int calls = 0;
    KF::CoroutineUtility::WaitForSeconds(0.5f, [&] { ++calls; });
    Time::SetTimeScale(0);
    for (int i = 0; i < 120; ++i) World::instance().Step();
    EXPECT_EQ(calls, 0);
    Time::SetTimeScale(1);
    for (int i = 0; i < 29; ++i) World::instance().Step();
    EXPECT_EQ(calls, 0);
    for (int i = 0; i < 3; ++i) World::instance().Step();
    EXPECT_EQ(calls, 1);
}

TEST_F(RoutineTest, EndOfFrameAndFixedStepWaits) {
    Subscriber s;
    MonoCallback& hub = Hub();
    hub.eventUpdate.Add(On(&s, &Subscriber::Update));
    hub.eventLateUpdate.Add(On(&s, &Subscriber::LateUpdate));
    World::instance().Step();
    // Drops what the first frame logged, so the comparison below holds one frame's entries.
    Take();

    // Asked for during a frame: after the late pass of that same frame.
    struct Asker {
        long frame = -1;
        void Update() {
            KF::CoroutineUtility::WaitForEndOfFrame([this] {
                g_log.push_back("end of frame");
                frame = Time::frameCount();
            });
        }
    } asker;
    hub.eventUpdate.Add(Listener<>::Bind(&asker, &Asker::Update));
    World::instance().Step();
    // Without this the asker would ask again in each of the frames stepped below.
    hub.eventUpdate.Remove(Listener<>::Bind(&asker, &Asker::Update));
    EXPECT_EQ(Take(), (std::vector<std::string>{"s.update", "s.late", "end of frame"}));
    // No step has run since, so frameCount() still gives the frame in which the action was asked
    // for; a run one frame late would differ.
    EXPECT_EQ(asker.frame, Time::frameCount());

    long askedAt = World::instance().fixedStepIndex();
    long ranAt = -1;
    KF::CoroutineUtility::WaitForFixedUpdate([&] { ranAt = World::instance().fixedStepIndex(); });
    for (int i = 0; i < 3; ++i) World::instance().Step();
    // The request is made between frames and is served by the very next fixed step. The loop runs
    // several frames because a single one need not contain a fixed step.
    EXPECT_EQ(ranAt, askedAt + 1);
}

// Start runs the body up to the first co_await, so the count is 1 before any frame has been
// stepped, and each resumed frame adds one. The pointer is used again after every wait, so the
// counter must live as long as the routine can be resumed.
Routine CountFrames(int* frames) {
    for (;;) {
        ++*frames;
        co_await NextFrame();
    }
}

TEST_F(RoutineTest, StartAndStopARoutineOnTheHost) {
    int frames = 0;
    RoutineHandle h = KF::CoroutineUtility::Start(CountFrames(&frames));
    ASSERT_TRUE(h);
    ASSERT_TRUE(GlobalCoroutine::hasInstance());
    EXPECT_EQ(GlobalCoroutine::instance()->sceneObject()->name(), "Korvel.Framework.GlobalCoroutine");
    World::instance().Step();
    World::instance().Step();
    // One from Start itself and one from each of the two steps.
    EXPECT_EQ(frames, 3);
    KF::CoroutineUtility::Stop(h);
    World::instance().Step();
    EXPECT_EQ(frames, 3);
}

// The routine dies with its host, so the count stays at 1 from Start. Stop must cope with a handle
// whose host is gone, and must not go through a lookup that would create a fresh host just to stop
// nothing.
TEST_F(RoutineTest, StopAfterTheHostWasDestroyedMakesNoNewHost) {
    int frames = 0;
    RoutineHandle h = KF::CoroutineUtility::Start(CountFrames(&frames));
    DestroyImmediate(GlobalCoroutine::instance()->sceneObject());
    ASSERT_TRUE(GlobalCoroutine::isDestroyed());
    KF::CoroutineUtility::Stop(h);
    EXPECT_FALSE(GlobalCoroutine::hasInstance());
    World::instance().Step();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(Scenes::kept().GetRootObjects().front()->childCount(), 0u) << "no host under Singletons";
}

// The destroyed flag alone does not prove that the host is gone: here it is set by the duplicate
// while the first host lives on. If Stop gave up on seeing the flag, the routine would go on and
// frames would reach 3 instead of 2.
TEST_F(RoutineTest, StopStillReachesTheHostAfterADuplicateWasRejected) {
    int frames = 0;
    RoutineHandle h = KF::CoroutineUtility::Start(CountFrames(&frames));
    SceneObject::Create("Second")->AddComponent<GlobalCoroutine>();
    World::instance().Step();  // the duplicate goes and sets the destroyed flag
    ASSERT_TRUE(GlobalCoroutine::isDestroyed());
    KF::CoroutineUtility::Stop(h);
    World::instance().Step();
    EXPECT_EQ(frames, 2);
}

TEST_F(RoutineTest, NothingStartsOnceTheHostHasQuit) {
    // Creates the host first, so that the quit has a host to end.
    ASSERT_NE(GlobalCoroutine::instance(), nullptr);
    World::instance().Quit();
    int frames = 0, calls = 0;
    // Start normally runs the first part of a routine at once. Here the handle is empty and frames
    // stays 0, so the body was not entered at all.
    EXPECT_FALSE(KF::CoroutineUtility::Start(CountFrames(&frames)));
    KF::CoroutineUtility::WaitForEndOfFrame([&] { ++calls; });
    KF::CoroutineUtility::WaitForSeconds(0, [&] { ++calls; });
    KF::CoroutineUtility::Stop(RoutineHandle{1});
    for (int i = 0; i < 3; ++i) World::instance().Step();
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(GlobalCoroutine::hasInstance());
}

TEST_F(RoutineTest, ActionFailuresEndTheRoutineAndAreReported) {
    // A missing action is refused in the caller's own call, not later when the wait runs out.
    EXPECT_THROW(KF::CoroutineUtility::WaitForSeconds(0.1f, nullptr), std::invalid_argument);
    int calls = 0;
    KF::CoroutineUtility::WaitForEndOfFrame([&] {
        ++calls;
        throw std::runtime_error("action failed");
    });
    for (int i = 0; i < 3; ++i) World::instance().Step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(errors.size(), 1u);
    // The throw ended the routine: three frames bring one call and one reported error, and nothing
    // is left waiting in the world.
    EXPECT_EQ(World::instance().routineCount(), 0u);
}

}  // namespace
