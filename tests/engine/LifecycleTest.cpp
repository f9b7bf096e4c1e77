// The component lifecycle order written down in CONVENTIONS.md, case by case.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"

using namespace Engine;

namespace {

std::vector<std::string> g_log;

// Writes every hook it receives as "<object>.<hook>".
class Recorder : public Component {
public:
    std::function<void(Recorder&)> onFrame;
    std::function<void(Recorder&)> onCreated;

protected:
    void Note(const char* hook) { g_log.push_back(sceneObject()->name() + "." + hook); }
    void OnCreated() override { Note("created"); if (onCreated) onCreated(*this); }
    void OnEnabled() override { Note("enabled"); }
    void OnDisabled() override { Note("disabled"); }
    void OnFirstFrame() override { Note("first"); }
    void OnFrame() override { Note("frame"); if (onFrame) onFrame(*this); }
    void OnLateFrame() override { Note("late"); }
    void OnDestroying() override { Note("destroying"); }
    void OnAppQuit() override { Note("quit"); }
    void OnAppPause(bool paused) override { Note(paused ? "paused" : "resumed"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::instance().Reset();
        TimeControl::Reset();
        TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
        Scenes::SetBuildList({"One", "Two"});
        Scenes::SetSceneBuilder([](Scene, const std::string& name) {
            SceneObject::Create(name + "Root")->AddComponent<Recorder>();
        });
        g_log.clear();
    }
    void TearDown() override {
        World::instance().Reset();
        Scenes::SetSceneBuilder(nullptr);
    }
    static std::vector<std::string> Take() { return std::exchange(g_log, {}); }
};

using Log = std::vector<std::string>;

struct Case {
    const char* name;
    std::function<void()> run;
    Log expected;
};

void Frame() {
    g_log.push_back("--");
    World::instance().Step();
}

TEST_F(LifecycleTest, OrderTable) {
    std::vector<Case> cases = {
        {"created active",
         [] {
             SceneObject::Create("A")->AddComponent<Recorder>();
             Frame();
             Frame();
         },
         {"A.created", "A.enabled", "--", "A.first", "A.frame", "A.late", "--", "A.frame", "A.late"}},
        {"created inactive, activated later",
         [] {
             SceneObject* a = SceneObject::Create("A");
             a->SetActive(false);
             a->AddComponent<Recorder>();
             Frame();
             g_log.push_back("activate");
             a->SetActive(true);
             Frame();
         },
         {"--", "activate", "A.created", "A.enabled", "--", "A.first", "A.frame", "A.late"}},
        {"created disabled on an active object",
         [] {
             SceneObject* a = SceneObject::Create("A");
             auto* r = std::make_unique<Recorder>().release();
             r->SetEnabled(false);
             a->AddComponent(std::unique_ptr<Component>(r));
             Frame();
             r->SetEnabled(true);
             Frame();
         },
         {"A.created", "--", "A.enabled", "--", "A.first", "A.frame", "A.late"}},
        {"child of an inactive parent follows the parent",
         [] {
             SceneObject* p = SceneObject::Create("P");
             p->AddComponent<Recorder>();
             SceneObject* c = SceneObject::Create("C", p);
             c->AddComponent<Recorder>();
             p->SetActive(false);
             p->SetActive(true);
         },
         {"P.created", "P.enabled", "C.created", "C.enabled", "P.disabled", "C.disabled", "P.enabled", "C.enabled"}},
        {"destroyed during an update is not updated again",
         [] {
             SceneObject* a = SceneObject::Create("A");
             SceneObject* b = SceneObject::Create("B");
             Handle<SceneObject> hb = b;
             a->AddComponent<Recorder>()->onFrame = [hb](Recorder&) { Destroy(hb.get()); };
             b->AddComponent<Recorder>();
             Frame();
             Frame();
         },
         {"A.created", "A.enabled", "B.created", "B.enabled", "--", "A.first", "B.first", "A.frame", "A.late",
          "B.disabled", "B.destroying", "--", "A.frame", "A.late"}},
        {"destroyed with its scene; kept objects survive",
         [] {
             Scenes::LoadNow("One");
             SceneObject* k = SceneObject::Create("K");
             k->AddComponent<Recorder>();
             KeepAcrossScenes(k);
             Frame();
             Scenes::Load("Two");  // carried out at the end of the next frame
             Frame();
             Frame();
         },
         {"OneRoot.created", "OneRoot.enabled", "K.created", "K.enabled", "--", "OneRoot.first", "K.first",
          "OneRoot.frame", "K.frame", "OneRoot.late", "K.late", "--", "OneRoot.frame", "K.frame", "OneRoot.late",
          "K.late", "OneRoot.disabled", "OneRoot.destroying", "TwoRoot.created", "TwoRoot.enabled", "--",
          "TwoRoot.first", "K.frame", "TwoRoot.frame", "K.late", "TwoRoot.late"}},
        {"quit: quit hooks first, then every object goes",
         [] {
             SceneObject::Create("A")->AddComponent<Recorder>();
             Frame();
             World::instance().SendPause(true);
             World::instance().SendPause(false);
             World::instance().Quit();
         },
         {"A.created", "A.enabled", "--", "A.first", "A.frame", "A.late", "A.paused", "A.resumed", "A.quit",
          "A.disabled", "A.destroying"}},
    };
    for (const Case& c : cases) {
        SetUp();
        c.run();
        EXPECT_EQ(Take(), c.expected) << c.name;
        TearDown();
    }
}

TEST_F(LifecycleTest, FirstFrameHookWaitsForEnabling) {
    SceneObject* a = SceneObject::Create("A");
    Recorder* r = a->AddComponent<Recorder>();
    r->SetEnabled(false);
    Frame();
    Frame();
    r->SetEnabled(true);
    Frame();
    EXPECT_EQ(Take(), (Log{"A.created", "A.enabled", "A.disabled", "--", "--", "A.enabled", "--", "A.first", "A.frame",
                           "A.late"}));
}

TEST_F(LifecycleTest, HandleReadsEmptyAfterDestructionAndSlotReuse) {
    SceneObject* a = SceneObject::Create("A");
    Handle<SceneObject> ha = a;
    Handle<Recorder> hr = a->AddComponent<Recorder>();
    Destroy(a);
    EXPECT_TRUE(ha) << "destruction waits for the end of the frame";
    Frame();
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hr);
    EXPECT_THROW((void)ha->name(), EmptyHandleError);

