// Pictures as content: PNG files decoded into textures, sprites made from a
// whole file or from a settings asset that cuts one out of an atlas, sprite
// renderers read from scene files, and the errors a bad file gives.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/PngWriter.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/render/RenderLoaders.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Every pixel different, so a swapped channel, row or column shows.
std::vector<uint8_t> Pattern(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // Red and alpha follow the column, green follows the row and blue mixes both. Pixel
            // (8, 5) is 80, 100, 242, 108, the colour the GetPixel check below expects.
            p[0] = static_cast<uint8_t>(x * 10);
            p[1] = static_cast<uint8_t>(y * 20);
            p[2] = static_cast<uint8_t>(255 - x - y);
            p[3] = static_cast<uint8_t>(100 + x);
        }
    return px;
}

// Gives each test an empty content root of its own and collects error-level log messages in
// errors, so a test can check both what loaded and what was reported. World, log and content root
// are process-wide, so TearDown has to put each of them back.
class RenderAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::instance().Reset();
        Log::SetFileEnabled(false);
        // The process id and test name keep tests running in parallel processes out of each
        // other's folders.
        _root = fs::temp_directory_path() / ("beatstage-render-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_root);
        fs::create_directories(_root / "sprites");
        RegisterRenderLoaders();
        Content::SetRoot(_root);
        // The sink captures this fixture, so it must be removed before the fixture is destroyed.
        // Lower log levels are dropped, which means an empty errors list says nothing about
        // warnings.
        _sink = Log::AddSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        // Removed first, so messages logged by the rest of the teardown no longer reach errors.
        Log::RemoveSink(_sink);
        World::instance().Reset();
        Content::SetRoot(TEST_CONTENT_DIR);
        fs::remove_all(_root);
        Log::SetFileEnabled(true);
    }

    void WriteImage(const std::string& path, int w, int h, const std::vector<uint8_t>& px) {
        std::string error;
        // A failed ASSERT here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(WritePng((_root / path).string(), w, h, px.data(), 0, &error)) << error;
    }
    void WriteText(const std::string& path, const std::string& text) {
        fs::create_directories((_root / path).parent_path());
        // Binary mode because tests also pass raw PNG bytes through here. An existing file is
        // replaced, which is how a picture is broken after it was opened.
        std::ofstream(_root / path, std::ios::binary) << text;
    }

    std::vector<std::string> errors;
    fs::path _root;

private:
    int _sink = 0;
};

