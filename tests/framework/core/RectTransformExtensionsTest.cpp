// Sizing and anchoring UI rectangles, and copies fitted over a parent
// rectangle, checked where it shows: on the screen of a 1920 x 1080 canvas
// (scale 1, so canvas units are pixels).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/GameObjectExtensions.h"
#include "framework/core/RectTransformExtensions.h"

#include "CleanWorldTest.h"

using namespace Korvel::Framework;
using Engine::Rect;
using Engine::RectTransform;
using Engine::SceneObject;
using Engine::Vec2;
using Engine::Vec3;

namespace {

::testing::AssertionResult Near(const Rect& a, const Rect& b, float eps = 0.01f) {
    // The tolerance holds for each component on its own and includes the limit itself. A NaN
    // component fails the comparison, so a broken layout cannot pass as equal.
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.w - b.w) <= eps &&
        std::fabs(a.h - b.h) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "{" << a.x << ", " << a.y << ", " << a.w << ", " << a.h << "} is not {"
                                         << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "}";
}

::testing::AssertionResult Near(Vec2 a, Vec2 b, float eps = 1e-4f) {
    // The default of 1e-4 suits anchors, which are fractions of the parent: on a 400 wide parent
    // it allows 0.04 units. The corner comparison passes its own limit of 0.01, as it works in
    // pixels.
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

// A canvas covering a 1920 x 1080 screen and, at its centre, a 400 x 200
// parent rectangle pivoted on its top-left corner, so that the parent's own
// rectangle does not start at its origin. On the screen the parent spans
// x 760 … 1160 and y 440 … 640.
class UiRectFixture : public CleanWorldTest {
protected:
    void SetUp() override {
        CleanWorldTest::SetUp();
        Engine::RegisterUiComponents();
        Engine::Scenes::CreateEmpty("RectTransforms");
        // The old size has to be read before SetSize replaces it, because TearDown puts it back
        // from here.
        _screen = {Engine::Screen::width(), Engine::Screen::height()};
        Engine::Screen::SetSize(1920, 1080);

        SceneObject* canvasObject = SceneObject::Create("Canvas");
        canvas = RectTransform::Ensure(canvasObject);
        canvasObject->AddComponent<Engine::Canvas>();
        parent = Add("Parent", canvas);
        parent->SetPivot({0, 1});
        parent->SetSizeDelta({400, 200});
        // With the pivot on the top-left corner this places that corner: 200 left of and 100 above
        // the canvas centre at (960, 540), so at (760, 440) on the screen, where y runs down.
        parent->SetAnchoredPosition({-200, 100});
        Engine::Canvas::UpdateLayouts();
    }
    void TearDown() override {
        CleanWorldTest::TearDown();
        Engine::Resources::UnloadAll();
        // The screen size is global and outlives the test, so leaving 1920 x 1080 behind would
        // reach whatever runs next.
        Engine::Screen::SetSize(_screen.first, _screen.second);
    }

    static RectTransform* Add(const char* name, RectTransform* under) {
        return RectTransform::Ensure(SceneObject::Create(name, under ? under->sceneObject() : nullptr));
    }
    // The screen rectangle once a layout pass has run, as it is drawn.
    static Rect Shown(const RectTransform* r) {
        // Reading after a layout pass means callers may change a rectangle or its parent and
        // compare at once, without a pass of their own.
        Engine::Canvas::UpdateLayouts();
        return r->screenRect();
    }

    RectTransform* canvas = nullptr;
    RectTransform* parent = nullptr;

private:
    std::pair<int, int> _screen;
};

// The test tables fill this by position, so the order of the fields matters. The size is a size
// delta: it is the real size only between point anchors, and is added to the anchored span
// otherwise. A delta of -40 stretched across the 400 wide parent gives 360.
struct Placement {
    Vec2 anchorMin, anchorMax, pivot, position, size;
};

void Place(RectTransform* r, const Placement& p) {
    r->SetAnchors(p.anchorMin, p.anchorMax);
    r->SetPivot(p.pivot);
    r->SetSizeDelta(p.size);
    r->SetAnchoredPosition(p.position);
}

// ---- sizes -------------------------------------------------------------------------------

using UiRectSizeTest = UiRectFixture;

// Each expected screen rectangle follows from the pivot staying where it is while the size changes
// around it. With the pivot at the bottom, 20 above the parent's lower edge at 640, the bottom is
// at 620 and a height of 80 puts the top at 540. With the pivot at the top, the top stays at 440
// and the rectangle reaches down.
TEST_F(UiRectSizeTest, WidthAndHeightAreMeasuredWithTheAnchorsAsTheyAre) {
    enum class Side { Width, Height };
    struct Case {
        const char* name;
        Placement placement;
        Side side;
        float value;
        Rect screen;  // expected, pixels from the top-left
    };
    const Case cases[] = {
        {"point anchors, centred pivot", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}},
         Side::Width, 300, {810, 515, 300, 50}},
        {"point anchors at a corner, pivot at the bottom", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}},
         Side::Height, 80, {770, 540, 100, 80}},
        {"stretched across, shrunk by 40", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-40, 60}},
         Side::Width, 200, {860, 510, 200, 60}},
        {"stretched both ways, pivot top-right", {{0, 0}, {1, 1}, {1, 1}, {0, 0}, {0, 0}},
         Side::Height, 100, {760, 440, 400, 100}},
        {"stretched up, made flat", {{0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {20, 0}},
         Side::Height, 0, {950, 540, 20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* r = Add(c.name, parent);
        Place(r, c.placement);
        // Kept so that the side that was not set can be shown to be untouched.
        const Rect before = r->rect();

        if (c.side == Side::Width) RectTransformExtensions::SetWidth(r, c.value);
        else RectTransformExtensions::SetHeight(r, c.value);

        EXPECT_TRUE(Near(Shown(r), c.screen));
        const Rect after = r->rect();
        if (c.side == Side::Width) {
            EXPECT_FLOAT_EQ(after.w, c.value);
            EXPECT_FLOAT_EQ(after.h, before.h);
        } else {
            EXPECT_FLOAT_EQ(after.h, c.value);
            EXPECT_FLOAT_EQ(after.w, before.w);
        }
        // Anchors, pivot and position must come through unchanged. Reaching the size by moving the
        // anchors could give the right picture here and still change how the rectangle follows its
        // parent later.
        EXPECT_EQ(r->anchorMin(), c.placement.anchorMin);
        EXPECT_EQ(r->anchorMax(), c.placement.anchorMax);
        EXPECT_EQ(r->pivot(), c.placement.pivot);
        EXPECT_TRUE(Near(r->anchoredPosition(), c.placement.position));
    }
}

TEST_F(UiRectSizeTest, AStretchedRectangleKeepsStretchingAfterItsWidthIsSet) {
    RectTransform* r = Add("Bar", parent);
    Place(r, {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 40}});
    // The parent is 400 wide, so a width of 300 is stored as a delta of -100 and not as a fixed
    // size. At a parent width of 600 the same delta gives 500.
    RectTransformExtensions::SetWidth(r, 300);
    parent->SetSizeDelta({600, 200});
    EXPECT_FLOAT_EQ(Shown(r).w, 500);  // still 100 narrower than its parent
}

