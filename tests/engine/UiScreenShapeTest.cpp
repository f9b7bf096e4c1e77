// One layout over every screen shape: images that cover their rectangle at
// their own proportions, groups that scale down to fit, a rectangle kept clear
// of the screen's edges in pixels, and a canvas boxed into its shape range
// with bars that are neither drawn into nor hit.

#include <gtest/gtest.h>

#include <vector>

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScaleToFit.h"
#include "engine/ui/ScreenEdgeClearance.h"

using namespace Engine;

namespace {

::testing::AssertionResult Near(const Rect& a, const Rect& b, float eps = 0.05f) {
    if (NearlyEqual(a.x, b.x, eps) && NearlyEqual(a.y, b.y, eps) && NearlyEqual(a.w, b.w, eps) &&
        NearlyEqual(a.h, b.h, eps))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "{" << a.x << ", " << a.y << ", " << a.w << ", " << a.h << "} is not {"
                                         << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "}";
}

class UiScreenShapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::instance().Reset();
        Log::SetFileEnabled(false);
        RegisterUiComponents();
        SceneObject* o = SceneObject::Create("Canvas");
        _canvasRect = RectTransform::Ensure(o);
        _canvas = o->AddComponent<Canvas>();
        _raycaster = o->AddComponent<Raycaster>();
        UseScreen(1920, 1080);
    }
    void TearDown() override {
        World::instance().Reset();
        Log::SetFileEnabled(true);
    }

    static void UseScreen(int w, int h) {
        Screen::SetSize(w, h);
        Canvas::UpdateLayouts();
    }

    RectTransform* Add(const char* name, Vec2 size, RectTransform* parent = nullptr) {
        RectTransform* rt = RectTransform::Ensure(SceneObject::Create(name, (parent ? parent : _canvasRect)->sceneObject()));
        rt->SetSizeDelta(size);
        return rt;
    }

    Canvas* _canvas = nullptr;
    RectTransform* _canvasRect = nullptr;
    Raycaster* _raycaster = nullptr;
};

TEST(ImageCoverTest, CoverCutsTheSpriteToTheRectangleShapeAboutThePivot) {
    const Rect sprite{10, 20, 1920, 1080};  // a sprite somewhere in its texture
    struct Case {
        const char* name;
        Vec2 size, pivot;
        Rect source;
    };
    const Case cases[] = {
        {"same shape, any size: the whole sprite", {960, 540}, {0.5f, 0.5f}, sprite},
        {"4:3 cuts the sides evenly", {1440, 1080}, {0.5f, 0.5f}, {10 + 240, 20, 1440, 1080}},
        {"4:3 pivoted left keeps the left edge", {1440, 1080}, {0, 0.5f}, {10, 20, 1440, 1080}},
        {"21:9 cuts top and bottom evenly", {2520, 1080}, {0.5f, 0.5f}, {10, 20 + 128.571f, 1920, 822.857f}},
        {"21:9 pivoted at the bottom keeps the bottom rows", {2520, 1080}, {0.5f, 0}, {10, 20 + 257.143f, 1920, 822.857f}},
        {"portrait rectangle", {540, 1080}, {0.5f, 0.5f}, {10 + 690, 20, 540, 1080}},
        {"empty rectangle: the whole sprite", {0, 1080}, {0.5f, 0.5f}, sprite},
    };
    for (const Case& c : cases) EXPECT_TRUE(Near(Image::CoverSource(sprite, c.size, c.pivot), c.source, 0.01f)) << c.name;
}

