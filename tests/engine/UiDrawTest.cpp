// The canvas drawn through the headless backend and read back: images in
// hierarchy order with colour, alpha and canvas groups, sprites with fills,
// greyscale and preserved aspect, clips, button tints, and labels with colour
// tags and alignment (checked by colour and extent, never by glyph pixels).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "engine/Backend.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectClip.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiMaterial.h"

using namespace Engine;

namespace {

// Holds colour without alpha, as the tests judge what is seen on the opaque black background.
struct Px {
    int r = 0, g = 0, b = 0;
    bool operator==(const Px&) const = default;
};
// Lets the test framework print readable colours when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Px& p) { return os << "(" << p.r << ", " << p.g << ", " << p.b << ")"; }

constexpr Px BLACK{0, 0, 0}, RED{255, 0, 0}, GREEN{0, 255, 0}, BLUE{0, 0, 255}, WHITE{255, 255, 255};

::testing::AssertionResult Close(Px a, Px b, int eps = 3) {
    // Each channel may differ by eps on its own, which absorbs the rounding of blended values such
    // as 127 or 128 for half of 255.
    if (std::abs(a.r - b.r) <= eps && std::abs(a.g - b.g) <= eps && std::abs(a.b - b.b) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " is not " << b;
}

// A sprite whose left half is red and right half blue.
std::unique_ptr<Sprite> RedBlueSprite(int w, int h) {
    // The vector starts zeroed, so green stays 0 without being written.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // Integer division sets the border: at a width of 20, columns 0 to 9 are red and 10 to
            // 19 blue.
            p[0] = x < w / 2 ? 255 : 0;
            p[2] = x < w / 2 ? 0 : 255;
            p[3] = 255;
        }
    return Sprite::FromTexture(Texture::FromRgba(w, h, std::move(px)));
}

// Tests build boxes under _canvas, call Draw, then read colours with At or Count. A change to the
// scene shows up only after another Draw.
class UiDrawTest : public ::testing::Test {
protected:
    static constexpr int SIZE = 200;

    void SetUp() override {
        World::instance().Reset();
        Log::SetFileEnabled(false);
        // The screen comes before the canvas, since MakeCanvas lays out as soon as it has made
        // one.
        UseScreen(SIZE);
        _canvas = MakeCanvas("Canvas", 0);
    }
    void TearDown() override {
        World::instance().Reset();
        _backend.reset();
        Log::SetFileEnabled(true);
    }

    void UseScreen(int size) {
        // At uses _size as the row length of the pixels read back, so it must change together with
        // the screen and the backend.
        _size = size;
        Screen::SetSize(size, size);
        _backend = Backend::CreateHeadless(size, size);
    }

    // A root canvas whose units are screen pixels at 200 x 200.
    static SceneObject* MakeCanvas(const char* name, int order) {
        SceneObject* o = SceneObject::Create(name);
        RectTransform::Ensure(o);
        auto* canvas = o->AddComponent<Canvas>();
        canvas->referenceSize = {SIZE, SIZE};
        canvas->sortingOrder = order;
        // Laid out at once, because Box converts screen points to world positions straight
        // afterwards.
        Canvas::UpdateLayouts();
        return o;
    }
    // A rectangle given by its top-left corner and size in screen pixels of the 200 x 200 canvas.
    static RectTransform* Box(const char* name, SceneObject* parent, float x, float y, float w, float h) {
        RectTransform* rt = RectTransform::Ensure(SceneObject::Create(name, parent));
        // Both anchors sit at the parent's top-left corner (y runs upwards here), so the size
        // delta is the full size and does not depend on the parent's.
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetPivot({0, 1});
        rt->SetSizeDelta({w, h});
        // With the pivot at the top-left, this places that corner. The position is a world one, so
        // x and y count from the screen's corner even for a nested box: "InGroup" at 120, 10 lies
        // there, not 120 further in than its group.
        rt->SetPosition(Canvas::ScreenToWorld({x, y}));
        return rt;
    }
    static Image* ImageBox(const char* name, SceneObject* parent, float x, float y, float w, float h, Color c) {
        auto* image = Box(name, parent, x, y, w, h)->sceneObject()->AddComponent<Image>();
        image->color = c;
        return image;
    }

