// Singleton components, the shared root, settings-asset and plain singletons,
// and the button and text bases.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Content.h"
#include "engine/FieldVisitor.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RichText.h"
#include "framework/core/MonoSingleton.h"
#include "framework/core/ScriptableObjectSingleton.h"
#include "framework/core/Singleton.h"
#include "framework/core/SingletonService.h"
#include "framework/core/UIButtonBase.h"
#include "framework/core/UITextBase.h"

using namespace Engine;
namespace KF = Korvel::Framework;

namespace {

// Counts runs of KeptService's creation hook. It is a plain global, so SetUp zeroes it, and a test
// that loops over cases must zero it again for each.
int g_createdPastBase = 0;

class KeptService : public KF::MonoSingleton<KeptService> {
    ENGINE_COMPONENT(Korvel.Framework.Tests.KeptService)

protected:
    void OnSingletonCreated() override {
        ++g_createdPastBase;  // runs for a rejected duplicate too
    }
};

class OtherService : public KF::MonoSingleton<OtherService> {
    ENGINE_COMPONENT(Korvel.Framework.Tests.OtherService)
};

// In no namespace and bound to its scene, like the game's conductor.
class SceneBoundManager : public KF::MonoSingleton<SceneBoundManager> {
    ENGINE_COMPONENT(SceneBoundManager)

protected:
    // False keeps the component out of the shared root and in its own scene, so it goes when that
    // scene is replaced.
    bool _dontDestroyOnLoad() const override { return false; }
};

// Counts the object itself, then its children by index, adding to the caller's total. It goes on
// below a match, so nested objects of the same name are counted separately.
void CountNamedIn(SceneObject* o, const std::string& name, size_t& n) {
    if (o->name() == name) ++n;
    for (size_t i = 0; i < o->childCount(); ++i) CountNamedIn(o->GetChild(i), name, n);
}

// Objects of that name anywhere, inactive ones included.
size_t CountNamed(const std::string& name) {
    // The kept scene needs its own walk. A kept singleton is expected to count as 1, which holds
    // only if the loop over loaded scenes does not list that scene too.
    size_t n = 0;
    for (size_t i = 0; i < Scenes::loadedCount(); ++i)
        for (SceneObject* root : Scenes::GetLoadedAt(i).GetRootObjects()) CountNamedIn(root, name, n);
    for (SceneObject* root : Scenes::kept().GetRootObjects()) CountNamedIn(root, name, n);
    return n;
}

// Clears what each type holds statically, outside the world. Call it after World::Reset(), so that
// whatever dying components leave in that state is cleared as well.
void ResetSingletons() {
    KeptService::ResetForTests();
    OtherService::ResetForTests();
    SceneBoundManager::ResetForTests();
}

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::instance().Reset();
        TimeControl::Reset();
        // With a virtual clock of 1/60 second per frame, Step() does not depend on how fast the
        // test runs.
        TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
        ResetSingletons();
        g_createdPastBase = 0;
        Scenes::SetBuildList({"KernelOne", "KernelTwo"});
        // Looks the scene up when it is built, so a test can fill sceneContents after SetUp. A
        // name without an entry gives an empty scene, and so does an empty function, which would
        // throw if called.
        Scenes::SetSceneBuilder([this](Scene, const std::string& name) {
            if (auto it = sceneContents.find(name); it != sceneContents.end() && it->second) it->second();
        });
        _sink = Log::AddSink([this](LogLevel level, std::string_view text) {
            if (level != LogLevel::Debug) problems.emplace_back(text);
        });
    }
    void TearDown() override {
        // The sink and the scene builder both capture this fixture, so they must be detached
        // before it is destroyed. Removing the sink first also keeps messages from the world reset
        // out of problems.
        Log::RemoveSink(_sink);
        World::instance().Reset();
        Scenes::SetSceneBuilder(nullptr);
        Scenes::SetBuildList({});
        ResetSingletons();
    }

public:
    // Public because case lambdas reach it through a KernelTest&, which protected access would not
    // allow from the derived class that TEST_F makes.
    std::map<std::string, std::function<void()>> sceneContents;
    std::vector<std::string> problems;  // warnings and errors logged

private:
    int _sink = 0;
};