TEST_F(RenderAssetsTest, PngLoadsAsAWholeSpriteWithItsPixels) {
    const std::vector<uint8_t> px = Pattern(7, 5);
    WriteImage("sprites/dot.png", 7, 5, px);

    Sprite* sprite = Resources::LoadAsset<Sprite>("sprites/dot.png");
    ASSERT_NE(sprite, nullptr);
    // Without its extension the path finds the same file, and the same asset.
    EXPECT_EQ(Resources::LoadAsset<Sprite>("sprites/dot"), sprite);
    ASSERT_NE(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->texture()->width(), 7);
    EXPECT_EQ(sprite->texture()->height(), 5);
    EXPECT_EQ(sprite->texture()->pixels(), px);
    EXPECT_EQ(sprite->rect(), (Rect{0, 0, 7, 5}));
    EXPECT_EQ(sprite->pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(sprite->pixelsPerUnit(), 100);
    // 7 px at 100 px per unit is 0.07 units, and the centred pivot puts the left edge at -0.035.
    EXPECT_FLOAT_EQ(sprite->size().x, 0.07f);
    EXPECT_FLOAT_EQ(sprite->size().y, 0.05f);
    Rect local = sprite->localBounds();
    EXPECT_FLOAT_EQ(local.x, -0.035f);
    EXPECT_FLOAT_EQ(local.y, -0.025f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(RenderAssetsTest, SpriteAssetCutsARectangleOutOfASharedTexture) {
    WriteImage("sprites/atlas.png", 8, 4, Pattern(8, 4));
    // The rectangle is x, y, width and height in texture pixels. The second asset leaves it out
    // and gets the whole 8x4 texture, along with the default pivot and scale.
    WriteText("sprites/right.json", R"({"type": "Engine.Sprite", "fields": {
        "texture": {"asset": "sprites/atlas.png"}, "rect": [4, 1, 4, 3],
        "pivot": [0, 1], "pixelsPerUnit": 2}})");
    WriteText("sprites/whole.json", R"({"type": "Engine.Sprite", "fields": {"texture": {"asset": "sprites/atlas"}}})");

    Sprite* right = Resources::LoadAsset<Sprite>("sprites/right");
    Sprite* whole = Resources::LoadAsset<Sprite>("sprites/whole");
    Sprite* atlas = Resources::LoadAsset<Sprite>("sprites/atlas.png");
    ASSERT_NE(right, nullptr);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(atlas, nullptr);
    // Compares pointers: the cut sprite and the plain picture must share one texture, not hold
    // equal copies.
    EXPECT_EQ(right->texture(), atlas->texture());
    EXPECT_EQ(right->rect(), (Rect{4, 1, 4, 3}));
    EXPECT_EQ(right->pixelSize(), (Vec2{4, 3}));
    EXPECT_EQ(right->size(), (Vec2{2, 1.5f}));
    // Pivot (0, 1) is the top-left corner: the sprite hangs right and down from it.
    EXPECT_EQ(right->localBounds(), (Rect{0, -1.5f, 2, 1.5f}));
    // The pixel rectangle divided by the 8x4 texture: 4/8, 1/4, 4/8 and 3/4.
    EXPECT_EQ(right->uvRect(), (Rect{0.5f, 0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(whole->rect(), (Rect{0, 0, 8, 4}));
    EXPECT_TRUE(errors.empty());
}

// Content has far more pictures than one screen shows: a file's pixels are
// decoded when first asked for, can be let go once the renderer has its own
// copy, and come back the same.
TEST_F(RenderAssetsTest, FilePicturesDecodeWhenFirstUsedAndCanLetTheirPixelsGo) {
    const std::vector<uint8_t> px = Pattern(9, 6);
    WriteImage("sprites/wide.png", 9, 6, px);
    // The counter is shared by all file textures, so the checks compare with this starting value
    // rather than with zero.
    const int64_t before = Texture::decodedFileBytes();
    Sprite* sprite = Resources::LoadAsset<Sprite>("sprites/wide");
    ASSERT_NE(sprite, nullptr);
    const Texture* texture = sprite->texture();
    EXPECT_EQ(texture->width(), 9);
    EXPECT_EQ(texture->height(), 6);
    // The size is already known here, yet asking for it must not have decoded the pixels.
    EXPECT_FALSE(texture->hasPixelsInMemory());
    EXPECT_EQ(Texture::decodedFileBytes(), before);

    // This first read of a pixel triggers the decode. The pixels() call after it uses the same
    // memory, so the counter grows by a single 9 * 6 * 4 = 216 bytes.
    EXPECT_EQ(texture->GetPixel(8, 5), (Color{80 / 255.0f, 100 / 255.0f, 242 / 255.0f, 108 / 255.0f}));
    EXPECT_EQ(texture->pixels(), px);
    EXPECT_EQ(Texture::decodedFileBytes(), before + 9 * 6 * 4);
    const uint32_t revision = texture->revision();
    texture->ReleasePixels();
    EXPECT_FALSE(texture->hasPixelsInMemory());
    EXPECT_EQ(Texture::decodedFileBytes(), before);
    EXPECT_EQ(texture->revision(), revision) << "the same picture; uploaded copies stay good";
    EXPECT_EQ(texture->pixels(), px);

    // A picture that was changed or made in memory has nowhere to come back from.
    auto made = Texture::FromRgba(1, 1, {1, 2, 3, 4});
    made->ReleasePixels();
    EXPECT_TRUE(made->hasPixelsInMemory());

    // The file broken after it was opened: a transparent picture of its size and one error.
    texture->ReleasePixels();
    WriteText("sprites/wide.png", "gone");
    EXPECT_EQ(texture->pixels(), std::vector<uint8_t>(9 * 6 * 4, 0));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("wide.png"), std::string::npos) << errors[0];
    // The transparent replacement is held like a real decode. Only after it is released does the
    // next read try the file again and log a second error.
    EXPECT_TRUE(texture->hasPixelsInMemory());
    texture->ReleasePixels();
    EXPECT_EQ(texture->GetPixel(0, 0), Color::Clear());
    EXPECT_EQ(errors.size(), 2u) << "each decode that fails says so";
}

TEST_F(RenderAssetsTest, MissingPictureIsNullWithoutAnError) {
    // A file that isn't there gives null quietly, unlike a file that exists but can't be used,
    // which the next test expects to be reported.
    EXPECT_EQ(Resources::LoadAsset<Sprite>("sprites/nothing.png"), nullptr);
    EXPECT_EQ(Resources::LoadAsset<Sprite>("sprites/nothing"), nullptr);
    EXPECT_TRUE(errors.empty());
}

TEST_F(RenderAssetsTest, BadFilesGiveNullAndAnErrorNamingTheFile) {
    std::string png;
    {
        const std::vector<uint8_t> px = Pattern(16, 16);
        WriteImage("sprites/good.png", 16, 16, px);
        std::ifstream in(_root / "sprites/good.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The same image claiming to be 16000 px square (IHDR width and height,
    // big-endian, right after the signature and the chunk header).
    std::string huge = png;
    // The signature takes 8 bytes and the chunk's length and type 8 more, so width starts at 16
    // and height at 20. 0x3e80 is 16000. The explicit length keeps the zero bytes in the string.
    // The chunk's checksum is not updated, so the size has to be what the error reports.
    for (int field : {16, 20}) huge.replace(field, 4, std::string("\x00\x00\x3e\x80", 4));
    // A large chunk the decoder skips, after the image header, so that the
    // later chunks lie well past the first block of the file that is read.
    const size_t afterHeader = 8 + 12 + 13;
    // The length field says 0x5000 bytes, and the 4 extra filler bytes stand where the checksum
    // goes. The lowercase first letter of the type marks the chunk as one a decoder may skip.
    std::string padded = png.substr(0, afterHeader) + std::string("\x00\x00\x50\x00prVt", 8) +
                         std::string(0x5000 + 4, '\x5a') + png.substr(afterHeader);
    WriteText("sprites/padded.png", padded);
    {
        errors.clear();
        // Shows that the padded file loads in full, so the failure of its shortened copy below
        // comes from the cut and not from the extra chunk.
        const Sprite* whole = Resources::LoadAsset<Sprite>("sprites/padded.png");
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->texture()->pixels(), Pattern(16, 16));
        EXPECT_TRUE(errors.empty());
    }
    struct Case {
        // The name written to disk, which the error must contain even when the asset is asked for
        // without its extension.
        const char* file;
        std::string contents;
        const char* asked;
        const char* problem;  // part of the message
    };
    // Each entry breaks one thing. Dropping 6 bytes from the padded file cuts into its 12-byte end
    // chunk, and the outside rectangle reaches column 8 + 9 = 17 of a 16-pixel texture. The last
    // asset is sound itself but names a bad picture, so its error must mention both files.
    const Case cases[] = {
        {"sprites/text.png", "just some text, not a picture", "sprites/text.png", "not a PNG"},
        {"sprites/empty.png", "", "sprites/empty.png", "not a PNG"},
        {"sprites/cut.png", png.substr(0, png.size() / 2), "sprites/cut.png", "PNG"},
        {"sprites/paddedcut.png", padded.substr(0, padded.size() - 6), "sprites/paddedcut.png", "cut short"},
        {"sprites/huge.png", huge, "sprites/huge", "16000x16000"},
        {"sprites/outside.json",
         R"({"type": "Engine.Sprite", "fields": {"texture": {"asset": "sprites/good.png"}, "rect": [8, 8, 9, 4]}})",
         "sprites/outside", "does not lie inside the 16x16 texture"},
        {"sprites/short.json",
         R"({"type": "Engine.Sprite", "fields": {"texture": {"asset": "sprites/good.png"}, "rect": [1, 2]}})",
         "sprites/short", "rect"},
        {"sprites/flat.json",
         R"({"type": "Engine.Sprite", "fields": {"texture": {"asset": "sprites/good.png"}, "pixelsPerUnit": 0}})",
         "sprites/flat", "pixelsPerUnit"},
        {"sprites/broken.json", R"({"type": "Engine.Sprite", "fields": {"texture": {"asset": "sprites/text.png"}}})",
         "sprites/broken", "sprites/text.png"},
    };
    for (const Case& c : cases) WriteText(c.file, c.contents);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared for each case, so the count below covers one load. A failure in a nested texture
        // must still come out as a single error.
        errors.clear();
        EXPECT_EQ(Resources::LoadAsset<Sprite>(c.asked), nullptr);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.file), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.problem), std::string::npos) << errors[0];
    }
}