TEST_F(UiScreenShapeTest, ScaleToFitShrinksAGroupToItsParentAndNeverPastItsCap) {
    // A stage authored for 16:9, centred; a tray beside two 240-unit columns
    // of controls; a badge allowed to grow to twice its size.
    RectTransform* stage = Add("Stage", {1920, 1080});
    stage->sceneObject()->AddComponent<ScaleToFit>();
    RectTransform* tray = Add("Tray", {1140, 244});
    tray->SetAnchors({0.5f, 0}, {0.5f, 0});
    tray->SetPivot({0.5f, 0});
    tray->SetAnchoredPosition({0, 96});
    tray->sceneObject()->AddComponent<ScaleToFit>()->padding = {240, 0};
    RectTransform* badge = Add("Badge", {100, 100});
    badge->sceneObject()->AddComponent<ScaleToFit>()->maxScale = 2;
    struct Case {
        int w, h;
        float stage, tray;
    };
    // The canvas is always 1080 units high; its width follows the shape.
    const Case cases[] = {{1600, 1200, 0.75f, 960 / 1140.0f},
                          {1280, 720, 1, 1},
                          {2520, 1080, 1, 1},
                          {800, 480, 1800 / 1920.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        UseScreen(c.w, c.h);
        const float k = _canvas->scale();
        const Vec2 canvas = _canvas->size();
        EXPECT_FLOAT_EQ(stage->localScale().x, c.stage);
        EXPECT_FLOAT_EQ(stage->localScale().y, c.stage);
        // Still centred, and inside the screen.
        EXPECT_TRUE(Near(stage->screenRect(), {(c.w - 1920 * c.stage * k) / 2, (c.h - 1080 * c.stage * k) / 2,
                                               1920 * c.stage * k, 1080 * c.stage * k}));
        EXPECT_FLOAT_EQ(tray->localScale().x, c.tray);
        // The tray keeps its bottom edge and leaves both columns free.
        const Rect t = tray->screenRect();
        EXPECT_NEAR(t.y + t.h, c.h - 96 * k, 0.05f);
        EXPECT_GE(t.x, 240 * k - 0.05f);
        EXPECT_LE(t.x + t.w, (canvas.x - 240) * k + 0.05f);
        EXPECT_FLOAT_EQ(badge->localScale().x, 2);
    }
    EXPECT_FLOAT_EQ(ScaleToFit::FitScale({0, 10}, {100, 100}, 1), 1);
}

TEST_F(UiScreenShapeTest, ScreenEdgeClearanceMovesJustClearAndBackAsTheScreenChanges) {
    // A tray 96 units above the bottom edge that must stay 56 pixels clear of
    // it, and a box authored half off the left edge whose top edge, 50 units
    // down, must stay 25 pixels clear of the top.
    RectTransform* tray = Add("Tray", {1140, 244});
    tray->SetAnchors({0.5f, 0}, {0.5f, 0});
    tray->SetPivot({0.5f, 0});
    tray->SetAnchoredPosition({0, 96});
    tray->sceneObject()->AddComponent<ScreenEdgeClearance>()->bottom = 56;
    RectTransform* box = Add("Box", {200, 100});
    box->SetAnchors({0, 1}, {0, 1});
    box->SetAnchoredPosition({0, -100});
    auto* clear = box->sceneObject()->AddComponent<ScreenEdgeClearance>();
    clear->left = 10;
    clear->top = 25;
    struct Case {
        int w, h;
        float trayBottom;  // pixels from the screen's bottom edge
        Rect boxRect;
    };
    const Case cases[] = {
        // 96 units are 64 pixels: the tray is clear as authored.
        {1280, 720, 64, {10, 50 * 2 / 3.0f, 200 * 2 / 3.0f, 100 * 2 / 3.0f}},
        // 42.7 pixels would be under a 50-pixel banner; 22.2 under the top.
        {800, 480, 56, {10, 25, 200 * 4 / 9.0f, 100 * 4 / 9.0f}},
        // And back, not moved twice.
        {1280, 720, 64, {10, 50 * 2 / 3.0f, 200 * 2 / 3.0f, 100 * 2 / 3.0f}},
        {2400, 1080, 96, {10, 50, 200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        UseScreen(c.w, c.h);
        const Rect t = tray->screenRect();
        EXPECT_NEAR(c.h - (t.y + t.h), c.trayBottom, 0.05f);
        EXPECT_NEAR(t.x + t.w / 2, c.w / 2.0f, 0.05f);
        EXPECT_TRUE(Near(box->screenRect(), c.boxRect));
        // What was authored stays as it was.
        EXPECT_EQ(tray->anchoredPosition(), (Vec2{0, 96}));
        EXPECT_EQ(box->anchoredPosition(), (Vec2{0, -100}));
    }
    // A move from outside is still taken over, net of the clearance.
    UseScreen(800, 480);
    tray->SetAnchoredPosition({30, 200});
    Canvas::UpdateLayouts();
    EXPECT_NEAR(480 - (tray->screenRect().y + tray->screenRect().h), 200 * 4 / 9.0f, 0.05f);
    EXPECT_EQ(tray->anchoredPosition(), (Vec2{30, 200}));
}

TEST_F(UiScreenShapeTest, ACanvasOutsideItsShapesIsBoxedAndItsBarsTakeNoInput) {
    struct AreaCase {
        Vec2 screen;
        Rect area;
    };
    const AreaCase areas[] = {
        {{1080, 1920}, {0, 555, 1080, 810}},   // portrait: letterboxed to 4:3
        {{1600, 1200}, {0, 0, 1600, 1200}},    // at the limit: the whole screen
        {{1280, 720}, {0, 0, 1280, 720}},
        {{3840, 1080}, {660, 0, 2520, 1080}},  // past 21:9: pillarboxed
        {{0, 0}, {0, 0, 0, 0}},
    };
    for (const AreaCase& c : areas)
        EXPECT_TRUE(Near(Canvas::AreaFor(c.screen, 4 / 3.0f, 21 / 9.0f), c.area)) << c.screen.x << "x" << c.screen.y;
    EXPECT_TRUE(Near(Canvas::AreaFor({1080, 1920}, 0, 0), {0, 0, 1080, 1920}));

    _canvas->minAspect = 4 / 3.0f;
    _canvas->maxAspect = 21 / 9.0f;
    RectTransform* cover = Add("Cover", {0, 0});
    cover->SetAnchors({0, 0}, {1, 1});
    cover->sceneObject()->AddComponent<Image>();
    UseScreen(1080, 1920);
    EXPECT_TRUE(_canvas->isBoxed());
    EXPECT_NEAR(_canvas->scale(), 0.75f, 1e-5f);
    EXPECT_NEAR(_canvas->size().x, 1440, 0.01f);
    EXPECT_NEAR(_canvas->size().y, 1080, 0.01f);
    EXPECT_TRUE(Near(cover->screenRect(), {0, 555, 1080, 810}));

    std::vector<RaycastHit> hits;
    struct Probe {
        ScreenPoint point;
        bool hit;
    };
    const Probe probes[] = {{{540, 960}, true}, {{540, 556}, true}, {{540, 100}, false}, {{540, 1800}, false}};
    for (const Probe& p : probes) {
        _raycaster->Raycast(p.point, hits);
        EXPECT_EQ(!hits.empty(), p.hit) << p.point.x << ", " << p.point.y;
        Raycaster::RaycastAll(p.point, hits);
        EXPECT_EQ(!hits.empty(), p.hit) << p.point.x << ", " << p.point.y;
    }
    UseScreen(1280, 720);
    EXPECT_FALSE(_canvas->isBoxed());
    EXPECT_TRUE(Near(cover->screenRect(), {0, 0, 1280, 720}));
}

}  // namespace