TEST_F(UiRectSizeTest, NullRectanglesAreRefused) {
    EXPECT_THROW(RectTransformExtensions::SetWidth(nullptr, 1), std::invalid_argument);
    EXPECT_THROW(RectTransformExtensions::SetHeight(nullptr, 1), std::invalid_argument);
    EXPECT_THROW(RectTransformExtensions::AnchorToCorners(nullptr), std::invalid_argument);
}

// ---- anchoring to the corners ------------------------------------------------------------

using UiRectAnchorTest = UiRectFixture;

// The expected anchors are the rectangle's edges in the parent, measured from its lower left and
// divided by 400 and 200. In the first case a 100 x 50 rectangle at the centre spans 150 to 250
// and 75 to 125, which gives 0.375 and 0.625 on both axes. Edges outside the parent give shares
// above 1, which are kept and not clamped: 420 / 400 is 1.05.
TEST_F(UiRectAnchorTest, AnchorsMoveOntoTheCornersAndTheRectangleStaysPut) {
    struct Case {
        const char* name;
        Placement placement;
        float angle, scale;
        Vec2 anchorMin, anchorMax;  // expected
    };
    const Case cases[] = {
        {"point anchors at the centre", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}}, 0, 1,
         {0.375f, 0.375f}, {0.625f, 0.625f}},
        {"stretched with margins", {{0, 0}, {1, 1}, {0, 0}, {10, 5}, {-40, -20}}, 0, 1,
         {0.025f, 0.025f}, {0.925f, 0.925f}},
        {"apart anchors, off-centre pivot, turned and scaled",
         {{0.25f, 0.75f}, {0.25f, 0.75f}, {0.2f, 0.8f}, {30, -10}, {80, 40}}, 30, 2,
         {0.285f, 0.54f}, {0.485f, 0.74f}},
        {"sticking out of the parent", {{1, 1}, {1, 1}, {0, 0}, {20, 10}, {40, 20}}, 0, 1,
         {1.05f, 1.05f}, {1.15f, 1.15f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* r = Add(c.name, parent);
        Place(r, c.placement);
        // Rotation and scale must not enter the anchors. In the turned case the pivot sits at
        // (130, 140), so the unrotated, unscaled 80 x 40 rectangle spans 114 to 194 and 108 to
        // 148, giving 0.285 to 0.485 and 0.54 to 0.74.
        r->SetLocalEulerAngles({0, 0, c.angle});
        r->SetLocalScale({c.scale, c.scale, 1});
        Vec2 cornersBefore[4];
        Engine::Canvas::UpdateLayouts();
        // Four separate corners also pin down the angle of the turned case, which a position and a
        // size would miss.
        r->ScreenCorners(cornersBefore);
        const float widthBefore = r->rect().w;

        RectTransformExtensions::AnchorToCorners(r);

        EXPECT_TRUE(Near(r->anchorMin(), c.anchorMin));
        EXPECT_TRUE(Near(r->anchorMax(), c.anchorMax));
        // Zero offsets mean that the anchors alone now describe the rectangle, with no fixed
        // margin left over.
        EXPECT_TRUE(Near(r->offsetMin(), {0, 0}, 1e-3f));
        EXPECT_TRUE(Near(r->offsetMax(), {0, 0}, 1e-3f));
        Vec2 cornersAfter[4];
        Engine::Canvas::UpdateLayouts();
        r->ScreenCorners(cornersAfter);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(cornersAfter[i], cornersBefore[i], 0.01f)) << "corner " << i;

        // From now on it stretches with the parent.
        parent->SetSizeDelta({800, 200});
        Engine::Canvas::UpdateLayouts();
        // With no offsets the width is a pure share of the parent's, so going from 400 to 800
        // doubles it. A leftover fixed part would make the factor differ from 2.
        EXPECT_NEAR(r->rect().w, 2 * widthBefore, 1e-3f);
        // The next case measures against the same parent, and its expected shares assume a width
        // of 400.
        parent->SetSizeDelta({400, 200});
    }
}

