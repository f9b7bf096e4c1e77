#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Content.h"
#include "engine/ContentError.h"
#include "engine/FieldVisitor.h"
#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/World.h"

using namespace Engine;

namespace {

// Records its hooks, and what its partner held when its creation hook ran.
class Counter : public Component {
    ENGINE_COMPONENT(InstantiateTest.Counter)
    int value = 0;
    Handle<Counter> partner;
    Handle<SceneObject> other;
    int created = 0;
    int enabledCount = 0;
    int partnerValueAtCreation = -1;

    void BindFields(FieldVisitor& v) override {
        v.Field("value", value);
        v.Field("partner", partner);
        v.Field("other", other);
    }

protected:
    void OnCreated() override {
        ++created;
        if (partner) partnerValueAtCreation = partner->value;
    }
    void OnEnabled() override { ++enabledCount; }
};

class NotRegistered : public Component {};

void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

class InstantiateTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::instance().Reset();
        Log::SetFileEnabled(false);
        ComponentRegistry::Register<Counter>();
        Content::Initialise(TEST_CONTENT_DIR);
        Scenes::CreateEmpty("Test");
        pair = Resources::LoadAsset<ObjectTemplate>("templates/Pair");
        ASSERT_NE(pair, nullptr);
    }
    void TearDown() override {
        World::instance().Reset();
        Log::SetFileEnabled(true);
    }

    static Counter* CounterOf(SceneObject* root, const char* child) { return root->FindChild(child)->GetComponent<Counter>(); }

    ObjectTemplate* pair = nullptr;
};

TEST_F(InstantiateTest, CopiesOfATemplateAreIndependentAndReferToThemselves) {
    SceneObject* first = Instantiate(pair);
    SceneObject* second = Instantiate(pair);
    ASSERT_NE(first, second);
    for (SceneObject* copy : {first, second}) {
        Counter* a = CounterOf(copy, "A");
        Counter* b = CounterOf(copy, "B");
        EXPECT_EQ(a->partner.get(), b);
        EXPECT_EQ(b->partner.get(), a);
        EXPECT_EQ(a->other.get(), copy->FindChild("B"));
    }
    CounterOf(first, "A")->value = 99;
    EXPECT_EQ(CounterOf(second, "A")->value, 1);
    EXPECT_EQ(Scenes::active().rootCount(), 2u);
}

TEST_F(InstantiateTest, HooksRunOnceTheWholeCopyIsWired) {
    SceneObject* copy = Instantiate(pair);
    Counter* a = CounterOf(copy, "A");
    Counter* b = CounterOf(copy, "B");
    // A's hook runs first, and B's fields are already in place by then.
    EXPECT_EQ(a->partnerValueAtCreation, 2);
    EXPECT_EQ(b->partnerValueAtCreation, 1);
    EXPECT_EQ(a->created, 1);
    EXPECT_EQ(a->enabledCount, 1);
}

TEST_F(InstantiateTest, InactiveTemplateRootWaitsForActivation) {
    auto* sleeper = Resources::LoadAsset<ObjectTemplate>("templates/Sleeper");
    ASSERT_NE(sleeper, nullptr);
    SceneObject* copy = Instantiate(sleeper);
    Counter* own = copy->GetComponent<Counter>();
    Counter* kid = CounterOf(copy, "Kid");
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(own->value, 3);
    EXPECT_EQ(own->created + kid->created, 0);
    copy->SetActive(true);
    EXPECT_EQ(own->created, 1);
    EXPECT_EQ(kid->created, 1);
    EXPECT_EQ(kid->enabledCount, 1);
}