TEST_F(KernelTest, InstanceMakesOneNamedObjectUnderTheSingletonsRoot) {
    EXPECT_FALSE(KeptService::hasInstance());
    // No component exists yet, so this read has to create the object, its component and the shared
    // root.
    KeptService* s = KeptService::instance();
    ASSERT_NE(s, nullptr);
    SceneObject* o = s->sceneObject();
    EXPECT_EQ(o->name(), "Korvel.Framework.Tests.KeptService");
    ASSERT_NE(o->parent(), nullptr);
    EXPECT_EQ(o->parent()->name(), "Singletons");
    EXPECT_EQ(o->parent()->parent(), nullptr);
    // Being under the root also puts the object in the kept scene, which is what carries it
    // through scene loads.
    EXPECT_EQ(o->scene(), Scenes::kept());
    EXPECT_EQ(s->gameObjectCached(), o);
    EXPECT_EQ(s->transformCached(), o->transform());
    EXPECT_TRUE(KeptService::hasInstance());
    EXPECT_FALSE(KeptService::isDestroyed());
    EXPECT_EQ(g_createdPastBase, 1);

    // The next read takes the registration as it is: a search would miss an
    // inactive object and make a second one.
    o->SetActive(false);
    EXPECT_EQ(KeptService::instance(), s);
    EXPECT_EQ(CountNamed(KeptService::TYPE_NAME), 1u);

    // Every kept singleton shares the one root.
    OtherService* other = OtherService::instance();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->sceneObject()->parent(), o->parent());
    EXPECT_EQ(CountNamed("Singletons"), 1u);
    EXPECT_TRUE(problems.empty());
}

// The counterpart of a kept singleton: no parent, and the active scene as its home. The count of 0
// shows that the shared root is not even created for it.
TEST_F(KernelTest, SceneBoundSingletonIsMadeAtTheSceneRootUnderItsBareName) {
    Scenes::LoadNow("KernelOne");
    SceneBoundManager* m = SceneBoundManager::instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->sceneObject()->name(), "SceneBoundManager");
    EXPECT_EQ(m->sceneObject()->parent(), nullptr);
    EXPECT_EQ(m->sceneObject()->scene(), Scenes::active());
    EXPECT_EQ(CountNamed("Singletons"), 0u);
}

// Each case places an object, adds the component and compares both positions. For the child,
// (1,0,0) plus (0,3,0) gives world (1,3,0), so its local position under a root at (5,0,0) must
// become (-4,3,0).
TEST_F(KernelTest, MovingUnderTheRootKeepsTheWorldPosition) {
    struct Case {
        const char* name;
        std::function<SceneObject*()> place;  // the object that gets the component
        Vec3 world;
    };
    const std::vector<Case> cases = {
        {"a root object",
         [] {
             SceneObject* o = SceneObject::Create("Placed");
             o->transform()->SetPosition({1, 2, 0});
             return o;
         },
         {1, 2, 0}},
        // Only roots can be marked to survive; the new parent carries a child across.
        {"a child object",
         [] {
             SceneObject* holder = SceneObject::Create("Holder");
             holder->transform()->SetPosition({1, 0, 0});
             SceneObject* child = SceneObject::Create("Child", holder);
             child->transform()->SetLocalPosition({0, 3, 0});
             return child;
         },
         {1, 3, 0}},
    };
    for (const Case& c : cases) {
        World::instance().Reset();
        ResetSingletons();
        problems.clear();
        // Moves the root away from the origin. At the origin, world and local positions would
        // agree and a move that kept the wrong one would pass.
        KF::SingletonService::parent()->SetPosition({5, 0, 0});
        SceneObject* o = c.place();
        // The move happens inside this call: the checks follow without a Step().
        o->AddComponent<KeptService>();
        EXPECT_EQ(o->parent(), KF::SingletonService::parent()->sceneObject()) << c.name;
        EXPECT_EQ(o->scene(), Scenes::kept()) << c.name;
        EXPECT_EQ(o->transform()->position(), c.world) << c.name;
        EXPECT_EQ(o->transform()->localPosition(), (c.world - Vec3{5, 0, 0})) << c.name;
        // front() on an empty vector is undefined, and the message can be evaluated whenever the
        // check fails, hence the guard.
        EXPECT_TRUE(problems.empty()) << c.name << ": " << (problems.empty() ? "" : problems.front());
    }
}