    // The freed slots are reused at once; old handles must not find the newcomers.
    SceneObject* b = SceneObject::Create("B");
    b->AddComponent<Recorder>();
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hr);
    EXPECT_EQ(Handle<SceneObject>(b).get(), b);

    SceneObject* c = SceneObject::Create("C");
    Handle<SceneObject> hc = c;
    DestroyImmediate(c);
    EXPECT_FALSE(hc);
}

TEST_F(LifecycleTest, DuplicateDestroyedFromItsCreationHookStillFinishesTheHook) {
    // The pattern singletons use: a creation hook asks for its own destruction
    // and carries on; the destruction hook runs at the frame's end.
    SceneObject* a = SceneObject::Create("A");
    auto r = std::make_unique<Recorder>();
    r->onCreated = [](Recorder& self) {
        Destroy(self.sceneObject());
        g_log.push_back("after destroy request");
    };
    a->AddComponent(std::move(r));
    Frame();
    // It never got its enabled hook (destruction was already pending), so it gets no disabled hook either.
    EXPECT_EQ(Take(), (Log{"A.created", "after destroy request", "--", "A.destroying"}));
}

TEST(Hierarchy, ReparentKeepsOrResetsWorldPlacement) {
    World::instance().Reset();
    SceneObject* parent = SceneObject::Create("P");
    parent->transform()->SetPosition({10, 5, 0});
    parent->transform()->SetLocalEulerAngles({0, 0, 90});
    parent->transform()->SetLocalScale({2, 2, 1});
    SceneObject* child = SceneObject::Create("C");
    child->transform()->SetPosition({12, 5, 0});

    child->SetParent(parent, true);
    Vec3 p = child->transform()->position();
    EXPECT_NEAR(p.x, 12, 1e-4);
    EXPECT_NEAR(p.y, 5, 1e-4);
    Vec3 local = child->transform()->localPosition();  // (2,0) undone by a quarter turn and a scale of 2
    EXPECT_NEAR(local.x, 0, 1e-4);
    EXPECT_NEAR(local.y, -1, 1e-4);
    EXPECT_NEAR(child->transform()->lossyScale().x, 1, 1e-4);

    SceneObject* other = SceneObject::Create("O");
    other->SetParent(parent, false);
    EXPECT_EQ(other->transform()->localPosition(), (Vec3{0, 0, 0}));
    EXPECT_NEAR(other->transform()->position().x, 10, 1e-4);
    EXPECT_NEAR(other->transform()->eulerAngles().z, 90, 1e-3);

    EXPECT_EQ(parent->childCount(), 2u);
    other->SetSiblingIndex(0);
    EXPECT_EQ(parent->GetChild(0), other);
    EXPECT_EQ(other->path(), "P/O");
    EXPECT_EQ(parent->FindChild("C"), child);
    EXPECT_THROW(parent->SetParent(child), std::invalid_argument);
    World::instance().Reset();
}

class Marker : public Component {};
class SpecialMarker : public Marker {};

TEST(Finding, OnObjectInParentsInChildrenAndInLoadedScenes) {
    World::instance().Reset();
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* mid = SceneObject::Create("Mid", root);
    SceneObject* leaf = SceneObject::Create("Leaf", mid);
    auto* m = root->AddComponent<Marker>();
    auto* s = leaf->AddComponent<SpecialMarker>();
    SceneObject* off = SceneObject::Create("Off");
    off->AddComponent<Marker>();
    off->SetActive(false);

    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), s) << "the object itself comes first";
    EXPECT_EQ(mid->GetComponentInParent<Marker>(), m);
    EXPECT_EQ(root->GetComponentInChildren<SpecialMarker>(), s);
    EXPECT_EQ(off->GetComponentInChildren<Marker>(), nullptr) << "inactive skipped by default";
    EXPECT_NE(off->GetComponentInChildren<Marker>(true), nullptr);
    auto all = FindAllActive<Marker>();
    ASSERT_EQ(all.size(), 2u) << "derived types count; inactive objects do not";
    EXPECT_EQ(all[0], m);
    EXPECT_EQ(FindFirstActive<SpecialMarker>(), s);
    World::instance().Reset();
}

}  // namespace