    void Draw() {
        _pixels.clear();
        // Starts from black, so a pixel that nothing covers reads as BLACK.
        DrawContext& ctx = _backend->BeginDraw(Color::Black());
        DrawCanvases(ctx);
        ASSERT_TRUE(_backend->ReadPixels(_pixels));
    }
    Px At(int x, int y) const {
        // Four bytes a pixel, rows from the top. There is no range check: x and y must lie in 0 to
        // _size - 1, and Draw must have run first.
        const uint8_t* p = &_pixels[(static_cast<size_t>(y) * _size + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Pixels in a screen box that satisfy a test.
    int Count(int x0, int y0, int w, int h, const std::function<bool(Px)>& test) const {
        int n = 0;
        // The box is cut to the screen, so one that hangs over an edge does not read outside the
        // pixels.
        for (int y = std::max(y0, 0); y < std::min(y0 + h, _size); ++y)
            for (int x = std::max(x0, 0); x < std::min(x0 + w, _size); ++x)
                if (test(At(x, y))) ++n;
        return n;
    }

    std::unique_ptr<Backend> _backend;
    std::vector<uint8_t> _pixels;
    int _size = SIZE;
    // Has to be made anew after a World reset, as the label test does when it changes the screen
    // size.
    SceneObject* _canvas = nullptr;
};

TEST_F(UiDrawTest, ImagesDrawInHierarchyOrderWithAlphaAndCanvasGroups) {
    Image* back = ImageBox("Back", _canvas, 0, 0, 100, 200, {1, 0, 0, 1});
    ImageBox("Child", back->sceneObject(), 20, 20, 40, 40, {0, 0, 1, 1});
    ImageBox("Later", _canvas, 40, 40, 40, 40, {0, 1, 0, 1});  // over Back's child
    ImageBox("Half", _canvas, 0, 100, 20, 20, {1, 1, 1, 0.5f});
    SceneObject* group = Box("Group", _canvas, 120, 0, 80, 200)->sceneObject();
    group->AddComponent<CanvasGroup>()->alpha = 0.5f;
    ImageBox("InGroup", group, 120, 10, 20, 20, {1, 1, 1, 1});
    SceneObject* inner = Box("Inner", group, 120, 50, 80, 150)->sceneObject();
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    ImageBox("InInner", inner, 120, 60, 20, 20, {1, 1, 1, 1});
    SceneObject* hidden = Box("Hidden", _canvas, 150, 150, 50, 50)->sceneObject();
    hidden->AddComponent<CanvasGroup>()->alpha = 0;
    ImageBox("Invisible", hidden, 150, 150, 20, 20, {1, 1, 1, 1});
    ImageBox("Off", _canvas, 150, 100, 20, 20, {1, 1, 1, 1})->SetEnabled(false);
    // The higher canvas is created before the lower one, so creation order alone would put them
    // the wrong way round.
    ImageBox("Top", MakeCanvas("Overlay", 1), 0, 180, 20, 20, {1, 0, 1, 1});
    ImageBox("Bottom", MakeCanvas("Underlay", -1), 0, 180, 200, 20, {1, 1, 0, 1});
    Draw();

    EXPECT_EQ(At(5, 5), RED);
    EXPECT_EQ(At(25, 25), BLUE);
    EXPECT_EQ(At(50, 50), GREEN) << "a later sibling covers the earlier one's children";
    EXPECT_EQ(At(30, 30), BLUE);
    // Half white over red: red stays 255, green and blue rise to about 128.
    EXPECT_TRUE(Close(At(10, 110), {255, 128, 128}));
    EXPECT_TRUE(Close(At(130, 20), {128, 128, 128}));
    // 0.5 x 0.5 leaves a quarter of 255, about 64.
    EXPECT_TRUE(Close(At(130, 70), {64, 64, 64})) << "nested groups multiply";
    EXPECT_EQ(At(160, 160), BLACK);
    EXPECT_EQ(At(160, 110), BLACK);
    EXPECT_EQ(At(10, 190), (Px{255, 0, 255})) << "a canvas of higher order on top";
    // Back is 100 wide and hides the yellow strip here; at x = 150 the strip shows.
    EXPECT_EQ(At(50, 190), RED) << "a canvas of lower order underneath";
    EXPECT_EQ(At(150, 190), (Px{255, 255, 0}));
}

TEST_F(UiDrawTest, SpritesFillGreyOutAndKeepTheirAspect) {
    // Images are given raw pointers to the sprite and the material, so both locals must live
    // through the draw.
    auto sprite = RedBlueSprite(20, 10);
    auto grey = std::make_unique<UiMaterial>(Material::Greyscale);
    Image* stretched = ImageBox("Stretched", _canvas, 10, 10, 80, 40, Color::White());
    Image* filled = ImageBox("Filled", _canvas, 10, 60, 80, 40, Color::White());
    Image* greyed = ImageBox("Greyed", _canvas, 10, 110, 80, 40, Color::White());
    Image* fitted = ImageBox("Fitted", _canvas, 110, 10, 80, 80, Color::White());
    Image* plain = ImageBox("Plain", _canvas, 110, 110, 80, 40, {0, 1, 0, 1});
    for (Image* i : {stretched, filled, greyed, fitted}) i->sprite = sprite.get();
    filled->fillAmount = 0.25f;
    greyed->material = grey.get();
    fitted->keepAspect = true;
    plain->fillAmount = 0.5f;
    Draw();

    EXPECT_EQ(At(20, 30), RED);
    EXPECT_EQ(At(80, 30), BLUE);
    // A quarter of the rectangle, with a quarter of the sprite: red only.
    EXPECT_EQ(At(20, 80), RED);
    EXPECT_EQ(At(35, 80), BLACK);
    EXPECT_EQ(At(80, 80), BLACK);
    // Grey: equal channels, red and blue to different greys.
    const Px g1 = At(20, 130), g2 = At(80, 130);
    EXPECT_TRUE(g1.r == g1.g && g1.g == g1.b && g1.r > 0) << g1;
    EXPECT_TRUE(g2.r == g2.g && g2.g == g2.b && g2.r > 0) << g2;
    EXPECT_NE(g1, g2);
    // 2:1 in a square: full width, half height, the spare room where the
    // pivot (top-left here) is not: below.
    EXPECT_EQ(At(120, 30), RED);
    EXPECT_EQ(At(180, 30), BLUE);
    // The 2:1 sprite in the 80 x 80 box becomes 80 x 40 and covers y 10 to 50, leaving 55 and 85
    // black.
    EXPECT_EQ(At(150, 55), BLACK);
    EXPECT_EQ(At(150, 85), BLACK);
    EXPECT_EQ(At(130, 130), GREEN);
    // An image without a sprite obeys the fill as well: half of 80 ends at x = 150.
    EXPECT_EQ(At(170, 130), BLACK);

    // Native size: the sprite's pixels as canvas units.
    stretched->SetNativeSize();
    EXPECT_EQ(stretched->rectTransform()->sizeDelta(), (Vec2{20, 10}));
}

TEST_F(UiDrawTest, ClipLimitsItsDescendantsOnly) {
    Image* viewport = ImageBox("Viewport", _canvas, 50, 50, 100, 100, {0, 0, 1, 1});
    viewport->sceneObject()->AddComponent<RectClip>();
    // Runs across the whole screen, but its parent's clip spans x 50 to 150, so it must vanish at
    // 40 and at 160.
    ImageBox("Wide", viewport->sceneObject(), 0, 90, 200, 20, {1, 0, 0, 1});
    ImageBox("After", _canvas, 0, 160, 200, 20, {0, 1, 0, 1});
    Draw();
    EXPECT_EQ(At(40, 100), BLACK);
    EXPECT_EQ(At(60, 100), RED);
    EXPECT_EQ(At(160, 100), BLACK);
    EXPECT_EQ(At(60, 60), BLUE);
    EXPECT_EQ(At(10, 170), GREEN) << "the clip ends with its subtree";
}

TEST_F(UiDrawTest, ButtonTintsItsGraphicByItsState) {
    SceneObject* o = Box("Button", _canvas, 0, 0, 100, 100)->sceneObject();
    auto* button = o->AddComponent<Button>();
    o->AddComponent<Image>();  // added after the button, it still finds it
    Draw();
    EXPECT_EQ(At(50, 50), WHITE);
    button->SetInteractable(false);
    Draw();
    // disabledTint (0.78 grey at half alpha) over black.
    EXPECT_TRUE(Close(At(50, 50), {100, 100, 100}, 4)) << At(50, 50);
    button->SetEnabled(false);
    Draw();
    // The button is still not interactable here; the tint goes because the component itself is
    // off.
    EXPECT_EQ(At(50, 50), WHITE) << "a switched-off button tints nothing";
    button->SetEnabled(true);
    button->SetInteractable(true);
    // The button's own flag is on again, so the tint below can come only from the group above it.
    o->AddComponent<CanvasGroup>()->interactable = false;
    Draw();
    EXPECT_TRUE(Close(At(50, 50), {100, 100, 100}, 4)) << "not interactable through its group";
    button->feedback = Button::Feedback::None;
    Draw();
    // Still blocked by the group, yet with no feedback the image keeps its own white.
    EXPECT_EQ(At(50, 50), WHITE);
}

TEST_F(UiDrawTest, LabelsDrawColourTagsInsideTheirRectangleAligned) {
    if (Font::FindDefaultFile().empty()) GTEST_SKIP() << "no UI font installed";
    // The limits leave slack for smoothed glyph edges: a dim edge pixel counts as neither red nor
    // green, though it may still count as lit.
    auto isRed = [](Px p) { return p.r > 120 && p.g < 60 && p.b < 60; };
    auto isGreen = [](Px p) { return p.g > 120 && p.r < 60 && p.b < 60; };
    auto isLit = [](Px p) { return p.r + p.g + p.b > 60; };

    auto* label = Box("Label", _canvas, 10, 10, 180, 40)->sceneObject()->AddComponent<RichText>();
    label->SetText("<color=#ff0000>RRRR</color><color=#00ff00>GGGG</color>");
    label->fontSize = 24;
    auto* right = Box("Right", _canvas, 0, 100, 200, 40)->sceneObject()->AddComponent<RichText>();
    right->SetText("III");
    right->fontSize = 24;
    right->color = Color::White();
    right->alignment = TextAlign::Right;
    Draw();

    EXPECT_GT(Count(10, 10, 180, 40, isRed), 20);
    EXPECT_GT(Count(10, 10, 180, 40, isGreen), 20);
    // Looks at the strips above and below the label, y 0 to 10 and 50 to 100, stopping where the
    // second label's box begins.
    EXPECT_EQ(Count(0, 0, 200, 10, isLit) + Count(0, 50, 200, 50, isLit), 0) << "ink outside the label's rectangle";
    // Red text first, then green: left of each other.
    EXPECT_EQ(Count(100, 10, 90, 40, isRed), 0);
    // Red is absent from x = 100 on and green before x = 50, so the two runs cannot have been
    // swapped or laid over each other.
    EXPECT_EQ(Count(10, 10, 40, 40, isGreen), 0);
    // Right-aligned: all its ink in the right part of its rectangle.
    EXPECT_GT(Count(150, 100, 50, 40, isLit), 10);
    // Left-aligned or centred text in this 200 wide box would put ink left of x = 120.
    EXPECT_EQ(Count(0, 100, 120, 40, isLit), 0);

    // Sizes are canvas units: at twice the screen the text is twice as tall.
    const float height = label->layout().height();
    // The height was copied beforehand, because the label goes away with the world.
    World::instance().Reset();
    UseScreen(2 * SIZE);
    // The canvas keeps its 200 x 200 reference on a 400 x 400 screen, so one unit is now two
    // pixels.
    _canvas = MakeCanvas("Canvas", 0);
    label = Box("Label", _canvas, 10, 10, 180, 40)->sceneObject()->AddComponent<RichText>();
    label->SetText("<color=#ff0000>RRRR</color><color=#00ff00>GGGG</color>");
    label->fontSize = 24;
    Draw();
    // The layout's height is in screen pixels, so it doubles while fontSize stays 24; the 2 pixels
    // of slack take up rounding.
    EXPECT_NEAR(label->layout().height(), 2 * height, 2);
    // Twice the height and width is four times the ink, so the earlier minimum of 20 red pixels
    // becomes 80.
    EXPECT_GT(Count(20, 20, 360, 80, isRed), 80);
}

}  // namespace
