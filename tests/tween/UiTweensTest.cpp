// UI and audio shortcuts: what each one writes halfway and at the end, and that
// a target destroyed mid-tween is left alone.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "tween/Tween.h"
#include "TweenTestWorld.h"

using namespace Engine;

namespace {

// Eight of these frames make one second, the length of the tweens in the table below, so frame 4
// is halfway and frame 8 is the end. The value is a binary fraction, so the frame times add up
// without rounding error.
constexpr float FRAME = 0.125f;
using Values = std::vector<float>;

// One UI element of each kind, each on its own object, with starting values
// away from the defaults so a shortcut that starts from the wrong place shows.
// Held by handle, so a case can be made again once its target is gone.
struct Targets {
    Handle<Image> image;
    Handle<RichText> text;
    Handle<CanvasGroup> group;
    Handle<RectTransform> rect;
    Handle<AudioSource> source;

    // A new element must be built inside a test, after SetUp has reset the world, because these
    // calls create objects in the world that is current.
    Targets() {
        image = RectTransform::Ensure(SceneObject::Create("Image"))->sceneObject()->AddComponent<Image>();
        image->color = {1, 0.5f, 0, 1};
        text = RectTransform::Ensure(SceneObject::Create("Text"))->sceneObject()->AddComponent<RichText>();
        text->color = {0, 0, 0, 0.5f};
        group = SceneObject::Create("Group")->AddComponent<CanvasGroup>();
        rect = RectTransform::Ensure(SceneObject::Create("Rect"));
        // The z of 7 is a marker. The anchored moves are given x and y only, and the expected
        // values still hold 7, so a shortcut that overwrites z fails.
        rect->SetAnchoredPositionAndZ({10, 20, 7});
        source = SceneObject::Create("Source")->AddComponent<AudioSource>();
        source->SetVolume(0.8f);
    }
};

Values Rgba(Color c) { return {c.r, c.g, c.b, c.a}; }
Values Anchored(const Handle<RectTransform>& r) {
    Vec3 p = r->anchoredPositionAndZ();
    return {p.x, p.y, p.z};
}

// One row of the shortcut table. The rows are built when GoogleTest registers the suite, before
// any SetUp has run, so they hold functions that take a Targets instead of components. The
// expected values belong to frames 4 and 8 under linear easing.
struct ShortcutCase {
    const char* name;
    std::function<Tween::Handle(Targets&)> make;
    std::function<Values(Targets&)> read;
    std::function<Component*(Targets&)> target;
    Values atHalf, atEnd;
};
// GoogleTest finds this overload by its name and argument type and uses it to print the parameter,
// so a failing case shows its name instead of raw bytes.
void PrintTo(const ShortcutCase& c, std::ostream* os) { *os << c.name; }

class UiTweensTest : public ::testing::Test {
protected:
    // Runs before each test and puts the engine on the virtual clock, so progress depends on the
    // number of steps and not on how fast the machine is.
    void SetUp() override { TweenTestWorld::Begin(FRAME); }
    void TearDown() override { TweenTestWorld::End(); }
    static void Frames(int n) { TweenTestWorld::Frames(n); }
    // A size mismatch leaves this helper at once, before the loop can index past the shorter list,
    // but the calling test carries on. The label and index tell which check and which component of
    // the value went wrong.
    static void ExpectValues(const Values& actual, const Values& expected, const char* when) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << when << ", value " << i;
    }
};

class UiShortcuts : public UiTweensTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(UiShortcuts, WriteTheirValueLinearlyToTheEnd) {
    const ShortcutCase& c = GetParam();
    Targets t;
    // Linear easing makes the halfway value the plain mean of start and end: the volume goes from
    // 0.8 to 0.2 and must read 0.5 after four frames.
    Tween::Handle h = c.make(t).SetEasing(Tween::Ease::Linear);
    ASSERT_TRUE(h.isActive());
    Frames(4);
    ExpectValues(c.read(t), c.atHalf, "halfway");
    Frames(4);
    ExpectValues(c.read(t), c.atEnd, "at the end");
    EXPECT_FALSE(h.isActive());
}

// ASan reports any write that still reaches the freed component.
TEST_P(UiShortcuts, StopWhenTheirTargetIsDestroyed) {
    const ShortcutCase& c = GetParam();
    Targets t;
    int callbacks = 0;
    // Both callbacks raise the same counter, so a final count of 0 shows that neither completion
    // nor killing was reported for a target that went away.
    Tween::Handle h = c.make(t)
                          .WhenCompleted([&] { ++callbacks; })
                          .WhenKilled([&] { ++callbacks; });
    // Two frames are 0.25 s of a one-second tween, so it has already written values and is still
    // running when its target goes.
    Frames(2);
    // Fetched before the destruction, because the handle in Targets is what the test expects to be
    // empty afterwards.
    Component* target = c.target(t);
    // A transform goes only with its object; anything else goes on its own.
    if (dynamic_cast<Transform*>(target)) DestroyImmediate(target->sceneObject());
    else DestroyImmediate(target);
    // Together with the first two this makes ten frames, 1.25 s, which is past the planned end. A
    // tween that had merely gone on unnoticed would have completed by now and raised the counter.
    Frames(8);
    EXPECT_FALSE(h.isActive());
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(Tween::liveCount(), 0u);
    EXPECT_FALSE(c.make(t).isActive()) << "a gone target gives an empty handle";
}

