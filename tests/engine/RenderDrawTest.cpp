// Drawing through the headless backend (the same software renderer a window
// uses) and reading the pixels back: sprites in the world under the camera,
// sub-rectangles and pivots, tint, flips, draw order, materials, fills,
// clipping and triangle meshes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/Backend.h"
#include "engine/Camera.h"
#include "engine/Drawing.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

using namespace Engine;

namespace {

struct Px {
    int r = 0, g = 0, b = 0;
    bool operator==(const Px&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Px& p) { return os << "(" << p.r << ", " << p.g << ", " << p.b << ")"; }

constexpr Px BLACK{0, 0, 0}, RED{255, 0, 0}, GREEN{0, 255, 0}, BLUE{0, 0, 255}, WHITE{255, 255, 255};

// A texture painted by a function of the pixel.
std::unique_ptr<Texture> Paint(int w, int h, const std::function<Px(int, int)>& colour) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Px c = colour(x, y);
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(c.r);
            p[1] = static_cast<uint8_t>(c.g);
            p[2] = static_cast<uint8_t>(c.b);
            p[3] = 255;
        }
    return Texture::FromRgba(w, h, std::move(px));
}

class RenderDrawTest : public ::testing::Test {
protected:
    static constexpr int SIZE = 200;

    void SetUp() override {
        World::instance().Reset();
        Log::SetFileEnabled(false);
        _backend = Backend::CreateHeadless(SIZE, SIZE);
        SceneObject* cameraObject = SceneObject::Create("Camera");
        // 1 world unit = 100 screen pixels = 100 sprite pixels; world (0, 0) is screen (100, 100).
        cameraObject->AddComponent<Camera>()->orthographicSize = 1;
    }
    void TearDown() override {
        World::instance().Reset();
        _backend.reset();
        Log::SetFileEnabled(true);
    }

    SpriteRenderer* AddRenderer(const Sprite* sprite, Vec3 position, const char* name = "Sprite") {
        SceneObject* o = SceneObject::Create(name);
        o->transform()->SetPosition(position);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = const_cast<Sprite*>(sprite);
        return r;
    }

    DrawContext& Begin() { return _backend->BeginDraw(Color::Black()); }
    void DrawFrame() { DrawWorld(Begin()); }