TEST_F(KernelTest, ADuplicateDestroysItsWholeObjectAndTheFirstStays) {
    struct Case {
        // Takes the fixture as a parameter so that a case can set sceneContents. The duplicate
        // must have at least one child, because the loop reads GetChild(0).
        const char* name;
        // Makes the two, returns {survivor, duplicate}.
        std::function<std::pair<SceneObject*, SceneObject*>(KernelTest&)> make;
    };
    const std::vector<Case> cases = {
        {"two in one scene",
         [](KernelTest& t) {
             SceneObject* first = nullptr;
             SceneObject* second = nullptr;
             // Both components are added while the scene is being built. The one added first
             // registers, and the second is the duplicate.
             t.sceneContents["KernelOne"] = [&] {
                 first = SceneObject::Create("First");
                 first->AddComponent<KeptService>();
                 second = SceneObject::Create("Second");
                 SceneObject::Create("SecondChild", second);
                 second->AddComponent<KeptService>();
             };
             Scenes::LoadNow("KernelOne");
             // The stored function holds references to first and second, which end with this
             // lambda. Left in the map, it would write to dead variables the next time the scene
             // is built.
             t.sceneContents.erase("KernelOne");
             return std::pair{first, second};
         }},
        {"one added while another is registered",
         [](KernelTest&) {
             // Here the survivor is created by instance() and sits under the shared root, while
             // the late object starts as an ordinary root object.
             SceneObject* first = KeptService::instance()->sceneObject();
             SceneObject* second = SceneObject::Create("Late");
             SceneObject::Create("LateChild", second);
             second->AddComponent<KeptService>();
             return std::pair{first, second};
         }},
    };
    for (const Case& c : cases) {
        World::instance().Reset();
        ResetSingletons();
        g_createdPastBase = 0;
        auto [survivor, duplicate] = c.make(*this);
        ASSERT_TRUE(survivor && duplicate) << c.name;
        // Handles turn false once their object is gone. The raw pointers would dangle after Step()
        // and could not be tested.
        Handle<SceneObject> kept(survivor), doomed(duplicate), doomedChild(duplicate->GetChild(0));
        KeptService* registered = survivor->GetComponent<KeptService>();

        // The duplicate's hook went on past the base call; destruction waits for the frame's end.
        EXPECT_EQ(g_createdPastBase, 2) << c.name;
        EXPECT_TRUE(duplicate->isDestroyPending()) << c.name;
        // Until the frame ends both components exist, yet the pending duplicate has not replaced
        // the registration.
        EXPECT_EQ(KeptService::instance(), registered) << c.name;
        EXPECT_FALSE(KeptService::isDestroyed()) << c.name;

        // Ends the frame, which carries out the pending destruction of the object together with
        // its child.
        World::instance().Step();
        EXPECT_FALSE(doomed) << c.name;
        EXPECT_FALSE(doomedChild) << c.name;
        ASSERT_TRUE(kept) << c.name;
        EXPECT_EQ(KeptService::instance(), registered) << c.name;
        // The registration stands although isDestroyed() is about to read true, so the two are not
        // opposites. Use hasInstance() to ask whether a singleton is there.
        EXPECT_TRUE(KeptService::hasInstance()) << c.name;
        // The rejected duplicate's destruction hook still sets the flag.
        EXPECT_TRUE(KeptService::isDestroyed()) << c.name;
    }
}