TEST_F(UiRectAnchorTest, WithoutAParentRectangleNothingChanges) {
    RectTransform* root = Add("Root", nullptr);
    // This parent sits under the canvas but is given no rectangle of its own. Only the direct
    // parent counts, so the canvas further up must not be used in its place.
    SceneObject* plainParent = SceneObject::Create("PlainParent", canvas->sceneObject());
    RectTransform* underPlain = RectTransform::Ensure(SceneObject::Create("UnderPlain", plainParent));
    for (RectTransform* r : {root, underPlain}) {
        SCOPED_TRACE(r->sceneObject()->name());
        Place(r, {{0.2f, 0.2f}, {0.4f, 0.6f}, {0.3f, 0.7f}, {15, -25}, {60, 30}});
        const Rect before = Shown(r);
        RectTransformExtensions::AnchorToCorners(r);
        EXPECT_EQ(r->anchorMin(), (Vec2{0.2f, 0.2f}));
        EXPECT_EQ(r->anchorMax(), (Vec2{0.4f, 0.6f}));
        EXPECT_TRUE(Near(r->anchoredPosition(), {15, -25}));
        EXPECT_EQ(r->sizeDelta(), (Vec2{60, 30}));
        EXPECT_TRUE(Near(Shown(r), before));
    }
}

TEST_F(UiRectAnchorTest, AnAxisWithoutParentSizeIsLeftAlone) {
    parent->SetSizeDelta({400, 0});  // a line: no height to take shares of
    RectTransform* r = Add("Child", parent);
    Place(r, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {100, 50}});
    const Rect before = Shown(r);
    RectTransformExtensions::AnchorToCorners(r);
    // Only x is converted: 150 / 400 and 250 / 400. On y a share would mean dividing by zero, so
    // the anchors stay at 0.5.
    EXPECT_TRUE(Near(r->anchorMin(), {0.375f, 0.5f}));
    EXPECT_TRUE(Near(r->anchorMax(), {0.625f, 0.5f}));
    // On y the offsets still carry the whole rectangle: centred 10 above the anchor and 50 high,
    // it reaches from 10 - 25 = -15 to 10 + 25 = 35.
    EXPECT_TRUE(Near(r->offsetMin(), {0, -15}));
    EXPECT_TRUE(Near(r->offsetMax(), {0, 35}));
    EXPECT_TRUE(Near(Shown(r), before));
}