TEST_F(RenderAssetsTest, GeneratedTexturesCheckTheirSize) {
    // A 2x2 picture needs 16 bytes; this is one short.
    EXPECT_THROW(Texture::FromRgba(2, 2, std::vector<uint8_t>(15)), std::invalid_argument);
    EXPECT_THROW(Texture::FromRgba(0, 2, {}), std::invalid_argument);
    EXPECT_THROW(Texture::FromRgba(10000, 10000, {}), std::invalid_argument);  // too many pixels
    auto t = Texture::FromRgba(2, 1, {255, 0, 0, 255, 0, 0, 255, 128});
    EXPECT_EQ(t->GetPixel(1, 0), (Color{0, 0, 1, 128 / 255.0f}));
    // Column 2 is just outside a texture 2 pixels wide. Reading there gives transparent rather
    // than throwing.
    EXPECT_EQ(t->GetPixel(2, 0), Color::Clear());
    const uint32_t before = t->revision();
    t->SetPixels(1, 1, {1, 2, 3, 4});
    // Replacing the pixels must change the revision, as that number is what tells holders of
    // uploaded copies that theirs are out of date.
    EXPECT_NE(t->revision(), before);
    EXPECT_EQ(t->width(), 1);
    // This rectangle fitted the texture before SetPixels shrank it to 1x1, so the check has to use
    // the current size.
    EXPECT_THROW(Sprite::Make(t.get(), {0, 0, 2, 1}), std::invalid_argument);
}

