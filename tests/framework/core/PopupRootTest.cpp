/*
 * Checks how the popup root is set, replaced and forgotten. Creating a UIPopupRootSetter on an
 * object makes that object's transform the root held by UIPopupHelper. That root is static and
 * outlasts a single test, so the fixture clears it together with the world both before and after
 * each one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "framework/core/UIPopupHelper.h"
#include "framework/core/UIPopupRootSetter.h"

namespace {

using Korvel::Framework::UIPopupHelper;
using Korvel::Framework::UIPopupRootSetter;

class PopupRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        Engine::TimeControl::UseVirtualClock(true, 1 / 60.f);
        UIPopupHelper::SetPopupRoot(nullptr);
    }
    void TearDown() override {
        UIPopupHelper::SetPopupRoot(nullptr);
        Engine::World::instance().Reset();
    }
};

TEST_F(PopupRootTest, SetterMarksItsTransformWhenCreatedAndTheLatestWins) {
    EXPECT_EQ(UIPopupHelper::popupRoot(), nullptr);

    Engine::SceneObject* first = Engine::SceneObject::Create("Canvas");
    first->AddComponent<UIPopupRootSetter>();
    EXPECT_EQ(UIPopupHelper::popupRoot(), first->transform());

    // Authored content is built inactive: the mark follows the creation hook,
    // not the adding.
    Engine::SceneObject* second = Engine::SceneObject::Create("OtherCanvas");
    second->SetActive(false);
    second->AddComponent<UIPopupRootSetter>();
    EXPECT_EQ(UIPopupHelper::popupRoot(), first->transform());
    second->SetActive(true);
    EXPECT_EQ(UIPopupHelper::popupRoot(), second->transform());
}

// Nobody resets the root here: the getter itself must report null rather than a pointer to the
// destroyed transform.
TEST_F(PopupRootTest, DestroyedRootReadsAsUnset) {
    Engine::SceneObject* canvas = Engine::SceneObject::Create("Canvas");
    canvas->AddComponent<UIPopupRootSetter>();
    Engine::DestroyImmediate(canvas);
    EXPECT_EQ(UIPopupHelper::popupRoot(), nullptr);
}

// Registration has to come before Create, which looks the type up by name. The cast gives null for
// a wrong type as well as for a null result, so one check covers both.
TEST_F(PopupRootTest, RegisteredUnderItsFullName) {
    Korvel::Framework::RegisterPopupRootTypes();
    std::unique_ptr<Engine::Component> made = Engine::ComponentRegistry::Create("Korvel.Framework.UIPopupRootSetter");
    EXPECT_NE(dynamic_cast<UIPopupRootSetter*>(made.get()), nullptr);
}

}  // namespace
