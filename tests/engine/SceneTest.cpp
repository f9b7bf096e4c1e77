// Scene loading: the build list, when the swap happens, what survives it, and
// what a load operation reports on the way.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace Engine;

namespace {

// Adds no behaviour; it exists because routines are started on a component.
class Host : public Component {
public:
    Host() : Component(false) {}
};

// World, TimeControl and Scenes hold global state, so the fixture sets it up afresh and undoes the
// build list and scene builder afterwards.
class SceneTest : public ::testing::Test {
protected:
    // The virtual clock advances a fixed 1/60 s per frame, so results do not depend on real time.
    // The list order fixes the build indexes used below: Title 0, Stage 1, Results 2.
    void SetUp() override {
        World::instance().Reset();
        TimeControl::Reset();
        TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
        Scenes::SetBuildList({"Title", "Stage", "Results"});
        // Every scene gets one root named after it, so a test can tell which one is in.
        Scenes::SetSceneBuilder([](Scene, const std::string& name) { SceneObject::Create(name + "Root"); });
    }
    // The listener goes first: its callback may hold references to locals of the test body, which
    // has ended by now. In tests that added none, _listener is still default-made when it is
    // passed here.
    void TearDown() override {
        Scenes::activeSceneChanged().Remove(_listener);
        World::instance().Reset();
        Scenes::SetSceneBuilder(nullptr);
        Scenes::SetBuildList({});
    }

    // Keeps a single listener for TearDown to remove, so call it at most once per test; a second
    // call would overwrite the first one's handle.
    void OnActiveChanged(std::function<void(Scene, Scene)> fn) {
        _listener = Listener<Scene, Scene>::Make(this, nullptr, std::move(fn));
        Scenes::activeSceneChanged().Add(_listener);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) World::instance().Step();
    }
    // Asks for the first root only when there is one, so an empty scene gives "(none)" and a
    // readable failure.
    static std::string RootName(Scene s) { return s.rootCount() ? s.GetRoot(0)->name() : std::string("(none)"); }

private:
    Listener<Scene, Scene> _listener;
};