TEST_F(RenderAssetsTest, SceneFilesNameSpritesForSpriteRenderers) {
    WriteImage("sprites/dot.png", 4, 4, Pattern(4, 4));
    WriteText("scenes/Stage.json", R"({"objects": [{"name": "Hand", "position": [1, 2], "components": [
        {"type": "Engine.SpriteRenderer", "fields": {"sprite": {"asset": "sprites/dot.png"},
         "color": "#ff000080", "flipX": true, "sortingOrder": -3, "material": "Greyscale"}}]}]})");
    // The bare name finds scenes/Stage.json under the content root.
    Content::BuildScene("Stage");
    SceneObject* hand = Scenes::active().GetRoot(0);
    ASSERT_NE(hand, nullptr);
    auto* r = hand->GetComponent<SpriteRenderer>();
    ASSERT_NE(r, nullptr);
    // The renderer must hold the same sprite object that a direct load returns, not a second copy.
    EXPECT_EQ(r->sprite.get(), Resources::LoadAsset<Sprite>("sprites/dot.png"));
    // The last two hex digits are alpha: 0x80 is 128 of 255.
    EXPECT_EQ(r->color, (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_TRUE(r->flipX);
    EXPECT_EQ(r->sortingOrder(), -3);
    EXPECT_EQ(r->material, Material::Greyscale);
    // 4 px at 100 px per unit around the object's position.
    Bounds b = r->bounds();
    // The sprite is 0.04 units wide, so it reaches 0.02 each way from its centre: 1 - 0.02 = 0.98
    // on the left and 2 + 0.02 = 2.02 at the top.
    EXPECT_NEAR(b.min.x, 0.98f, 1e-5f);
    EXPECT_NEAR(b.max.y, 2.02f, 1e-5f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(RenderAssetsTest, AScenesShownPicturesStartDecodingWhileItIsBuilt) {
    WriteImage("sprites/shown.png", 4, 4, Pattern(4, 4));
    WriteImage("sprites/hidden.png", 4, 4, Pattern(4, 4));
    WriteImage("sprites/off.png", 4, 4, Pattern(4, 4));
    WriteText("scenes/Stage.json", R"({"objects": [
        {"name": "Shown", "components": [{"type": "Engine.SpriteRenderer", "fields": {"sprite": {"asset": "sprites/shown.png"}}}]},
        {"name": "Hidden", "active": false, "components": [
            {"type": "Engine.SpriteRenderer", "fields": {"sprite": {"asset": "sprites/hidden.png"}}}]},
        {"name": "Off", "components": [
            {"type": "Engine.SpriteRenderer", "enabled": false, "fields": {"sprite": {"asset": "sprites/off.png"}}}]}]})");
    Content::BuildScene("Stage");
    const auto texture = [](const char* name) { return Resources::LoadAsset<Sprite>(name)->texture(); };
    // The decode may already have finished by the time this runs, so either state counts as
    // started.
    EXPECT_TRUE(texture("sprites/shown.png")->isDecodingAhead() || texture("sprites/shown.png")->hasPixelsInMemory());
    // One picture belongs to an inactive object and the other to a disabled component. Neither
    // would be shown, so neither decode may start early.
    EXPECT_FALSE(texture("sprites/hidden.png")->isDecodingAhead());
    EXPECT_FALSE(texture("sprites/off.png")->isDecodingAhead());
    // Asking for the pixels must give the full picture whether or not the early decode has
    // finished.
    EXPECT_EQ(texture("sprites/shown.png")->pixels(), Pattern(4, 4));
    EXPECT_TRUE(errors.empty());
}

}  // namespace
