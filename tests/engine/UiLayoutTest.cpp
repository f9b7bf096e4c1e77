// Rectangle transforms on a canvas: anchors, pivot, stretching and offsets
// measured on the screen; the canvas's scaling of its reference resolution;
// how moves through the plain transform and re-parenting are taken over; and
// the grid layout that arranges a tray.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
void PrintTo(const Rect& r, std::ostream* os) { *os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}"; }
}  // namespace Engine

using namespace Engine;

namespace {

::testing::AssertionResult Near(const Rect& a, const Rect& b, float eps = 0.01f) {
    if (NearlyEqual(a.x, b.x, eps) && NearlyEqual(a.y, b.y, eps) && NearlyEqual(a.w, b.w, eps) &&
        NearlyEqual(a.h, b.h, eps))
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult r = ::testing::AssertionFailure();
    r << "{" << a.x << ", " << a.y << ", " << a.w << ", " << a.h << "} is not {" << b.x << ", " << b.y << ", " << b.w
      << ", " << b.h << "}";
    return r;
}

class UiLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::instance().Reset();
        Log::SetFileEnabled(false);
        RegisterUiComponents();
        UseScreen(1920, 1080);
        SceneObject* o = SceneObject::Create("Canvas");
        _canvasRect = RectTransform::Ensure(o);
        _canvas = o->AddComponent<Canvas>();
        Canvas::UpdateLayouts();
    }
    void TearDown() override {
        World::instance().Reset();
        Log::SetFileEnabled(true);
    }

    static void UseScreen(int w, int h) {
        Screen::SetSize(w, h);
        Canvas::UpdateLayouts();
    }

    RectTransform* Add(const char* name, RectTransform* parent = nullptr) {
        SceneObject* o = SceneObject::Create(name, (parent ? parent : _canvasRect)->sceneObject());
        return RectTransform::Ensure(o);
    }

    Canvas* _canvas = nullptr;
    RectTransform* _canvasRect = nullptr;
};

TEST_F(UiLayoutTest, AnchorsPivotStretchAndOffsetsPlaceTheRectangleOnTheScreen) {
    // At 1920 x 1080 the canvas scale is 1: canvas units are screen pixels,
    // with y up in the canvas and down on the screen.
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Rect screen;  // expected, pixels from the top-left
        Rect local;   // expected rect()
    };
    const Case cases[] = {
        {"fixed size at the centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {200, 100},
         {960, 440, 200, 100}, {-100, -50, 200, 100}},
        {"pivot at its own bottom-left", {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 100},
         {960, 440, 100, 100}, {0, 0, 100, 100}},
        {"top-left corner of the parent", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50},
         {10, 20, 100, 50}, {0, -50, 100, 50}},
        {"bottom-right corner of the parent", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 50},
         {1810, 1020, 100, 50}, {-100, 0, 100, 50}},
        {"stretched across, 20 short at each side", {0, .5f}, {1, .5f}, {.5f, .5f}, {0, 0}, {-40, 100},
         {20, 490, 1880, 100}, {-940, -50, 1880, 100}},
        {"stretched both ways and moved", {0, 0}, {1, 1}, {.5f, .5f}, {30, 0}, {-100, -100},
         {80, 50, 1820, 980}, {-910, -490, 1820, 980}},
    };
    for (const Case& c : cases) {
        RectTransform* rt = Add(c.name);
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.position);
        rt->SetSizeDelta(c.size);
        EXPECT_TRUE(Near(rt->screenRect(), c.screen)) << c.name;
        EXPECT_TRUE(Near(rt->rect(), c.local)) << c.name;
        EXPECT_EQ(rt->anchoredPosition(), c.position) << c.name;
    }
}

