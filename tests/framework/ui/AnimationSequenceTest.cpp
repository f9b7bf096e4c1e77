// Animation sequences: how steps chain and where they land on the timeline,
// speed-based lengths, the enable/disable flags, loops and real-time update,
// and steps authored in content by type.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PopupTestWorld.h"
#include "engine/Content.h"
#include "engine/ContentError.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "framework/ui/AnimationSequence.h"
#include "framework/ui/AnimationSequenceSteps.h"

using namespace Korvel::Framework;
using Engine::SceneObject;
using Engine::Vec3;
using PopupTestWorld::Frames;
using PopupTestWorld::Seconds;
using AddType = AnimationSequenceStep::AddType;

namespace {

class AnimationSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = PopupTestWorld::Begin();
        Engine::RegisterUiComponents();
        RegisterAnimationSequenceTypes();
    }
    void TearDown() override { PopupTestWorld::End(); }

    // An inactive object with a sequence; Enable() builds it.
    AnimationSequence* MakeSequence() {
        // Each call points the fixture at the newest object, so Scale and Position read that one
        // even while earlier objects still exist.
        object = SceneObject::Create("Animated", canvas);
        // Has to come before the component is added. On an active object the sequence would be
        // enabled at once and build its timeline before a test had added any steps.
        object->SetActive(false);
        Engine::RectTransform::Ensure(object);
        return object->AddComponent<AnimationSequence>();
    }
    template <class Step>
    Step& Add(AnimationSequence* s) {
        auto step = std::make_unique<Step>();
        // Taken before the move, which leaves the pointer empty. It stays valid when the list
        // grows, because only the owning pointers move and not the steps.
        Step& ref = *step;
        s->steps().push_back(std::move(step));
        return ref;
    }
    Vec3 Scale() const { return object->transform()->localScale(); }
    Vec3 Position() const { return object->transform()->localPosition(); }

    SceneObject* canvas = nullptr;
    SceneObject* object = nullptr;
};

// Both steps take one second. The first runs from 1 to 2; the second is relative, so it adds 1 to
// where the first one ends and runs from 2 to 3, not from the scale the object had when it was
// built.
TEST_F(AnimationSequenceTest, EachStepStartsWhereTheStepsBeforeItLeaveTheObject) {
    AnimationSequence* s = MakeSequence();
    auto& first = Add<AnimationSequenceStepTransformScale>(s);
    first._value = {2, 2, 2};
    auto& second = Add<AnimationSequenceStepTransformScale>(s);
    second._value = {1, 1, 1};
    second._relative = true;
    object->SetActive(true);

    EXPECT_EQ(Scale(), (Vec3{3, 3, 3}));  // built: every step at its end at once
    Frames(1);
    EXPECT_NEAR(Scale().x, 1.01f, 1e-4f);  // the timeline then plays from the start
    // Together with the frame above this makes 1.5 s, the middle of the second step.
    Seconds(1.49f);
    EXPECT_NEAR(Scale().x, 2.5f, 1e-3f);  // the second step runs from 2 to 3
    Seconds(0.6f);
    EXPECT_EQ(Scale(), (Vec3{3, 3, 3}));
    EXPECT_FALSE(s->sequence());  // freed on completion by default
}