TEST_F(KernelTest, QuitEmptiesOnlyTheTypesThatHadALiveComponent) {
    ASSERT_NE(KeptService::instance(), nullptr);
    World::instance().Quit();

    // Before the quit a read would have created the component. Afterwards it gives null, so code
    // that runs during shutdown must be ready for that.
    EXPECT_EQ(KeptService::instance(), nullptr);
    EXPECT_FALSE(KeptService::hasInstance());
    EXPECT_TRUE(KeptService::isDestroyed());
    EXPECT_EQ(CountNamed(KeptService::TYPE_NAME), 0u);

    // No live component when the app quit: this type still searches and makes one.
    OtherService* other = OtherService::instance();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->sceneObject()->name(), OtherService::TYPE_NAME);

    // While quitting, new components register without the duplicate test.
    Handle<SceneObject> a(SceneObject::Create("LateA")), b(SceneObject::Create("LateB"));
    a->AddComponent<KeptService>();
    b->AddComponent<KeptService>();
    World::instance().Step();
    // The step would have removed an object marked as a duplicate, so both handles still being set
    // shows that neither was rejected.
    EXPECT_TRUE(a && b);
    EXPECT_TRUE(KeptService::hasInstance());
    // A registered component is not enough here: hasInstance() reports it, but instance() goes on
    // returning null for a type emptied by the quit.
    EXPECT_EQ(KeptService::instance(), nullptr);
}

TEST_F(KernelTest, SceneBoundSingletonGoesWithItsScene) {
    struct Case {
        const char* name;
        bool nextSceneHasOne;
        // The object's name tells how the instance came about: "ManagerTwo" was put there by the
        // scene builder, "SceneBoundManager" was made on demand by instance().
        const char* expectedObject;
    };
    const Case cases[] = {
        {"the next scene holds one", true, "ManagerTwo"},
        {"the next scene holds none", false, "SceneBoundManager"},
    };
    for (const Case& c : cases) {
        World::instance().Reset();
        ResetSingletons();
        sceneContents["KernelOne"] = [] { SceneObject::Create("ManagerOne")->AddComponent<SceneBoundManager>(); };
        sceneContents["KernelTwo"] = [&] {
            if (c.nextSceneHasOne) SceneObject::Create("ManagerTwo")->AddComponent<SceneBoundManager>();
        };
        Scenes::LoadNow("KernelOne");
        // Created between the two loads, so the check at the end can show that a kept singleton
        // outlives the scene change that removes the other one.
        KeptService* service = KeptService::instance();
        Handle<SceneBoundManager> first(SceneBoundManager::instance());
        ASSERT_TRUE(first) << c.name;
        EXPECT_EQ(first->sceneObject()->name(), "ManagerOne") << c.name;

        Scenes::LoadNow("KernelTwo");
        // The old component is gone as soon as LoadNow returns, with no Step() in between.
        EXPECT_FALSE(first) << c.name;
        // Must be read before instance(), which would make a missing component and turn the answer
        // true in both cases.
        EXPECT_EQ(SceneBoundManager::hasInstance(), c.nextSceneHasOne) << c.name;
        SceneBoundManager* next = SceneBoundManager::instance();
        ASSERT_NE(next, nullptr) << c.name;
        EXPECT_EQ(next->sceneObject()->name(), c.expectedObject) << c.name;
        EXPECT_EQ(next->sceneObject()->scene(), Scenes::active()) << c.name;
        EXPECT_EQ(KeptService::instance(), service) << c.name << ": the kept one survives";
    }
}

// ---- settings-asset and plain singletons -----------------------------------------

class KernelSettings : public KF::ScriptableObjectSingleton<KernelSettings> {
    ENGINE_SETTINGS_ASSET(Korvel.Framework.Tests.KernelSettings)

    int level = 0;
    std::string title;
    // The names given here are the keys under "fields" in the asset file, so renaming one requires
    // changing the asset as well.
    void BindFields(FieldVisitor& v) override {
        v.Field("level", level);
        v.Field("title", title);
    }
};

// A type of its own, so that an instance loaded by another test cannot already be present when
// this one expects null.
class LateSettings : public KF::ScriptableObjectSingleton<LateSettings> {
    ENGINE_SETTINGS_ASSET(Korvel.Framework.Tests.LateSettings)

    int level = 0;
    void BindFields(FieldVisitor& v) override { v.Field("level", level); }
};

class SettingsSingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The content root is shared by the whole process, so it is saved here and put back in
        // TearDown for the tests that follow.
        _root = Content::root();
        ComponentRegistry::Register<KernelSettings>();
        ComponentRegistry::Register<LateSettings>();
    }
    void TearDown() override { Content::SetRoot(_root); }

private:
    std::filesystem::path _root;
};