TEST_F(InstantiateTest, TemplatePlacementFollowsParentAndKeepFlag) {
    // The template's root sits at (1,2,3) turned 90 degrees about z; its child B at local (0,1,0).
    struct Case {
        const char* what;
        bool underParent;
        bool keepWorld;
        Vec3 rootWorld, childWorld;
    };
    const Case cases[] = {
        {"no parent", false, false, {1, 2, 3}, {0, 2, 3}},
        {"local under parent", true, false, {12, 4, 6}, {10, 4, 6}},
        {"world kept under parent", true, true, {1, 2, 3}, {0, 2, 3}},
    };
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform()->SetLocalPosition({10, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* copy = Instantiate(pair, c.underParent ? parent : nullptr, c.keepWorld);
        EXPECT_EQ(copy->parent(), c.underParent ? parent : nullptr);
        ExpectNear(copy->transform()->position(), c.rootWorld);
        ExpectNear(copy->FindChild("B")->transform()->position(), c.childWorld);
    }
}

TEST_F(InstantiateTest, CopyOfALiveObjectCarriesStateRemapsInsideKeepsOutside) {
    SceneObject* outside = SceneObject::Create("Outside");
    SceneObject* original = Instantiate(pair);
    Counter* a = CounterOf(original, "A");
    a->value = 42;
    a->other = outside;
    CounterOf(original, "B")->value = 7;
    original->FindChild("B")->SetActive(false);
    auto* extra = original->AddComponent<Counter>();  // added in code, still copyable by its type name
    extra->partner = a;
    extra->SetEnabled(false);

    SceneObject* copy = Instantiate(original);
    ASSERT_NE(copy, original);
    Counter* ca = CounterOf(copy, "A");
    Counter* cb = copy->FindChild("B")->GetComponent<Counter>();
    EXPECT_EQ(ca->value, 42);
    EXPECT_EQ(cb->value, 7);
    EXPECT_EQ(ca->other.get(), outside);  // outside the copied subtree: unchanged
    EXPECT_EQ(ca->partner.get(), cb);     // inside: the copy's own
    EXPECT_EQ(cb->partner.get(), ca);
    EXPECT_FALSE(copy->FindChild("B")->activeSelf());

    std::vector<Counter*> rootCounters;
    copy->GetComponents(rootCounters);
    ASSERT_EQ(rootCounters.size(), 1u);
    EXPECT_EQ(rootCounters[0]->partner.get(), ca);
    EXPECT_FALSE(rootCounters[0]->enabled());
    // The copy's hooks saw a finished copy, with the changed values.
    EXPECT_EQ(ca->created, 1);
    EXPECT_EQ(ca->partnerValueAtCreation, 7);  // its partner is inactive, but its fields are set
    EXPECT_EQ(cb->created, 0);
    EXPECT_EQ(rootCounters[0]->partnerValueAtCreation, 42);
}

TEST_F(InstantiateTest, CopyOfANestedObjectKeepsItsWorldPlacementUnlessParentedLocally) {
    SceneObject* holder = Instantiate(pair);
    SceneObject* b = holder->FindChild("B");  // world (0,2,3), local (0,1,0)
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform()->SetLocalPosition({10, 0, 0});

    SceneObject* loose = Instantiate(b);
    EXPECT_EQ(loose->parent(), nullptr);
    ExpectNear(loose->transform()->position(), {0, 2, 3});
    ExpectNear(loose->transform()->eulerAngles(), {0, 0, 90});
    ExpectNear(Instantiate(b, parent)->transform()->localPosition(), {0, 1, 0});
    ExpectNear(Instantiate(b, parent, true)->transform()->position(), {0, 2, 3});
}

TEST_F(InstantiateTest, FailedCopiesLeaveNothingBehind) {
    SceneObject* original = SceneObject::Create("Odd");
    original->AddComponent<NotRegistered>();
    size_t before = Scenes::active().rootCount();
    try {
        Instantiate(original);
        ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("NotRegistered"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Scenes::active().rootCount(), before);

    // The load-time check cannot see what an object id will hold; the copy can.
    auto* bad = Resources::LoadAsset<ObjectTemplate>("templates/BadPartner");
    ASSERT_NE(bad, nullptr);
    try {
        Instantiate(bad);
        ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("BadPartner.json: template.children[0].components[0].fields.partner: "), std::string::npos)
            << message;
        EXPECT_NE(message.find("has no InstantiateTest.Counter"), std::string::npos) << message;
    }
    EXPECT_EQ(Scenes::active().rootCount(), before);
    EXPECT_THROW(Instantiate(static_cast<const ObjectTemplate*>(nullptr)), std::invalid_argument);
}

TEST_F(InstantiateTest, MalformedTemplateIsRejectedWhenLoaded) {
    std::vector<std::string> errors;
    int sink = Log::AddSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    EXPECT_EQ(Resources::LoadAsset<ObjectTemplate>("templates/Typo"), nullptr);
    Log::RemoveSink(sink);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Typo.json: template.children[0].components[0].fields.valeu: unknown field"),
              std::string::npos)
        << errors[0];
}

}  // namespace