TEST_F(SceneTest, LoadSwapsAtTheEndOfTheFrame) {
    struct Case {
        const char* name;
        std::function<void()> load;
    };
    const std::vector<Case> cases = {
        {"by name", [] { Scenes::Load("Stage"); }},
        {"by build index", [] { Scenes::Load(1); }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh fixture by calling SetUp and TearDown by hand. The
        // framework calls both as well, so they must tolerate being run repeatedly.
        SetUp();
        Scene title = Scenes::LoadNow("Title");
        // A handle, not a pointer, because it turns false once its object is destroyed and can
        // still be tested after the swap.
        Handle<SceneObject> oldRoot = title.GetRoot(0);
        c.load();
        EXPECT_EQ(Scenes::active(), title) << c.name << ": nothing changes before the frame ends";
        EXPECT_TRUE(oldRoot) << c.name;
        Frames(1);
        Scene stage = Scenes::active();
        EXPECT_EQ(stage.name(), "Stage") << c.name;
        EXPECT_EQ(stage.buildIndex(), 1) << c.name;
        EXPECT_EQ(RootName(stage), "StageRoot") << c.name;
        EXPECT_FALSE(oldRoot) << c.name << ": the old scene's objects are destroyed";
        EXPECT_FALSE(title.isLoaded()) << c.name;
        EXPECT_EQ(Scenes::loadedCount(), 1u) << c.name;
        EXPECT_EQ(Scenes::GetLoadedAt(0), stage) << c.name;
        EXPECT_EQ(Scenes::GetByName("Stage"), stage) << c.name;
        EXPECT_FALSE(Scenes::GetByName("Title").IsValid()) << c.name;
        TearDown();
    }
}

// No frame is stepped between the two loads, so the swap must be complete when the second call
// returns.
TEST_F(SceneTest, LoadNowSwapsAtOnce) {
    Scene title = Scenes::LoadNow("Title");
    Handle<SceneObject> oldRoot = title.GetRoot(0);
    Scene results = Scenes::LoadNow("Results");
    EXPECT_EQ(Scenes::active(), results);
    EXPECT_EQ(results.buildIndex(), 2);
    EXPECT_EQ(RootName(results), "ResultsRoot");
    EXPECT_FALSE(oldRoot);
}

TEST_F(SceneTest, KeptObjectsSurviveTheSwap) {
    Scenes::LoadNow("Title");
    SceneObject* kept = SceneObject::Create("Music");
    Handle<SceneObject> child = SceneObject::Create("Track", kept);
    // Called on the parent only; the child is expected to survive along with it.
    KeepAcrossScenes(kept);
    Handle<SceneObject> keptHandle = kept;
    Handle<SceneObject> left = SceneObject::Create("Left");
    Scenes::Load("Stage");
    Frames(1);
    EXPECT_FALSE(left);
    ASSERT_TRUE(keptHandle);
    EXPECT_TRUE(child);
    EXPECT_EQ(keptHandle->scene(), Scenes::kept());
    // Only the parent is listed, since the child is not a root.
    EXPECT_EQ(Scenes::kept().GetRootObjects(), (std::vector<SceneObject*>{kept}));
    EXPECT_EQ(Scenes::loadedCount(), 1u) << "the kept scene is not counted as loaded";
    // The one root is the new scene's own StageRoot; neither "Left" nor the kept object is among
    // them.
    EXPECT_EQ(Scenes::active().GetRootObjects().size(), 1u);
}

// With three scenes listed, the valid indexes are 0 to 2, so 3 is the first one past the end. The
// asynchronous calls must throw at the call itself, not later through the operation.
TEST_F(SceneTest, UnknownNamesAndIndexesThrow) {
    struct Case {
        const char* name;
        std::function<void()> load;
    };
    const std::vector<Case> cases = {
        {"Load missing name", [] { Scenes::Load("missing"); }},
        {"Load index past the end", [] { Scenes::Load(3); }},
        {"Load negative index", [] { Scenes::Load(-1); }},
        {"LoadAsync missing name", [] { (void)Scenes::LoadAsync("missing"); }},
        {"LoadAsync index past the end", [] { (void)Scenes::LoadAsync(3); }},
        {"LoadNow missing name", [] { (void)Scenes::LoadNow("missing"); }},
    };
    Scene title = Scenes::LoadNow("Title");
    for (const Case& c : cases) EXPECT_THROW(c.load(), std::invalid_argument) << c.name;
    // Steps several frames because a load wrongly left pending might take more than one to show.
    Frames(5);
    EXPECT_EQ(Scenes::active(), title) << "a refused load leaves nothing pending";
}

// While activation is disallowed the load runs up to 0.9 and waits there; the last tenth is the
// swap itself.
TEST_F(SceneTest, AsyncLoadHeldBackStopsAtNinetyPercent) {
    Scene title = Scenes::LoadNow("Title");
    auto op = Scenes::LoadAsync("Results");
    op->SetAllowSceneActivation(false);
    int completed = 0;
    op->completed.Add(Listener<>::Make(nullptr, nullptr, [&] {
        ++completed;
        EXPECT_EQ(Scenes::active().name(), "Results") << "completion comes after the swap";
    }));
    float last = op->progress();
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        // Equal values are accepted because progress stands still once it reaches the hold.
        EXPECT_GE(op->progress(), last);
        EXPECT_LT(op->progress(), 1.0f);
        last = op->progress();
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(Scenes::active(), title);
    EXPECT_EQ(completed, 0);

    op->SetAllowSceneActivation(true);
    // The loading is already finished at this point, so a single frame is enough for the swap and
    // the completion event.
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(Scenes::active().name(), "Results");
    EXPECT_EQ(completed, 1);
    // Further frames show that completion is reported once and not on every frame after it.
    Frames(2);
    EXPECT_EQ(completed, 1);
}

TEST_F(SceneTest, AsyncLoadTakesSomeFramesAndANewerOneReplacesIt) {
    Scenes::LoadNow("Title");
    auto first = Scenes::LoadAsync("Stage");
    Frames(1);
    EXPECT_GT(first->progress(), 0.0f);
    EXPECT_LT(first->progress(), 1.0f);
    EXPECT_EQ(Scenes::active().name(), "Title") << "an asynchronous load takes more than a frame";
    auto second = Scenes::LoadAsync(2);
    // The cap of 10 frames makes a load that does not finish fail the test instead of hanging it.
    for (int i = 0; i < 10 && !second->isDone(); ++i) Frames(1);
    EXPECT_TRUE(second->isDone());
    EXPECT_EQ(Scenes::active().name(), "Results");
    EXPECT_TRUE(first->isDone()) << "the replaced request finishes with its replacement, so nobody waits on it forever";
    // Gives the replaced load time to show up late, which it must not do.
    Frames(5);
    EXPECT_EQ(Scenes::active().name(), "Results");
}

TEST_F(SceneTest, LoadNowWinsOverAnEarlierPendingLoad) {
    Scenes::LoadNow("Title");
    auto pending = Scenes::LoadAsync("Stage");
    Scenes::LoadNow("Results");
    // Checked before any frame is stepped: the immediate load itself has to finish the pending
    // operation.
    EXPECT_TRUE(pending->isDone());
    Frames(5);
    EXPECT_EQ(Scenes::active().name(), "Results");
}

TEST_F(SceneTest, ActiveSceneChangedGetsPreviousAndNext) {
    std::vector<std::pair<Scene, Scene>> seen;
    std::vector<std::string> nextRoots;
    OnActiveChanged([&](Scene previous, Scene next) {
        seen.emplace_back(previous, next);
        nextRoots.push_back(RootName(next));  // the new scene is built before anyone hears of it
    });
    Scene title = Scenes::LoadNow("Title");
    Scenes::Load("Stage");
    Frames(1);
    Scene stage = Scenes::active();
    // Stops the test here if a call is missing, since the lines below index both entries. The
    // previous scene of the first change is left unchecked.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].second, title);
    EXPECT_EQ(seen[1].first, title);
    EXPECT_EQ(seen[1].second, stage);
    EXPECT_EQ(nextRoots, (std::vector<std::string>{"TitleRoot", "StageRoot"}));
}

// Takes the operation by value so that the suspended routine keeps it alive by itself. The vector
// is only pointed to and must outlive the routine.
Routine AwaitLoadThenRecord(std::shared_ptr<SceneLoadOperation> op, std::vector<std::string>* out) {
    co_await WaitUntilDone(*op);
    out->push_back(Scenes::active().name() + "@" + std::to_string(Time::frameCount()));
    // The pointer is moved away here, so op must not be used after this line.
    co_await WaitUntilDone(std::move(op));  // already done: no further wait than to the next frame pass
    out->push_back("again@" + std::to_string(Time::frameCount()));
}

// The same routine runs on a kept object and on one that belongs to the old scene, which shows
// that a routine lives as long as its host.
TEST_F(SceneTest, RoutineOnAKeptObjectAwaitsTheLoad) {
    Scenes::LoadNow("Title");
    SceneObject* keeper = SceneObject::Create("Keeper");
    KeepAcrossScenes(keeper);
    Host* keptHost = keeper->AddComponent<Host>();
    Host* sceneHost = SceneObject::Create("Doomed")->AddComponent<Host>();

    auto op = Scenes::LoadAsync("Stage");
    std::vector<std::string> kept, doomed;
    keptHost->StartRoutine(AwaitLoadThenRecord(op, &kept));
    sceneHost->StartRoutine(AwaitLoadThenRecord(op, &doomed));
    EXPECT_EQ(World::instance().routineCount(), 2u);
    // Ends once both entries are in; the cap keeps a routine that is not resumed from looping
    // forever.
    for (int i = 0; i < 10 && kept.size() < 2; ++i) Frames(1);
    EXPECT_TRUE(op->isDone());
    // With the swap at the end of frame 4, the first wait resumes in frame 5. The second wait
    // finds the operation done and still resumes one frame later, in 6.
    EXPECT_EQ(kept, (std::vector<std::string>{"Stage@5", "again@6"})) << "the swap is at the end of frame 4";
    EXPECT_TRUE(doomed.empty()) << "a routine on the old scene goes with it";
    // Zero for two reasons: the kept routine ran to its end and the other was destroyed with its
    // host.
    EXPECT_EQ(World::instance().routineCount(), 0u);
}

}  // namespace
