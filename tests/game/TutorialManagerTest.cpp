/*
 * Checks how TutorialManager shows, places, animates and hides a tutorial frame, using a real
 * engine world stepped by a virtual clock. The fixture resets the state that outlives a test
 * (world, time, tweens, singleton, popup root) and then builds the scene through MakePopupLayer
 * and MakeManager. Tests that need a popup layer create it before calling ShowTutorial, because
 * the frame is moved under it during that call. Animation is checked by counting frames, so the
 * expected scales depend on the fixed step of 1/60 second set in SetUp.
 */
#include <gtest/gtest.h>

#include <span>

#include "engine/FieldVisitor.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/UIPopupHelper.h"
#include "framework/core/UIPopupRootSetter.h"
#include "game/TutorialManager.h"
#include "tween/Tween.h"

namespace {

using Korvel::Framework::UIPopupHelper;

// Sets the manager's authored fields as the content loader would.
class TutorialFields : public Engine::FieldVisitor {
public:
    TutorialFields(Engine::SceneObject* tutorial, bool skip) : _tutorial(tutorial), _skip(skip) {}
    void Field(const char* name, bool& value) override {
        // Wrapping the name in a string_view compares characters; comparing the raw pointers would
        // test addresses instead.
        if (std::string_view(name) == "_skipTutorial") value = _skip;
    }
    void Field(const char*, int&) override {}
    void Field(const char*, float&) override {}
    void Field(const char*, double&) override {}
    void Field(const char*, std::string&) override {}
    void Field(const char*, Engine::Vec2&) override {}
    void Field(const char*, Engine::Vec3&) override {}
    void Field(const char*, Engine::Color&) override {}
    using Engine::FieldVisitor::Field;
    // The slot is typed only as Object, so the accepts check keeps a frame of the wrong type from
    // being bound. On a mismatch the target keeps its old value.
    void Reference(const char* name, Engine::Object*& target, const Engine::ReferenceType& type) override {
        if (std::string_view(name) == "_tutorial" && type.accepts(_tutorial)) target = _tutorial;
    }
    void Enum(const char*, int&, std::span<const Engine::EnumEntry>) override {}
    // Returning false declines the list, so the size is left untouched.
    bool BeginList(const char*, size_t&) override { return false; }
    void EndList() override {}
    bool BeginRecord(const char*) override { return false; }
    void EndRecord() override {}

private:
    // Not owned; the world that created the frame owns it, and this visitor lives only for the
    // BindFields call.
    Engine::SceneObject* _tutorial;
    bool _skip;
};

// A popup layer and a manager whose frame has five children, the last the marker.
class TutorialManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        // Each Step then advances 1/60 second whatever the machine's speed, so 90 steps are 1.5
        // seconds.
        Engine::TimeControl::UseVirtualClock(true, 1 / 60.f);
        Tween::Reset();
        TutorialManager::ResetForTests();
        // Leaves no popup root by default, which the test without a layer relies on.
        UIPopupHelper::SetPopupRoot(nullptr);
    }
    void TearDown() override {
        Tween::Reset();
        Engine::World::instance().Reset();
        TutorialManager::ResetForTests();
        UIPopupHelper::SetPopupRoot(nullptr);
    }

    void MakePopupLayer() {
        Engine::SceneObject* layer = Engine::SceneObject::Create("PopupLayer");
        Engine::RectTransform::Ensure(layer);
        layer->AddComponent<Korvel::Framework::UIPopupRootSetter>();
        popupLayer = layer->transform();
    }

    // Built inactive so the authored fields are in place before the creation hook.
    void MakeManager(bool skip = false) {
        Engine::SceneObject* object = Engine::SceneObject::Create("TutorialManager");
        object->SetActive(false);
        frame = Engine::SceneObject::Create("Frame", object);
        Engine::RectTransform::Ensure(frame);
        // A scale other than 1 lets the show test prove that ShowTutorial sets it back to 1.
        frame->transform()->SetLocalScale({2, 2, 2});
        // Each pass overwrites marker, so after the loop it points to the fifth child, the one the
        // manager is expected to pulse.
        for (int i = 0; i < 5; ++i) marker = Engine::SceneObject::Create("Part", frame)->transform();
        manager = object->AddComponent<TutorialManager>();
        TutorialFields fields(frame, skip);
        manager->BindFields(fields);
        // Activation comes last because it triggers the creation hook, which needs _tutorial and
        // _skipTutorial already bound.
        object->SetActive(true);
    }

    static void StepFrames(int frames) {
        for (int i = 0; i < frames; ++i) Engine::World::instance().Step();
    }

    Engine::Transform* popupLayer = nullptr;
    Engine::SceneObject* frame = nullptr;
    Engine::Transform* marker = nullptr;
    TutorialManager* manager = nullptr;
};

TEST_F(TutorialManagerTest, CreationHidesTheFrameAndRegistersTheSingleton) {
    MakeManager();
    EXPECT_FALSE(frame->activeSelf());
    EXPECT_EQ(TutorialManager::instance(), manager);
}

// One vertical placement: y is a downward offset from the requested height of 40, and counts only
// when deviated is true.
struct ShowCase {
    bool deviated;
    float y;
    float expectedFrameY;
};

class TutorialShowTest : public TutorialManagerTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(TutorialShowTest, FramesTheRectangleUnderThePopupLayer) {
    const ShowCase c = GetParam();
    MakePopupLayer();
    MakeManager();
    manager->ShowTutorial({30, 40, 5}, 200, 90, c.deviated, c.y);

