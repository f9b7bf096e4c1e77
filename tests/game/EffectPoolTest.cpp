/*
 * Exercises a PoolController built from authored content: how it fills its entries with hidden
 * copies, hands them out, grows and takes them back. SetUp creates the controller and collects log
 * text in `lines`; the tests then make requests and compare the returned pointers with the
 * controller's own lists, and several also count warnings or errors. Entries are addressed by
 * position, so the expected indices and counts depend on the order and sizes in the template
 * asset.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "game/PoolController.h"

#include "CleanWorldTest.h"

namespace {

using Engine::Handle;
using Engine::LogLevel;
using Engine::Quat;
using Engine::SceneObject;
using Engine::Vec3;

bool Near(Vec3 a, Vec3 b) {
    return Engine::NearlyEqual(a.x, b.x) && Engine::NearlyEqual(a.y, b.y) && Engine::NearlyEqual(a.z, b.z);
}
// Expects unit quaternions: equal ones have a dot product of 1 and negated ones -1, so the
// absolute value accepts both.
bool Near(Quat a, Quat b) {
    // q and -q are the same rotation.
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    return Engine::NearlyEqual(std::fabs(dot), 1.0f);
}

// The authored controller (templates/Effects) has, in order: TakeDamage with five
// sparks, None with no template, TakeDamage again with two smokes.
class EffectPoolTest : public CleanWorldTest {
protected:
    void SetUp() override {
        CleanWorldTest::SetUp();
        Engine::RegisterBuiltInComponents();
        RegisterEffectPoolTypes();
        PoolController::ResetForTests();
        // The content root outlives the fixture, so the previous one is kept for TearDown to
        // restore.
        _oldRoot = Engine::Content::root();
        Engine::Content::SetRoot(std::filesystem::path(TEST_CONTENT_DIR) / "effectpool");
        Engine::Scenes::CreateEmpty("Effects");
        // Added before the controller is instantiated, so that messages logged while the pools
        // fill are captured; the creation test counts one of them.
        _sink = Engine::Log::AddSink([this](LogLevel level, std::string_view text) {
            if (level != LogLevel::Debug) lines.push_back({level, std::string(text)});
        });
        auto* effects = Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/Effects");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // `controller` without checking it. TearDown still runs.
        ASSERT_NE(effects, nullptr);
        controller = Engine::Instantiate(effects)->GetComponent<PoolController>();
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override {
        CleanWorldTest::TearDown();
        // The sink's lambda captures this fixture and must be gone before the fixture is
        // destroyed.
        Engine::Log::RemoveSink(_sink);
        PoolController::ResetForTests();
        Engine::Content::SetRoot(_oldRoot);
    }

    // Gives the controller's live list, not a snapshot: growth shows at once, and iterators into
    // it must not be kept across a request that may append.
    const std::vector<Handle<SceneObject>>& Copies(size_t entry) const {
        return controller->poolObjects()[entry].lstObjectWasPool;
    }
    // Matches the whole text, not a part of it.
    int Count(LogLevel level, const std::string& text) const {
        int n = 0;
        for (const auto& [l, t] : lines) n += (l == level && t == text);
        return n;
    }
    int Count(LogLevel level) const {
        int n = 0;
        for (const auto& line : lines) n += line.first == level;
        return n;
    }
    SceneObject* Request(Vec3 pos = {}) { return controller->GetObjectByType(TypeVFX::TakeDamage, pos, Quat::Identity()); }

    PoolController* controller = nullptr;
    std::vector<std::pair<LogLevel, std::string>> lines;

private:
    std::filesystem::path _oldRoot;
    int _sink = 0;
};

TEST_F(EffectPoolTest, CreationFillsEveryEntryWithHiddenCopiesAtTheOriginUnderTheController) {
    // Both entries of the doubled kind are filled; the broken one is reported
    // and does not stop the entry after it.
    const std::pair<size_t, size_t> expected[] = {{0, 5}, {1, 0}, {2, 2}};
    // Each pair is an entry index and its copy count. {1, 0} requires the entry without a template
    // to exist with an empty list.
    for (auto [entry, count] : expected) {
        ASSERT_EQ(Copies(entry).size(), count) << "entry " << entry;
        for (const auto& copy : Copies(entry)) {
            ASSERT_TRUE(copy);
            EXPECT_FALSE(copy->activeSelf());
            EXPECT_EQ(copy->parent(), controller->sceneObject());
            // The template's own placement (3, 4) and 45 degrees is not used.
            EXPECT_TRUE(Near(copy->transform()->position(), Vec3{}));
            EXPECT_TRUE(Near(copy->transform()->rotation(), Quat::Identity()));
        }
    }
    EXPECT_EQ(Count(LogLevel::Error), 1);
    EXPECT_EQ(Count(LogLevel::Warning), 0);
}

TEST_F(EffectPoolTest, ServesItsCopiesInListOrderThenGrowsWithAWarning) {
    // Differs from the identity rotation the copies start with, so a request that ignored its
    // rotation would fail.
    const Quat turned = Quat::FromEuler({0, 0, 90});
    // Nothing is hidden between requests, so each one must move on to the next index: the third
    // gets Copies(0)[2], placed at (2, 2, 0).
    for (size_t i = 0; i < 5; ++i) {
        Vec3 pos{float(i), 2, 0};
        SceneObject* copy = controller->GetObjectByType(TypeVFX::TakeDamage, pos, turned);
        // Only the first entry of the kind serves requests.
        EXPECT_EQ(copy, Copies(0)[i].get()) << i;
        EXPECT_TRUE(copy->activeSelf());
        EXPECT_TRUE(Near(copy->transform()->position(), pos));
        EXPECT_TRUE(Near(copy->transform()->rotation(), turned));
    }
    EXPECT_EQ(Count(LogLevel::Warning), 0);

    // All five copies are in use, so this request has to append a sixth at index 5 and show,
    // parent and place it in the same call.
    SceneObject* sixth = controller->GetObjectByType(TypeVFX::TakeDamage, {7, 8, 0}, turned);
    ASSERT_EQ(Copies(0).size(), 6u);
    EXPECT_EQ(sixth, Copies(0)[5].get());
    EXPECT_TRUE(sixth->activeSelf());
    EXPECT_EQ(sixth->parent(), controller->sceneObject());
    EXPECT_TRUE(Near(sixth->transform()->position(), {7, 8, 0}));
    EXPECT_TRUE(Near(sixth->transform()->rotation(), turned));
    EXPECT_EQ(Count(LogLevel::Warning, "INIT POOL INSTACE = TakeDamage"), 1);
    // The other entry of this kind still has two hidden copies, yet it is not used as a reserve
    // when the first one runs out.
    EXPECT_EQ(Copies(2).size(), 2u);
    for (const auto& smoke : Copies(2)) EXPECT_FALSE(smoke->activeSelf());
}

TEST_F(EffectPoolTest, HiddenCopiesReturnToThePool) {
    // Indices 0 to 2 are now in use. Hiding index 1 makes it the first free copy, ahead of index
    // 3, which was never handed out.
    for (int i = 0; i < 3; ++i) Request();
    // An effect that hides itself is free again, ahead of later copies.
    Copies(0)[1]->SetActive(false);
    EXPECT_EQ(Request(), Copies(0)[1].get());

    controller->HidePool(TypeVFX::TakeDamage);
    for (const auto& copy : Copies(0)) EXPECT_FALSE(copy->activeSelf());
    // The search starts again at index 0 instead of continuing after the copy served last.
    EXPECT_EQ(Request(), Copies(0)[0].get());
    EXPECT_EQ(Count(LogLevel::Warning), 0);
}

TEST_F(EffectPoolTest, HidePoolHidesTheKindsPoolAndHideAllPoolEveryEntry) {
    Request();
    // A copy of the second, unused entry of the same kind shown by content.
    Copies(2)[0]->SetActive(true);

    controller->HidePool(TypeVFX::TakeDamage);
    EXPECT_FALSE(Copies(0)[0]->activeSelf());
    EXPECT_TRUE(Copies(2)[0]->activeSelf());

    // HidePool left entry 0 hidden, so a copy is shown again to give HideAllPool something to hide
    // in both entries.
    Request();
    controller->HideAllPool();
    EXPECT_FALSE(Copies(0)[0]->activeSelf());
    EXPECT_FALSE(Copies(2)[0]->activeSelf());
}

TEST_F(EffectPoolTest, KindsWithoutAPoolFailWithAMissingKeyError) {
    for (TypeVFX kind : {static_cast<TypeVFX>(7), static_cast<TypeVFX>(-1)}) {
        EXPECT_THROW(controller->GetObjectByType(kind, {}, Quat::Identity()), MissingPoolError);
        EXPECT_THROW(controller->HidePool(kind), MissingPoolError);
    }
    EXPECT_NO_THROW(controller->HideAllPool());
    // The entry without a template is registered but cannot make a copy.
    EXPECT_THROW(controller->GetObjectByType(TypeVFX::None, {}, Quat::Identity()), std::invalid_argument);
}

TEST_F(EffectPoolTest, CopiesDestroyedFromOutsideStayListedAndAreSkipped) {
    // This copy is gone at once, while the next one is only marked; both must be passed over
    // before the frame ends.
    Engine::DestroyImmediate(Copies(0)[0].get());
    // Marked for destruction this frame: already out of use.
    Engine::Destroy(Copies(0)[1].get());
    EXPECT_EQ(Request(), Copies(0)[2].get());
    EXPECT_NO_THROW(controller->HideAllPool());
    EXPECT_NO_THROW(controller->HidePool(TypeVFX::TakeDamage));
    Engine::World::instance().Step();

    // Dead copies keep their slots, so the indices of the live ones do not shift.
    ASSERT_EQ(Copies(0).size(), 5u);
    EXPECT_FALSE(Copies(0)[0]);
    EXPECT_FALSE(Copies(0)[1]);
    EXPECT_EQ(Request(), Copies(0)[2].get());
    EXPECT_EQ(Request(), Copies(0)[3].get());
    EXPECT_EQ(Request(), Copies(0)[4].get());
    EXPECT_EQ(Count(LogLevel::Warning), 0);
    // Indices 2 to 4 are in use and 0 and 1 are dead. The dead slots are not refilled: the new
    // copy is appended as the sixth.
    Request();
    EXPECT_EQ(Copies(0).size(), 6u);
    EXPECT_EQ(Count(LogLevel::Warning, "INIT POOL INSTACE = TakeDamage"), 1);
}

TEST_F(EffectPoolTest, InstanceCopiesKindCountAndTemplateOnly) {
    PoolObject pool = controller->poolObjects()[0];
    // Unlike the default of 5, so a copied count can be told from a default one. `pool` is a copy,
    // which leaves the controller's entry alone.
    pool.initCreate = 9;
    ASSERT_TRUE(pool.objectPool);
    // The source needs a name for the empty name of the result to prove anything.
    ASSERT_FALSE(pool.name.empty());

    PoolObject made = PoolObject::instance(pool);
    EXPECT_EQ(made.typePool, TypeVFX::TakeDamage);
    EXPECT_EQ(made.initCreate, 9);
    EXPECT_EQ(made.objectPool, pool.objectPool);
    EXPECT_TRUE(made.name.empty());
    EXPECT_TRUE(made.lstObjectWasPool.empty());
    EXPECT_EQ(PoolObject{}.initCreate, 5);
    EXPECT_EQ(ToString(static_cast<TypeVFX>(3)), "3");
}

}  // namespace