TEST_F(SettingsSingletonTest, LoadsOnceFromTheSingletonFolderByFullTypeName) {
    Content::SetRoot(TEST_CONTENT_DIR "/kernel");
    KernelSettings* s = KernelSettings::instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->level, 3);
    EXPECT_EQ(s->title, "from resources");
    // The name is the resource path without the content root or the file extension.
    EXPECT_EQ(s->name(), "SingletonScriptableObjects/Korvel.Framework.Tests.KernelSettings");
    // The same pointer shows that the second read returned the loaded asset instead of loading
    // another.
    EXPECT_EQ(KernelSettings::instance(), s);

    // Assets the engine unloads are loaded anew rather than left dangling.
    Resources::UnloadAll();
    // After the unload s must not be used. Comparing addresses would prove nothing either, since a
    // new asset may land where the old one was, so the test looks at the contents.
    KernelSettings* again = KernelSettings::instance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->level, 3);
}

TEST_F(SettingsSingletonTest, MissingReadsEmptyAndIsLookedForAgain) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("kernel-settings-" + std::to_string(::getpid()));
    // Clears anything left under the same name, because a leftover asset would make the first read
    // succeed.
    fs::remove_all(root);
    fs::create_directories(root / "resources" / "SingletonScriptableObjects");
    Content::SetRoot(root);

    // The folder exists but holds no asset. This null must not be remembered, or the read after
    // the file is written would fail too.
    EXPECT_EQ(LateSettings::instance(), nullptr);
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the next line reads it.
    std::ofstream(root / "resources" / "SingletonScriptableObjects" / "Korvel.Framework.Tests.LateSettings.json")
        << R"({"type": "Korvel.Framework.Tests.LateSettings", "fields": {"level": 9}})";
    LateSettings* s = LateSettings::instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->level, 9);
    fs::remove_all(root);
}

// Not reset anywhere, as the singleton it counts also stays for the rest of the process.
int g_plainMade = 0;

class PlainRegistry : public KF::Singleton<PlainRegistry> {
public:
    PlainRegistry() { ++g_plainMade; }
    int hits = 0;
};

TEST(PlainSingletonTest, IsMadeOnceOnFirstUse) {
    PlainRegistry& a = PlainRegistry::Instance();
    a.hits = 4;
    PlainRegistry& b = PlainRegistry::Instance();
    EXPECT_EQ(&a, &b);
    // The 4 written through a is read through b, so the state is shared and not copied.
    EXPECT_EQ(b.hits, 4);
    EXPECT_EQ(g_plainMade, 1);
}

// ---- button and text bases ---------------------------------------------------------

std::vector<std::string> g_clicks;

class TestButton : public KF::UIButtonBase {
    ENGINE_COMPONENT(Korvel.Framework.Tests.TestButton)

protected:
    // Records which override ran, which lets the tests tell a call to the base version from one to
    // the derived version.
    void Button_OnClick() override { g_clicks.push_back("TestButton"); }
};

class SpecialButton : public TestButton {
    ENGINE_COMPONENT(Korvel.Framework.Tests.SpecialButton)

protected:
    void Button_OnClick() override { g_clicks.push_back("SpecialButton"); }
};

class TestText : public KF::UITextBase {
    ENGINE_COMPONENT(Korvel.Framework.Tests.TestText)
};

class UiBaseTest : public KernelTest {
protected:
    void SetUp() override {
        // The test framework calls only the most derived SetUp, so the world, clock and log setup
        // has to be invoked explicitly.
        KernelTest::SetUp();
        g_clicks.clear();
    }
};

TEST_F(UiBaseTest, ClickReachesTheMostDerivedOverride) {
    SceneObject* o = SceneObject::Create("Btn");
    Button* button = o->AddComponent<Button>();
    SpecialButton* special = o->AddComponent<SpecialButton>();
    EXPECT_EQ(special->button(), button);
    button->Click();
    button->Click();
    // Two clicks give two entries: each click calls the handler once, and TestButton's version
    // does not run beside the derived one.
    EXPECT_EQ(g_clicks, (std::vector<std::string>{"SpecialButton", "SpecialButton"}));
}