    EXPECT_TRUE(frame->activeSelf());
    EXPECT_EQ(frame->transform()->parent(), popupLayer);
    Engine::Vec3 framePos = frame->transform()->position();
    EXPECT_NEAR(framePos.x, 30, 1e-3f);
    EXPECT_NEAR(framePos.y, c.expectedFrameY, 1e-3f);
    EXPECT_FLOAT_EQ(frame->transform()->localScale().x, 1);
    // The size is read from the rect, not the scale, so 200 by 90 must come from resizing the
    // frame.
    Engine::Rect rect = Engine::RectTransform::Of(frame)->rect();
    EXPECT_FLOAT_EQ(rect.w, 200);
    EXPECT_FLOAT_EQ(rect.h, 90);

    // The marker sits a quarter of the width right and a third of the height
    // up from the frame as lowered, on the z = 0 plane.
    Engine::Vec3 markerPos = marker->position();
    // With a width of 200 the quarter is 50, giving x = 80; with a height of 90 the third is 30.
    // The requested z of 5 must not carry over to the marker.
    EXPECT_NEAR(markerPos.x, 30 + 50, 1e-3f);
    EXPECT_NEAR(markerPos.y, c.expectedFrameY + 30, 1e-3f);
    EXPECT_NEAR(markerPos.z, 0, 1e-3f);
}

// Not deviated ignores the 25 and stays at 40; deviated gives 40 - 25 = 15; a negative offset
// raises the frame, 40 - (-10) = 50. The marker then sits at y = 70, 45 and 80.
INSTANTIATE_TEST_SUITE_P(Deviation, TutorialShowTest,
                         ::testing::Values(ShowCase{false, 25, 40}, ShowCase{true, 25, 15}, ShowCase{true, -10, 50}));

TEST_F(TutorialManagerTest, MarkerPulsesToEightTenthsAndBackWithoutEnd) {
    MakePopupLayer();
    MakeManager();
    manager->ShowTutorial({0, 0, 0}, 100, 100, false, 0);
    // One leg of the pulse takes 90 frames, from 1 down to 0.8. That averages about 0.0022 a
    // frame, so the 0.01 tolerance absorbs a few frames of drift but not a wrong duration.
    StepFrames(90);
    EXPECT_NEAR(marker->localScale().x, 0.8f, 0.01f);
    EXPECT_NEAR(marker->localScale().y, 0.8f, 0.01f);
    StepFrames(90);
    EXPECT_NEAR(marker->localScale().x, 1.0f, 0.01f);
    // Frame 225 is half-way through the second descent, so 0.9 shows that the pulse repeats after
    // its first round trip. Reading z here also shows that the depth axis is scaled.
    StepFrames(45);
    EXPECT_NEAR(marker->localScale().z, 0.9f, 0.01f);
}

TEST_F(TutorialManagerTest, ShowingAgainReplacesThePulse) {
    MakePopupLayer();
    MakeManager();
    manager->ShowTutorial({0, 0, 0}, 100, 100, false, 0);
    StepFrames(45);  // the marker is half-way down
    manager->ShowTutorial({0, 0, 0}, 100, 100, false, 0);
    // SetUp cleared all tweens, so exactly one live tween means the first pulse was stopped, not
    // left running beside the second.
    EXPECT_EQ(Tween::liveCount(), 1u);
    EXPECT_FLOAT_EQ(marker->localScale().x, 1);
    // The new pulse reaches 0.8 after its own 90 frames. Had the old one continued, it would be at
    // frame 135, back up near 0.9.
    StepFrames(90);
    EXPECT_NEAR(marker->localScale().x, 0.8f, 0.01f);
}

TEST_F(TutorialManagerTest, HideReturnsTheFrameToTheManager) {
    MakePopupLayer();
    MakeManager();
    manager->ShowTutorial({0, 0, 0}, 100, 100, false, 0);
    manager->HideTutorial();
    EXPECT_FALSE(frame->activeSelf());
    EXPECT_EQ(frame->transform()->parent(), manager->transform());
}

TEST_F(TutorialManagerTest, SkippedTutorialStaysHidden) {
    MakePopupLayer();
    MakeManager(true);
    manager->ShowTutorial({0, 0, 0}, 100, 100, false, 0);
    EXPECT_FALSE(frame->activeSelf());
    EXPECT_EQ(frame->transform()->parent(), manager->transform());
    // A skipped show must return before starting a pulse, not merely keep the frame inactive.
    EXPECT_EQ(Tween::liveCount(), 0u);
}

TEST_F(TutorialManagerTest, WithoutAPopupLayerTheFrameIsShownWhereItIs) {
    MakeManager();
    manager->ShowTutorial({10, 20, 0}, 100, 100, false, 0);
    EXPECT_TRUE(frame->activeSelf());
    // With no popup root the frame keeps its parent but is still activated and positioned.
    EXPECT_EQ(frame->transform()->parent(), manager->transform());
    EXPECT_NEAR(frame->transform()->position().y, 20, 1e-3f);
}

TEST_F(TutorialManagerTest, DestroyingTheManagerStopsThePulse) {
    MakePopupLayer();
    MakeManager();
    manager->ShowTutorial({0, 0, 0}, 100, 100, false, 0);
    // The frame now hangs under the popup layer, so it is no longer a child of the object being
    // destroyed, and the manager's own teardown has to end the pulse.
    Engine::DestroyImmediate(manager->sceneObject());
    EXPECT_EQ(Tween::liveCount(), 0u);
    // Stepping on after the destruction would expose any update still reaching for the destroyed
    // manager.
    StepFrames(2);
}

}  // namespace