// ---- copies fitted over a parent ---------------------------------------------------------

class UiRectFitTest : public UiRectFixture {
protected:
    void SetUp() override {
        UiRectFixture::SetUp();
        Engine::Content::SetRoot(std::string(TEST_CONTENT_DIR) + "/recttransform");
        panelTemplate = Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/Panel");
        plainTemplate = Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/Plain");
        // A fatal failure in SetUp keeps the test body from running, so the tests may use both
        // templates without checking them again.
        ASSERT_NE(panelTemplate, nullptr);
        ASSERT_NE(plainTemplate, nullptr);
    }

    Engine::ObjectTemplate* panelTemplate = nullptr;
    Engine::ObjectTemplate* plainTemplate = nullptr;
};

TEST_F(UiRectFitTest, TheCopyCoversItsParentAndStretchesWithIt) {
    // The live original is a copy of the template somewhere else, placed and scaled.
    SceneObject* live = GameObjectExtensions::Create(panelTemplate, canvas);
    // The copies are made by functions so that each one is created inside its own turn of the
    // loop, after the copy before it has been destroyed.
    const std::pair<const char*, std::function<SceneObject*()>> originals[] = {
        {"template", [&] { return GameObjectExtensions::CreateFitUI(panelTemplate, parent); }},
        {"live object", [&] { return GameObjectExtensions::CreateFitUI(live, parent); }},
    };
    for (const auto& [name, create] : originals) {
        SCOPED_TRACE(name);
        SceneObject* copy = create();
        ASSERT_NE(copy, nullptr);
        // The live original must be copied, not moved under the parent and returned.
        ASSERT_NE(copy, live);
        EXPECT_EQ(copy->parent(), parent->sceneObject());
        RectTransform* r = RectTransform::Of(copy);
        ASSERT_NE(r, nullptr);

        EXPECT_EQ(r->localScale(), (Vec3{1, 1, 1}));
        EXPECT_TRUE(Near(r->anchoredPosition(), {0, 0}));
        EXPECT_EQ(r->localPosition().z, 0);
        EXPECT_EQ(r->anchorMin(), (Vec2{0, 0}));
        EXPECT_EQ(r->anchorMax(), (Vec2{1, 1}));
        EXPECT_TRUE(Near(r->offsetMin(), {0, 0}));
        EXPECT_TRUE(Near(r->offsetMax(), {0, 0}));
        EXPECT_TRUE(Near(Shown(r), Shown(parent)));
        EXPECT_FLOAT_EQ(r->rect().w, parent->rect().w);
        EXPECT_FLOAT_EQ(r->rect().h, parent->rect().h);
        // The template's own children follow the fitted rectangle.
        RectTransform* inset = RectTransform::Of(copy->GetChild(0));
        ASSERT_NE(inset, nullptr);
        // The child keeps margins of 10 at the sides and 5 above and below: 400 - 20 = 380 and 200
        // - 10 = 190, starting at (770, 445).
        EXPECT_TRUE(Near(Shown(inset), {770, 445, 380, 190}));

        // Matching the parent at one size could also come from a copied fixed size; resizing the
        // parent shows that the copy really stretches.
        parent->SetSizeDelta({600, 300});
        EXPECT_TRUE(Near(Shown(r), Shown(parent)));
        parent->SetSizeDelta({400, 200});
        Engine::DestroyImmediate(copy);
    }
}

TEST_F(UiRectFitTest, OriginalsThatAreNoRectanglesLeaveNothingBehind) {
    SceneObject* plainLive = SceneObject::Create("PlainLive");
    EXPECT_THROW(GameObjectExtensions::CreateFitUI(plainTemplate, parent), std::invalid_argument);
    EXPECT_THROW(GameObjectExtensions::CreateFitUI(plainLive, parent), std::invalid_argument);
    // The casts choose the overload, as a bare nullptr would fit the template and the live object
    // alike.
    EXPECT_THROW(GameObjectExtensions::CreateFitUI(static_cast<const Engine::ObjectTemplate*>(nullptr), parent),
                 std::invalid_argument);
    EXPECT_THROW(GameObjectExtensions::CreateFitUI(static_cast<SceneObject*>(nullptr), parent),
                 std::invalid_argument);
    // Throwing is not enough: a copy made before the rectangle was found missing would still hang
    // under the parent.
    EXPECT_EQ(parent->sceneObject()->childCount(), 0u);
}

}  // namespace