// These five give the table a common Component pointer for targets of different types, so the
// destruction test can treat them alike.
Component* OfImage(Targets& t) { return t.image.get(); }
Component* OfText(Targets& t) { return t.text.get(); }
Component* OfGroup(Targets& t) { return t.group.get(); }
Component* OfRect(Targets& t) { return t.rect.get(); }
Component* OfSource(Targets& t) { return t.source.get(); }

// The last argument turns the row name into the test name, so names must be unique and made of
// letters, digits or underscores. A new row needs a duration of 1 to fit the fixed frame counts of
// the tests above.
INSTANTIATE_TEST_SUITE_P(
    UiAndAudio, UiShortcuts,
    ::testing::Values(
        ShortcutCase{"FadeImage", [](Targets& t) { return Tween::Fade(t.image, 0.0f, 1); },
                     [](Targets& t) { return Rgba(t.image->color); }, OfImage, {1, 0.5f, 0, 0.5f}, {1, 0.5f, 0, 0}},
        ShortcutCase{"RecolorImage", [](Targets& t) { return Tween::Recolor(t.image, {0, 1, 1, 0}, 1); },
                     [](Targets& t) { return Rgba(t.image->color); }, OfImage, {0.5f, 0.75f, 0.5f, 0.5f},
                     {0, 1, 1, 0}},
        ShortcutCase{"FadeAnyGraphic", [](Targets& t) { return Tween::Fade(t.text, 1.0f, 1); },
                     [](Targets& t) { return Rgba(t.text->color); }, OfText, {0, 0, 0, 0.75f}, {0, 0, 0, 1}},
        ShortcutCase{"RecolorAnyGraphic", [](Targets& t) { return Tween::Recolor(t.text, {1, 0.5f, 0, 1}, 1); },
                     [](Targets& t) { return Rgba(t.text->color); }, OfText, {0.5f, 0.25f, 0, 0.75f},
                     {1, 0.5f, 0, 1}},
        ShortcutCase{"FadeCanvasGroup", [](Targets& t) { return Tween::Fade(t.group, 0.2f, 1); },
                     [](Targets& t) { return Values{t.group->alpha}; }, OfGroup, {0.6f}, {0.2f}},
        ShortcutCase{"MoveAnchored", [](Targets& t) { return Tween::MoveAnchored(t.rect, {30, -20}, 1); },
                     [](Targets& t) { return Anchored(t.rect); }, OfRect, {20, 0, 7}, {30, -20, 7}},
        ShortcutCase{"MoveAnchoredX", [](Targets& t) { return Tween::MoveAnchoredX(t.rect, 30, 1); },
                     [](Targets& t) { return Anchored(t.rect); }, OfRect, {20, 20, 7}, {30, 20, 7}},
        ShortcutCase{"MoveAnchoredY", [](Targets& t) { return Tween::MoveAnchoredY(t.rect, -20, 1); },
                     [](Targets& t) { return Anchored(t.rect); }, OfRect, {10, 0, 7}, {10, -20, 7}},
        ShortcutCase{"FadeVolume", [](Targets& t) { return Tween::FadeVolume(t.source, 0.2f, 1); },
                     [](Targets& t) { return Values{t.source->volume()}; }, OfSource, {0.5f}, {0.2f}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each one-value form writes its own value only: the second tween of each pair
// ends halfway, and its values must survive the first one's later writes.
TEST_F(UiTweensTest, OneValueFormsCombineWithOthers) {
    // All four tweens run together on two targets. Y and the recolour take 0.5 s and end at frame
    // 4, while X and the fade go on to frame 8.
    Targets t;
    Tween::MoveAnchoredX(t.rect, 30, 1).SetEasing(Tween::Ease::Linear);
    Tween::MoveAnchoredY(t.rect, 0, 0.5f).SetEasing(Tween::Ease::Linear);
    Tween::Fade(t.image, 0.0f, 1).SetEasing(Tween::Ease::Linear);
    Tween::Recolor(t.image, {0, 0, 1, 1}, 0.5f).SetEasing(Tween::Ease::Linear);
    Frames(4);
    // X is midway from 10 to 30 and Y has arrived at 0. The image is left out here, as the fade
    // and the recolour both write alpha up to this frame and the result would depend on which came
    // last.
    ExpectValues(Anchored(t.rect), {20, 0, 7}, "halfway");
    Frames(4);
    ExpectValues(Anchored(t.rect), {30, 0, 7}, "at the end");
    // Red, green and blue come from the recolour that ended at frame 4, and alpha from the fade,
    // which alone was still writing it afterwards.
    ExpectValues(Rgba(t.image->color), {0, 0, 1, 0}, "at the end");
}

}  // namespace