// The expected length is the distance divided by the speed: (300, 400, 0) is 500 units away, which
// takes 5 s at 100. The relative move goes from 300 to a value of 100, so it counts 200 units and
// takes 2 s. A speed of 0 gives a length of 0 and not an endless step.
TEST_F(AnimationSequenceTest, SpeedBasedStepsTakeDistanceOverSpeed) {
    enum class Kind { Move, Rotate, Alpha };
    struct Case {
        const char* name;
        Kind kind;
        // The alpha case uses only x of both.
        Vec3 from, value;
        bool relative;
        float speed;
        float seconds;
    };
    const Case cases[] = {
        {"move 500 units at 100", Kind::Move, {0, 0, 0}, {300, 400, 0}, false, 100, 5},
        // The distance is to the given value, not the value's own length.
        {"relative move", Kind::Move, {300, 0, 0}, {100, 0, 0}, true, 100, 2},
        {"rotate from no rotation", Kind::Rotate, {0, 0, 0}, {0, 0, 90}, false, 10, 0},
        {"rotate 90 degrees", Kind::Rotate, {0, 0, 45}, {0, 45, 0}, false, 45, 2},
        {"alpha 1 to 0.5", Kind::Alpha, {1, 0, 0}, {0.5f, 0, 0}, false, 0.25f, 2},
        {"speed 0", Kind::Move, {0, 0, 0}, {10, 0, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationSequence* s = MakeSequence();
        // Move and rotate steps share this base, so their speed settings are made in one place
        // below. The canvas group step does not go through it and sets the same two fields itself.
        AnimationSequenceStepAction<Engine::Transform>* transformStep = nullptr;
        if (c.kind == Kind::Move) {
            auto& step = Add<AnimationSequenceStepTransformMove>(s);
            // The start value has to be in place before the object is activated, because building
            // measures the distance from where the object is.
            object->transform()->SetLocalPosition(c.from);
            step._value = c.value;
            step._relative = c.relative;
            transformStep = &step;
        } else if (c.kind == Kind::Rotate) {
            // The expected times go by the angle between the two rotations taken as plain vectors:
            // (0, 0, 45) and (0, 45, 0) are 90 degrees apart, so 2 s at 45. From a zero vector the
            // length is 0.
            auto& step = Add<AnimationSequenceStepTransformRotate>(s);
            object->transform()->SetLocalEulerAngles(c.from);
            step._value = c.value;
            transformStep = &step;
        } else {
            auto& step = Add<AnimationSequenceStepCanvasGroup>(s);
            object->AddComponent<Engine::CanvasGroup>()->alpha = c.from.x;
            step._value = c.value.x;
            step._isSpeedBased = true;
            // For a speed-based step this field holds the speed and no longer the seconds.
            step._duration = c.speed;
        }
        if (transformStep) {
            transformStep->_isSpeedBased = true;
            transformStep->_duration = c.speed;
        }
        object->SetActive(true);
        EXPECT_NEAR(s->sequence().duration(), c.seconds, 1e-3f);
        Engine::DestroyImmediate(object);
    }
}

TEST_F(AnimationSequenceTest, AppendJoinInsertAndCallbacksLandWhereAuthored) {
    AnimationSequence* s = MakeSequence();
    float calledAt = -1, insertedAt = -1;
    auto& move = Add<AnimationSequenceStepTransformMove>(s);  // [0, 1]
    move._value = {100, 0, 0};
    auto& join = Add<AnimationSequenceStepTransformScale>(s);  // [0, 0.5] beside it
    join._value = {2, 2, 2};
    join._duration = 0.5f;
    // A joined step begins with the step before it and not after it, so this one does not lengthen
    // the timeline.
    join._addType = AddType::Join;
    Add<AnimationSequenceStepInterval>(s)._duration = 0.5f;  // [1, 1.5]
    auto& call = Add<AnimationSequenceStepCallback>(s);      // at 1.5
    auto& inserted = Add<AnimationSequenceStepCallback>(s);  // at 0.25
    // The insert time decides the place, not the order in the list: this callback comes after the
    // one at 1.5 s and still runs first.
    inserted._isInserted = true;
    inserted._insertTime = 0.25f;
    auto& late = Add<AnimationSequenceStepTransformRotate>(s);  // inserted at 2: [2, 3]
    late._value = {0, 0, 90};
    late._addType = AddType::Insert;
    late._insertTime = 2;
    object->SetActive(true);

    // The callbacks' events are authored in content; here a run-time listener stands in.
    float t = 0;
    call._callback.AddListener(Engine::Listener<>::Make(this, "call", [&] { calledAt = t; }));
    inserted._callback.AddListener(Engine::Listener<>::Make(this, "inserted", [&] { insertedAt = t; }));
    // The end of the rotation inserted at 2 s, which is one second long. The gap between 1.5 and 2
    // s stays empty.
    EXPECT_NEAR(s->sequence().duration(), 3, 1e-4f);
    for (int i = 0; i < 320; ++i) {
        // Advanced before the frame, so a listener called during that frame records the time at
        // its end.
        t += PopupTestWorld::FRAME;
        Frames(1);
        // Index 49 is the fiftieth frame of 0.01 s, so 0.5 s have passed; 149 and 249 stand for
        // 1.5 and 2.5 s in the same way.
        if (i == 49) {
            EXPECT_NEAR(Scale().x, 2, 1e-4f) << "the joined step ends at 0.5 s";
        }
        if (i == 149) {
            EXPECT_NEAR(Position().x, 100, 1e-3f);
        }
        if (i == 249) {
            EXPECT_NEAR(object->transform()->localEulerAngles().z, 45, 1e-3f) << "the rotation runs from 2 s";
        }
    }
    // The tolerance is just over one frame, as a callback can only be noticed in the frame that
    // reaches its time.
    EXPECT_NEAR(calledAt, 1.5f, 0.011f);
    EXPECT_NEAR(insertedAt, 0.25f, 0.011f);
    EXPECT_NEAR(object->transform()->localEulerAngles().z, 90, 1e-3f);
}

TEST_F(AnimationSequenceTest, EnableFlagsBuildRestartPlayAndKill) {
    struct Case {
        const char* name;
        int onEnable;
        bool autoKill;
        bool sameTimelineOnSecondEnable;
        float elapsedAfterSecondEnable;  // seconds
    };
    const Case cases[] = {
        // A kept timeline is reused and restarted from the beginning.
        {"all, kept", ActionOnEnable::All, false, true, 0},
        // A timeline still running is left as it is.
        {"construct, still running", ActionOnEnable::Construct, true, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationSequence* s = MakeSequence();
        s->SetActionOnEnable(c.onEnable);
        s->SetAutoKill(c.autoKill);
        Add<AnimationSequenceStepTransformMove>(s)._value = {10, 0, 0};
        s->Play();  // nothing built yet: nothing to do
        s->Restart();
        EXPECT_FALSE(s->sequence());
        object->SetActive(true);
        // A handle to the timeline and not a copy of it: it compares equal while the component
        // keeps the same one, and reads false once that has been killed.
        Tween::Sequence first = s->sequence();
        Seconds(0.5f);
        // No frame passes between switching off and on, so any change in the elapsed time comes
        // from the flags and not from the clock.
        object->SetActive(false);
        object->SetActive(true);
        EXPECT_EQ(s->sequence() == first, c.sameTimelineOnSecondEnable);
        EXPECT_NEAR(s->sequence().elapsedTime(), c.elapsedAfterSecondEnable, 1e-3f);
        Engine::DestroyImmediate(object);
        EXPECT_FALSE(first);  // killed with its component
    }

    AnimationSequence* s = MakeSequence();
    s->SetActionOnDisable(ActionOnDisable::Kill);
    Add<AnimationSequenceStepTransformMove>(s)._value = {10, 0, 0};
    object->SetActive(true);
    Tween::Sequence built = s->sequence();
    // The object itself still exists here, so it is the disable action that ends the timeline and
    // not the destruction of the component.
    object->SetActive(false);
    EXPECT_FALSE(built);
}

TEST_F(AnimationSequenceTest, LoopsOfTheWholeTimelineAndOfOneStep) {
    AnimationSequence* whole = MakeSequence();
    // Set before the object is activated, as the timeline is built at that moment.
    whole->SetLoops(2, Tween::LoopStyle::Yoyo);
    Add<AnimationSequenceStepTransformMove>(whole)._value = {10, 0, 0};
    object->SetActive(true);
    Seconds(1);
    EXPECT_NEAR(Position().x, 10, 1e-3f);
    Seconds(1);
    EXPECT_NEAR(Position().x, 0, 1e-3f);  // back again on the second pass

    AnimationSequence* step = MakeSequence();
    auto& looped = Add<AnimationSequenceStepTransformMove>(step);
    looped._value = {10, 0, 0};
    looped._loopTime = 3;
    object->SetActive(true);
    // Loops of a step count towards the length of the timeline: three runs of one second.
    EXPECT_NEAR(step->sequence().duration(), 3, 1e-4f);
}

TEST_F(AnimationSequenceTest, IndependentUpdateRunsWhileTheGameIsPaused) {
    for (bool realTime : {false, true}) {
        SCOPED_TRACE(realTime ? "real time" : "game time");
        // Set on each turn, because the end of the loop puts the global scale back to 1 for
        // whatever follows.
        Engine::Time::SetTimeScale(0);
        AnimationSequence* s = MakeSequence();
        s->SetIndependentUpdate(realTime);
        Add<AnimationSequenceStepTransformMove>(s)._value = {10, 0, 0};
        // The real-time turn plays from here to 10, so half a second of the one second step gives
        // 5.
        object->transform()->SetLocalPosition({});
        object->SetActive(true);
        Seconds(0.5f);
        // On the game clock nothing moves: the object stays where building left it.
        EXPECT_NEAR(Position().x, realTime ? 5 : 10, 1e-3f);
        Engine::DestroyImmediate(object);
        Engine::Time::SetTimeScale(1);
    }
}

TEST_F(AnimationSequenceTest, StepsAreAuthoredInContentByType) {
    Engine::Content::Initialise(TEST_CONTENT_DIR);
    Engine::RegisterUiComponents();
    RegisterAnimationSequenceTypes();
    auto* authored = Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/Entering");
    ASSERT_NE(authored, nullptr);
    SceneObject* copy = Engine::Instantiate(authored, canvas);
    auto* s = copy->GetComponent<AnimationSequence>();
    // Fatal on a mismatch, since the lines below index the list up to 3.
    ASSERT_EQ(s->steps().size(), 4u);
    EXPECT_NE(dynamic_cast<AnimationSequenceStepRectTransformAnchorPos*>(s->steps()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<AnimationSequenceStepCallback*>(s->steps()[3].get()), nullptr);
    auto* done = copy->FindChild("Done");
    // Inactive at first, so finding it active later can only come from the call made while the
    // sequence plays.
    EXPECT_FALSE(done->activeSelf());
    Seconds(0.7f);
    EXPECT_TRUE(done->activeSelf());  // the callback's authored call ran

    // A copy of the live object keeps each step's type and values.
    SceneObject* again = Engine::Instantiate(copy, canvas);
    auto* copied = again->GetComponent<AnimationSequence>();
    ASSERT_EQ(copied->steps().size(), 4u);
    // The type name is the full one with its namespace. Comparing it on a copy of a live object
    // shows that the step kept its own type and was not reduced to a common base.
    EXPECT_STREQ(copied->steps()[2]->typeName(), "Korvel.Framework.AnimationSequenceStepInterval");
}

}  // namespace