TEST_F(UiLayoutTest, OffsetsMoveOneEdgeAndSizeFollowsTheCurrentAnchors) {
    RectTransform* rt = Add("Panel");
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    EXPECT_TRUE(Near(rt->screenRect(), {10, 40, 1880, 1020}));
    EXPECT_EQ(rt->offsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(rt->offsetMax(), (Vec2{-30, -40}));
    EXPECT_EQ(rt->sizeDelta(), (Vec2{-40, -60}));

    // A width with stretched anchors is what the rectangle ends up measuring.
    rt->SetSizeKeepingAnchors(RectTransform::Axis::Horizontal, 500);
    EXPECT_FLOAT_EQ(rt->rect().w, 500);
    EXPECT_FLOAT_EQ(rt->sizeDelta().x, 500 - 1920);

    // Children stretched inside follow the parent's new size at once.
    RectTransform* child = Add("Child", rt);
    child->SetAnchors({0, 0}, {1, 1});
    child->SetSizeDelta({0, 0});
    rt->SetSizeDelta({-920, -80});
    EXPECT_TRUE(Near(child->screenRect(), rt->screenRect()));
    EXPECT_FLOAT_EQ(child->rect().w, 1000);
}

TEST_F(UiLayoutTest, ReferenceResolutionScalesToTheWindow) {
    // An element 20 units in from the right edge, 200 x 100 units.
    RectTransform* rt = Add("RightEdge");
    rt->SetAnchors({1, .5f}, {1, .5f});
    rt->SetPivot({1, .5f});
    rt->SetAnchoredPosition({-20, 0});
    rt->SetSizeDelta({200, 100});
    struct Case {
        int w, h;
        float match;
        float scale;
        Vec2 canvasSize;
        Rect screen;
    };
    const Case cases[] = {
        // 16:9 at 2/3 size: everything shrinks by 2/3.
        {1280, 720, 1, 2 / 3.0f, {1920, 1080}, {1280 - 220 * 2 / 3.0f, 360 - 50 * 2 / 3.0f, 200 * 2 / 3.0f, 100 * 2 / 3.0f}},
        // A 19.5:9 phone matched by height: full size, a wider canvas, the
        // element follows the right edge.
        {2340, 1080, 1, 1, {2340, 1080}, {2120, 490, 200, 100}},
        // The same phone matched by width.
        {2340, 1080, 0, 2340 / 1920.0f, {1920, 1080 * 1920 / 2340.0f},
         {2340 - 220 * 2340 / 1920.0f, 540 - 50 * 2340 / 1920.0f, 200 * 2340 / 1920.0f, 100 * 2340 / 1920.0f}},
    };
    for (const Case& c : cases) {
        _canvas->heightWeight = c.match;
        UseScreen(c.w, c.h);
        EXPECT_NEAR(_canvas->scale(), c.scale, 1e-4f) << c.w << "x" << c.h;
        EXPECT_NEAR(_canvas->size().x, c.canvasSize.x, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(_canvas->size().y, c.canvasSize.y, 0.01f) << c.w << "x" << c.h;
        EXPECT_TRUE(Near(rt->screenRect(), c.screen, 0.05f)) << c.w << "x" << c.h << " match " << c.match;
    }
    // A blend sits between the two in log space.
    EXPECT_NEAR(Canvas::ScaleFor({1920, 1080}, 0.5f, {2340, 1080}), std::sqrt(2340 / 1920.0f), 1e-4f);
    EXPECT_FLOAT_EQ(Canvas::ScaleFor({1920, 1080}, 1, {0, 0}), 1);
}

TEST_F(UiLayoutTest, MovesThroughThePlainTransformAreTakenOver) {
    RectTransform* parent = Add("Parent");
    parent->SetSizeDelta({400, 400});
    RectTransform* rt = Add("Item", parent);
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetAnchoredPosition({50, 60});

    // A world move (a drag following the pointer) lands where it was put and
    // reads back as the anchored position that puts it there.
    rt->SetPosition({1000, 500, 0});
    Canvas::UpdateLayouts();
    EXPECT_NEAR(rt->position().x, 1000, 1e-3f);
    EXPECT_NEAR(rt->position().y, 500, 1e-3f);
    // The parent's bottom-left corner is at world (760, 340).
    EXPECT_NEAR(rt->anchoredPosition().x, 240, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition().y, 160, 1e-3f);

    // Re-parented without keeping its world placement, it keeps its anchored
    // values and is placed against the new parent.
    RectTransform* other = Add("Other");
    other->SetAnchors({0, 0}, {0, 0});
    other->SetPivot({0, 0});
    other->SetAnchoredPosition({0, 0});
    rt->SetParent(other, false);
    Canvas::UpdateLayouts();
    EXPECT_NEAR(rt->anchoredPosition().x, 240, 1e-3f);
    EXPECT_TRUE(Near(rt->screenRect(), {240 - 50, 1080 - 160 - 50, 100, 100}));

    // Kept in the world instead: same place on the screen, new anchored values.
    const Rect before = rt->screenRect();
    rt->SetParent(parent, true);
    Canvas::UpdateLayouts();
    EXPECT_TRUE(Near(rt->screenRect(), before));
    EXPECT_NEAR(rt->anchoredPosition().x, 240 - 760, 1e-3f);
}

TEST_F(UiLayoutTest, CopiesOfLiveElementsKeepTheirWorldPlaceOrTheirAnchoredValues) {
    // A tray button copied under a drag controller elsewhere, as a drag does.
    RectTransform* tray = Add("Tray");
    tray->SetAnchors({0, 0}, {1, 0});
    tray->SetPivot({.5f, 0});
    tray->SetSizeDelta({-100, 200});
    RectTransform* button = Add("Button", tray);
    button->SetAnchors({0, .5f}, {0, .5f});
    button->SetAnchoredPosition({150, 0});
    button->SetSizeDelta({160, 160});
    button->sceneObject()->AddComponent<Image>();
    RectTransform* icon = Add("Icon", button);
    icon->SetAnchors({0, 0}, {1, 1});
    icon->SetSizeDelta({-20, -20});
    RectTransform* drag = Add("Drag");
    drag->SetAnchoredPosition({300, 200});
    drag->SetLocalScale({2, 2, 1});

    SceneObject* kept = Instantiate(button->sceneObject(), drag->sceneObject(), true);
    Canvas::UpdateLayouts();
    EXPECT_TRUE(Near(RectTransform::Of(kept)->screenRect(), button->screenRect()));
    EXPECT_TRUE(Near(RectTransform::Of(kept->GetChild(0))->screenRect(), icon->screenRect()));
    // Dropped onto the pointer: local position 0 puts its pivot on the controller's.
    kept->transform()->SetLocalPosition({0, 0, 0});
    kept->transform()->SetLocalScale({1, 1, 1});
    Canvas::UpdateLayouts();
    const Rect onDrag = RectTransform::Of(kept)->screenRect();
    EXPECT_TRUE(Near(onDrag, {960 + 300 - 160, 540 - 200 - 160, 320, 320}));

    SceneObject* local = Instantiate(button->sceneObject(), tray->sceneObject(), false);
    Canvas::UpdateLayouts();
    EXPECT_EQ(RectTransform::Of(local)->anchoredPosition(), (Vec2{150, 0}));
    EXPECT_TRUE(Near(RectTransform::Of(local)->screenRect(), button->screenRect()));
    EXPECT_NE(local->GetComponent<Image>(), nullptr);
}

TEST_F(UiLayoutTest, GridLayoutWrapsOrRunsInOneLineAndFitsItsSize) {
    struct Case {
        const char* name;
        GridLayout::Order order;
        int constraint;
        std::vector<Rect> cells;  // screen rects of the five items, relative to the grid's top-left
        Vec2 size;                // the grid's size after fitting
    };
    // Cells of 100 x 50 with gaps of 10 x 5, 20 padding left, 10 on top.
    const Case cases[] = {
        {"rows that wrap in 350 units", GridLayout::Order::RowsFirst, 0,
         {{20, 10, 100, 50}, {130, 10, 100, 50}, {240, 10, 100, 50}, {20, 65, 100, 50}, {130, 65, 100, 50}},
         {350, 10 + 50 + 5 + 50}},
        {"one row that grows", GridLayout::Order::ColumnsFirst, 1,
         {{20, 10, 100, 50}, {130, 10, 100, 50}, {240, 10, 100, 50}, {350, 10, 100, 50}, {460, 10, 100, 50}},
         {20 + 5 * 100 + 4 * 10, 200}},
    };
    for (const Case& c : cases) {
        RectTransform* grid = Add(c.name);
        grid->SetAnchors({0, 1}, {0, 1});
        grid->SetPivot({0, 1});
        grid->SetAnchoredPosition({0, 0});
        grid->SetSizeDelta({350, 200});
        auto* layout = grid->sceneObject()->AddComponent<GridLayout>();
        layout->cell = {100, 50};
        layout->gap = {10, 5};
        layout->paddingLeft = 20;
        layout->paddingTop = 10;
        layout->order = c.order;
        layout->perLine = c.constraint;
        layout->fitContent = true;
        std::vector<RectTransform*> items;
        for (int i = 0; i < 5; ++i) items.push_back(Add("Item", grid));
        items[1]->SetPivot({0, 0});  // placed by its cell, whatever its pivot
        SceneObject* hidden = Add("Hidden", grid)->sceneObject();
        hidden->SetActive(false);
        hidden->SetSiblingIndex(2);
        Canvas::UpdateLayouts();
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_TRUE(Near(items[i]->screenRect(), c.cells[i])) << c.name << ", item " << i;
        EXPECT_NEAR(grid->rect().w, c.size.x, 0.01f) << c.name;
        EXPECT_NEAR(grid->rect().h, c.size.y, 0.01f) << c.name;
        DestroyImmediate(grid->sceneObject());
    }
}

}  // namespace