    Px At(int x, int y) {
        if (_pixels.empty()) {
            EXPECT_TRUE(_backend->ReadPixels(_pixels));
        }
        const uint8_t* p = &_pixels[(static_cast<size_t>(y) * SIZE + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Reads the frame again on the next At.
    void Refresh() { _pixels.clear(); }

    // Every pixel of a screen rectangle has the colour.
    ::testing::AssertionResult Filled(int x0, int y0, int w, int h, Px colour) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (At(x, y) != colour)
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << At(x, y);
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<Backend> _backend;
    std::vector<uint8_t> _pixels;
};

TEST_F(RenderDrawTest, SpriteRendererDrawsAtItsWorldPlaceWithTint) {
    auto sprite = Sprite::FromTexture(Paint(20, 10, [](int, int) { return WHITE; }));
    SpriteRenderer* r = AddRenderer(sprite.get(), {0.5f, 0.5f, 0});
    r->color = {1, 0.5f, 0, 1};
    DrawFrame();
    // Centred on screen (150, 50): x 140..160, y 45..55.
    const Px orange{255, 128, 0};
    EXPECT_TRUE(Filled(140, 45, 20, 10, orange));
    for (auto [x, y] : {std::pair{139, 50}, {160, 50}, {150, 44}, {150, 55}}) EXPECT_EQ(At(x, y), BLACK) << x << "," << y;

    // Half transparent over the black background.
    r->color = {1, 1, 1, 0.5f};
    Refresh();
    DrawFrame();
    Px half = At(150, 50);
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_EQ(half.r, half.g);
}

TEST_F(RenderDrawTest, SubRectangleAndPivotPlaceThePartOfTheTexture) {
    // Quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
    auto atlas = Paint(40, 40, [](int x, int y) { return y < 20 ? (x < 20 ? RED : GREEN) : (x < 20 ? BLUE : WHITE); });
    struct Case {
        const char* name;
        Rect rect;
        Vec2 pivot;
        Px colour;
        int left, top;  // where the 20x20 picture lands for a sprite at world (0, 0)
    };
    const Case cases[] = {
        {"green, pivot bottom-left", {20, 0, 20, 20}, {0, 0}, GREEN, 100, 80},
        {"blue, pivot top-right", {0, 20, 20, 20}, {1, 1}, BLUE, 80, 100},
        {"white, pivot centre", {20, 20, 20, 20}, {0.5f, 0.5f}, WHITE, 90, 90},
        {"red, pivot left middle", {0, 0, 20, 20}, {0, 0.5f}, RED, 100, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::instance().Reset();
        SceneObject::Create("Camera")->AddComponent<Camera>()->orthographicSize = 1;
        auto sprite = Sprite::Make(atlas.get(), c.rect, c.pivot);
        AddRenderer(sprite.get(), {0, 0, 0});
        Refresh();
        DrawFrame();
        // No texel of the neighbouring quadrants bleeds in at the edges.
        EXPECT_TRUE(Filled(c.left, c.top, 20, 20, c.colour));
        EXPECT_EQ(At(c.left - 1, c.top + 10), BLACK);
        EXPECT_EQ(At(c.left + 20, c.top + 10), BLACK);
        EXPECT_EQ(At(c.left + 10, c.top - 1), BLACK);
        EXPECT_EQ(At(c.left + 10, c.top + 20), BLACK);
    }
}

TEST_F(RenderDrawTest, TransformAndCameraMoveTurnAndScaleTheSprite) {
    // 20x10 px, left half red, right half blue, centred on world (0, 0) = screen (100, 100).
    auto sprite = Sprite::FromTexture(Paint(20, 10, [](int x, int) { return x < 10 ? RED : BLUE; }));
    struct Probe {
        int x, y;
        Px colour;
    };
    struct Case {
        const char* name;
        bool flipX, flipY;
        float degrees;
        Vec3 scale;
        Vec3 cameraAt;
        Probe probes[3];
    };
    const Case cases[] = {
        {"plain", false, false, 0, {1, 1, 1}, {}, {{95, 100, RED}, {105, 100, BLUE}, {100, 93, BLACK}}},
        {"flipped x", true, false, 0, {1, 1, 1}, {}, {{95, 100, BLUE}, {105, 100, RED}, {100, 93, BLACK}}},
        {"flipped y", false, true, 0, {1, 1, 1}, {}, {{95, 100, RED}, {105, 100, BLUE}, {111, 100, BLACK}}},
        {"half a turn", false, false, 180, {1, 1, 1}, {}, {{95, 100, BLUE}, {105, 100, RED}, {100, 93, BLACK}}},
        // A quarter turn counter-clockwise stands it up: red below, blue above.
        {"quarter turn", false, false, 90, {1, 1, 1}, {}, {{100, 105, RED}, {100, 95, BLUE}, {93, 100, BLACK}}},
        {"stretched upwards", false, false, 0, {1, 2, 1}, {}, {{95, 92, RED}, {105, 108, BLUE}, {100, 111, BLACK}}},
        {"mirrored by scale", false, false, 0, {-1, 1, 1}, {}, {{95, 100, BLUE}, {105, 100, RED}, {100, 93, BLACK}}},
        // The camera 0.1 to the right moves the picture 10 px left.
        {"camera moved", false, false, 0, {1, 1, 1}, {0.1f, 0, 0}, {{85, 100, RED}, {95, 100, BLUE}, {105, 100, BLACK}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::instance().Reset();
        SceneObject* cam = SceneObject::Create("Camera");
        cam->AddComponent<Camera>()->orthographicSize = 1;
        cam->transform()->SetPosition(c.cameraAt);
        SpriteRenderer* r = AddRenderer(sprite.get(), {0, 0, 0});
        r->flipX = c.flipX;
        r->flipY = c.flipY;
        r->transform()->SetLocalEulerAngles({0, 0, c.degrees});
        r->transform()->SetLocalScale(c.scale);
        Refresh();
        DrawFrame();
        for (const Probe& p : c.probes) EXPECT_EQ(At(p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
    }
}

TEST_F(RenderDrawTest, BoundsFollowTheDrawnQuad) {
    auto tex = Paint(20, 10, [](int, int) { return WHITE; });
    auto sprite = Sprite::Make(tex.get(), {0, 0, 20, 10}, {0, 0});
    SpriteRenderer* r = AddRenderer(sprite.get(), {1, 2, 0});
    Bounds b = r->bounds();
    EXPECT_NEAR(b.min.x, 1, 1e-5f);
    EXPECT_NEAR(b.min.y, 2, 1e-5f);
    EXPECT_NEAR(b.max.x, 1.2f, 1e-5f);
    EXPECT_NEAR(b.max.y, 2.1f, 1e-5f);
    // Turned a quarter about its pivot (the bottom-left corner) and doubled.
    r->transform()->SetLocalEulerAngles({0, 0, 90});
    r->transform()->SetLocalScale({2, 2, 1});
    b = r->bounds();
    EXPECT_NEAR(b.min.x, 0.8f, 1e-5f);
    EXPECT_NEAR(b.max.x, 1, 1e-5f);
    EXPECT_NEAR(b.min.y, 2, 1e-5f);
    EXPECT_NEAR(b.max.y, 2.4f, 1e-5f);
    // Without a sprite: an empty box at the position.
    r->sprite.Reset();
    EXPECT_EQ(r->bounds().size(), (Vec3{0, 0, 0}));
}

TEST_F(RenderDrawTest, SortingOrderOverridesHierarchyOrder) {
    auto red = Sprite::FromTexture(Paint(20, 20, [](int, int) { return RED; }));
    auto blue = Sprite::FromTexture(Paint(20, 20, [](int, int) { return BLUE; }));
    struct Case {
        int first, second;  // sorting orders of the red (earlier in the hierarchy) and blue sprites
        Px onTop;
    };
    for (const Case& c : {Case{0, 0, BLUE}, Case{1, 0, RED}, Case{0, -1, RED}, Case{-5, -5, BLUE}, Case{2, 3, BLUE}}) {
        SCOPED_TRACE(::testing::Message() << c.first << " vs " << c.second);
        World::instance().Reset();
        SceneObject::Create("Camera")->AddComponent<Camera>()->orthographicSize = 1;
        AddRenderer(red.get(), {0, 0, 0}, "Red")->SetSortingOrder(c.first);
        AddRenderer(blue.get(), {0, 0, 0}, "Blue")->SetSortingOrder(c.second);
        Refresh();
        DrawFrame();
        EXPECT_EQ(At(100, 100), c.onTop);
    }
}

TEST_F(RenderDrawTest, GreyscaleMaterialDrawsLuminanceAndLeavesTheNormalCopyAlone) {
    const Px colours[] = {RED, GREEN, BLUE, {200, 100, 50}};
    auto stripes = Paint(40, 10, [&](int x, int) { return colours[x / 10]; });
    auto sprite = Sprite::FromTexture(std::move(stripes));
    SpriteRenderer* grey = AddRenderer(sprite.get(), {0, 0.5f, 0});
    grey->material = Material::Greyscale;
    AddRenderer(sprite.get(), {0, -0.5f, 0});
    DrawFrame();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Px c = colours[i];
        const int luma = (77 * c.r + 150 * c.g + 29 * c.b + 128) >> 8;
        const Px g = At(85 + i * 10, 50);
        EXPECT_EQ(g.r, g.g);
        EXPECT_EQ(g.g, g.b);
        EXPECT_NEAR(g.r, luma, 1);
        EXPECT_EQ(At(85 + i * 10, 150), c);
    }
    // A tint colours the grey (green's luminance, in red).
    grey->color = {1, 0, 0, 1};
    Refresh();
    DrawFrame();
    EXPECT_NEAR(At(95, 50).r, 150, 2);
    EXPECT_EQ(At(95, 50).g, 0);
    EXPECT_EQ(At(95, 50).b, 0);
}

TEST_F(RenderDrawTest, HorizontalFillDrawsTheLeftShareOfQuadAndSource) {
    // Four stripes; a fill cuts the picture, it does not squeeze it. The
    // picture is drawn twice as large, so the probes keep clear of the pixels
    // where filtering blends neighbouring stripes.
    const Px colours[] = {RED, GREEN, BLUE, WHITE};
    auto tex = Paint(40, 10, [&](int x, int) { return colours[x / 10]; });
    const Vec2 corners[4] = {{20, 20}, {100, 20}, {100, 40}, {20, 40}};
    struct Case {
        float fill;
        int stripesShown;
    };
    for (const Case& c : {Case{1, 4}, Case{0.5f, 2}, Case{0.25f, 1}, Case{0, 0}, Case{-1, 0}, Case{2, 4}}) {
        SCOPED_TRACE(c.fill);
        DrawContext& ctx = Begin();
        QuadStyle style;
        style.fill = c.fill;
        ctx.DrawTexturedQuad(*tex, {0, 0, 40, 10}, corners, style);
        Refresh();
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Filled(22 + i * 20, 20, 16, 20, i < c.stripesShown ? colours[i] : BLACK)) << "stripe " << i;
        EXPECT_EQ(At(101, 30), BLACK);
    }
}

TEST_F(RenderDrawTest, ClipRectanglesNestAndPop) {
    DrawContext& ctx = Begin();
    ctx.PushClipRect({20, 20, 100, 100});
    ctx.PushClipRect({60, 60, 100, 100});  // only 60..120 of this one is inside the first
    ctx.FillRect(0, 0, SIZE, SIZE, {1, 0, 0, 1});
    ctx.PopClipRect();
    ctx.FillRect(0, 0, 40, 40, {0, 1, 0, 1});
    ctx.PopClipRect();
    ctx.FillRect(180, 180, 20, 20, {0, 0, 1, 1});
    EXPECT_TRUE(Filled(60, 60, 60, 60, RED));
    EXPECT_TRUE(Filled(20, 20, 20, 20, GREEN));
    EXPECT_EQ(At(50, 100), BLACK);
    EXPECT_EQ(At(121, 100), BLACK);
    EXPECT_EQ(At(10, 10), BLACK);
    EXPECT_TRUE(Filled(180, 180, 20, 20, BLUE));

    // A new frame starts unclipped even if a drawable forgot to pop.
    Begin().PushClipRect({0, 0, 1, 1});
    DrawContext& next = Begin();
    next.FillRect(0, 0, SIZE, SIZE, {1, 1, 1, 1});
    Refresh();
    EXPECT_EQ(At(150, 150), WHITE);
}

TEST_F(RenderDrawTest, GeometryDrawsTintedTexturedTrianglesAndRefusesBadIndices) {
    auto tex = Paint(4, 4, [](int, int) { return WHITE; });
    const TexturedVertex v[4] = {{{10, 10}, {0, 0}, {0, 1, 0, 1}},
                                 {{60, 10}, {1, 0}, {0, 1, 0, 1}},
                                 {{60, 60}, {1, 1}, {0, 1, 0, 1}},
                                 {{10, 60}, {0, 1}, {0, 1, 0, 1}}};
    const int quad[6] = {0, 1, 2, 0, 2, 3};
    const int bad[3] = {0, 1, 4};
    DrawContext& ctx = Begin();
    ctx.DrawGeometry(tex.get(), v, quad);
    const TexturedVertex moved[4] = {{{110, 110}, {0, 0}}, {{160, 110}, {1, 0}}, {{160, 160}, {1, 1}}, {{110, 160}, {0, 1}}};
    ctx.DrawGeometry(tex.get(), moved, bad);
    // No texture: plain white. No indices: the vertices in threes (the fourth is left over).
    ctx.DrawGeometry(nullptr, moved, {});
    EXPECT_TRUE(Filled(12, 12, 46, 46, GREEN));
    EXPECT_EQ(At(158, 112), WHITE);  // inside the triangle 110,110 - 160,110 - 160,160
    EXPECT_EQ(At(112, 158), BLACK);  // the part only the refused mesh would have covered
}

TEST_F(RenderDrawTest, ChangedPixelsAreUploadedAgain) {
    auto sprite = Sprite::FromTexture(Paint(10, 10, [](int, int) { return RED; }));
    AddRenderer(sprite.get(), {0, 0, 0});
    DrawFrame();
    EXPECT_EQ(At(100, 100), RED);
    std::vector<uint8_t> blue(10 * 10 * 4);
    for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
    sprite->texture()->SetPixels(10, 10, std::move(blue));
    Refresh();
    DrawFrame();
    EXPECT_EQ(At(100, 100), BLUE);
}

TEST_F(RenderDrawTest, DrawingWithoutAPictureIsHarmless) {
    auto tex = Paint(4, 4, [](int, int) { return WHITE; });
    auto sprite = Sprite::Make(tex.get(), {0, 0, 4, 4});
    SpriteRenderer* r = AddRenderer(sprite.get(), {0, 0, 0});
    AddRenderer(nullptr, {0, 0, 0});
    tex.reset();  // the sprite's texture is gone
    DrawFrame();
    EXPECT_EQ(r->sprite->texture(), nullptr);
    EXPECT_TRUE(Filled(0, 0, SIZE, SIZE, BLACK));
}

}  // namespace