TEST_F(UiBaseTest, TakesTheButtonOnItsObjectElseTheFirstOnActiveDescendants) {
    struct Case {
        const char* name;
        // Builds the object's subtree; returns the button expected (or nullptr).
        std::function<Button*(SceneObject*)> build;
    };
    const std::vector<Case> cases = {
        {"its own first",
         [](SceneObject* o) {
             // The child's button is created first, so taking the host's own cannot be a matter of
             // creation order.
             SceneObject::Create("Child", o)->AddComponent<Button>();
             return o->AddComponent<Button>();
         }},
        {"depth first, inactive ones skipped",
         [](SceneObject* o) {
             SceneObject* hidden = SceneObject::Create("Hidden", o);
             hidden->AddComponent<Button>();
             hidden->SetActive(false);
             SceneObject* panel = SceneObject::Create("Panel", o);
             // Hidden is skipped and Panel has no button, so the search goes down to Deep before
             // it tries Later. A level-by-level search would return Later, which is nearer to the
             // host.
             Button* deep = SceneObject::Create("Deep", panel)->AddComponent<Button>();
             SceneObject::Create("Later", o)->AddComponent<Button>();
             return deep;
         }},
        {"none", [](SceneObject*) -> Button* { return nullptr; }},
    };
    for (const Case& c : cases) {
        World::instance().Reset();
        g_clicks.clear();
        // Cleared after the reset, so the count below covers only what this case logs.
        problems.clear();
        SceneObject* o = SceneObject::Create("Host");
        Button* expected = c.build(o);
        TestButton* tb = o->AddComponent<TestButton>();
        EXPECT_EQ(tb->button(), expected) << c.name;
        if (expected) {
            // Finding the button is not enough: the click shows that the component also listens to
            // it.
            expected->Click();
            EXPECT_EQ(g_clicks, std::vector<std::string>{"TestButton"}) << c.name;
            EXPECT_TRUE(problems.empty()) << c.name;
        } else {
            EXPECT_EQ(problems.size(), 1u) << c.name << ": a missing button is reported";
        }
    }
}

TEST_F(UiBaseTest, ButtonThatCannotBePressedCallsNobody) {
    struct Case {
        const char* name;
        std::function<void(SceneObject*, Button*)> disable;
    };
    const std::vector<Case> cases = {
        {"not interactable", [](SceneObject*, Button* b) { b->SetInteractable(false); }},
        {"disabled", [](SceneObject*, Button* b) { b->SetEnabled(false); }},
        {"on an inactive object", [](SceneObject* o, Button*) { o->SetActive(false); }},
    };
    for (const Case& c : cases) {
        World::instance().Reset();
        g_clicks.clear();
        SceneObject* o = SceneObject::Create("Host");
        Button* b = o->AddComponent<Button>();
        o->AddComponent<TestButton>();
        // Done after TestButton is added, so its listener is already in place and only the
        // button's state can stop the click.
        c.disable(o, b);
        b->Click();
        EXPECT_TRUE(g_clicks.empty()) << c.name;
    }
}

TEST_F(UiBaseTest, ButtonThatOutlivesItsBaseComponentClicksHarmlessly) {
    SceneObject* o = SceneObject::Create("Host");
    // The button sits on a child, and only the component on the host is destroyed, so the button
    // is still there to be clicked.
    Button* b = SceneObject::Create("Child", o)->AddComponent<Button>();
    TestButton* tb = o->AddComponent<TestButton>();
    // Destroys at once, without waiting for the frame's end, so tb is invalid from here on. A
    // listener still bound to it would be called on a dead object by the click.
    DestroyImmediate(tb);
    b->Click();
    EXPECT_TRUE(g_clicks.empty());
}

TEST_F(UiBaseTest, TextBaseHoldsTheRichTextOnItsOwnObject) {
    SceneObject* o = SceneObject::Create("Label");
    RichText* rich = o->AddComponent<RichText>();
    TestText* t = o->AddComponent<TestText>();
    EXPECT_EQ(t->text(), rich);

    SceneObject* bare = SceneObject::Create("Bare");
    // Unlike the button lookup, this one does not search descendants: the child's RichText is
    // ignored and text() stays null.
    SceneObject::Create("Child", bare)->AddComponent<RichText>();
    EXPECT_EQ(bare->AddComponent<TestText>()->text(), nullptr);
}

}  // namespace
