/*
 * Checks the PNG writer by writing small images into a temporary folder and reading them back with
 * stb_image, a decoder separate from the code under test. The fixture gives each test its own
 * folder, a pixel generator with an adjustable row stride, and a decode helper that gives back
 * tightly packed RGBA. The first tests compare decoded pixels and file bytes with what went in;
 * the later ones check folder creation, replacement, and refusals that must come with a message.
 */
#include "engine/PngWriter.h"

#include "engine/AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The test target does not get libstb's include folder, so name the header by its
// place under /usr/include; the decoder itself comes with the engine's link to libstb.
#include <stb/stb_image.h>

namespace fs = std::filesystem;

namespace {

class PngWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string and holds the real folder name only after the call.
        std::string pattern = (fs::temp_directory_path() / "png-writer-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    std::string pathOf(const std::string& name) const { return (_dir / name).string(); }

    // Pixels that differ in every channel, so a swapped channel or a shifted row shows.
    static std::vector<uint8_t> Pattern(int width, int height, int stride) {
        // Bytes past each row's pixels keep the value 0xEE, so padding that leaks into an image
        // shows up as wrong pixels. The stride counts bytes, not pixels.
        std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height, 0xEE);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &pixels[static_cast<size_t>(y) * stride + x * 4];
                p[0] = static_cast<uint8_t>(x * 40);
                p[1] = static_cast<uint8_t>(y * 60);
                p[2] = static_cast<uint8_t>(x * 7 + y * 13);
                p[3] = static_cast<uint8_t>(255 - x * 20 - y);
            }
        return pixels;
    }

    struct Decoded {
        int width = 0, height = 0, channels = 0;
        std::vector<uint8_t> pixels;
    };
    static Decoded Decode(const std::string& path) {
        Decoded d;
        // Asking for 4 channels makes stb return RGBA whatever the file holds, while d.channels
        // still receives the file's own count. On failure the result is null and pixels stays
        // empty.
        stbi_uc* data = stbi_load(path.c_str(), &d.width, &d.height, &d.channels, 4);
        if (data) {
            d.pixels.assign(data, data + static_cast<size_t>(d.width) * d.height * 4);
            stbi_image_free(data);
        }
        return d;
    }

    fs::path _dir;
};

TEST_F(PngWriterTest, SamePixelsGiveByteIdenticalFilesThatDecodeBack) {
    const int w = 5, h = 3;
    auto pixels = Pattern(w, h, w * 4);
    std::string error;
    ASSERT_TRUE(Engine::WritePng(pathOf("a.png"), w, h, pixels.data(), 0, &error)) << error;
    // Stride 0 means tightly packed rows, so passing 5 * 4 = 20 explicitly has to give the same
    // file.
    ASSERT_TRUE(Engine::WritePng(pathOf("b.png"), w, h, pixels.data(), w * 4, &error)) << error;

    auto a = Engine::ReadWholeFile(pathOf("a.png"));
    auto b = Engine::ReadWholeFile(pathOf("b.png"));
    ASSERT_TRUE(a && b);
    ASSERT_GT(a->size(), 8u);
    EXPECT_EQ(a->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(*a, *b);

    Decoded d = Decode(pathOf("a.png"));
    EXPECT_EQ(d.width, w);
    EXPECT_EQ(d.height, h);
    EXPECT_EQ(d.channels, 4);  // alpha is kept, not dropped
    EXPECT_EQ(d.pixels, pixels);
}

TEST_F(PngWriterTest, PaddedRowsAreSkipped) {
    const int w = 3, h = 4, stride = 20;  // 8 bytes of padding per row
    auto padded = Pattern(w, h, stride);
    std::string error;
    ASSERT_TRUE(Engine::WritePng(pathOf("padded.png"), w, h, padded.data(), stride, &error)) << error;

    Decoded d = Decode(pathOf("padded.png"));
    ASSERT_EQ(d.width, w);
    ASSERT_EQ(d.height, h);
    // A pixel's value depends on x and y but not on the stride, so the same pattern packed at 12
    // bytes per row is the expected result.
    EXPECT_EQ(d.pixels, Pattern(w, h, w * 4));
}

TEST_F(PngWriterTest, CreatesFoldersAndReplacesWithoutLeavingTempFiles) {
    const std::string path = pathOf("shots/day1/frame.png");
    auto first = Pattern(2, 2, 8);
    // One even value and a different size from the first image, so the decoded file tells which
    // write it came from.
    std::vector<uint8_t> second(4 * 4 * 4, 0x80);
    std::string error;
    ASSERT_TRUE(Engine::WritePng(path, 2, 2, first.data(), 0, &error)) << error;
    ASSERT_TRUE(Engine::WritePng(path, 4, 4, second.data(), 0, &error)) << error;

    Decoded d = Decode(path);
    EXPECT_EQ(d.width, 4);
    EXPECT_EQ(d.pixels, second);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        names.push_back(entry.path().filename().string());
    // The whole listing is compared, so a temporary file left beside the picture would appear as
    // an extra name.
    EXPECT_EQ(names, std::vector<std::string>{"frame.png"});
}

TEST_F(PngWriterTest, UnwritablePathFailsWithAReason) {
    std::ofstream(pathOf("plain-file")) << "not a folder";
    fs::create_directory(pathOf("a-folder"));
    auto pixels = Pattern(2, 2, 8);

    // The failing targets are a file used as a folder, the same one level deeper, an existing
    // folder as the target, and an empty path.
    for (const std::string& path : {pathOf("plain-file/out.png"), pathOf("plain-file/deeper/out.png"),
                                    pathOf("a-folder"), std::string()}) {
        SCOPED_TRACE(path);
        // Declared inside the loop so that a message from an earlier path can't satisfy the check.
        std::string error;
        EXPECT_FALSE(Engine::WritePng(path, 2, 2, pixels.data(), 0, &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(Engine::WritePng(pathOf("plain-file/x.png"), 2, 2, pixels.data(), 0));  // error is optional
    EXPECT_TRUE(fs::is_directory(pathOf("a-folder")));
}

TEST_F(PngWriterTest, BadImageArgumentsAreRefusedWithoutWriting) {
    // Sixteen pixels, enough for the small cases. The last case claims 65536 x 65536, so it must
    // be refused before any pixel is read.
    std::vector<uint8_t> pixels(64, 0);
    struct Case {
        const char* what;
        int width, height;
        const uint8_t* rgba;
        int stride;
    } cases[] = {
        {"zero width", 0, 2, pixels.data(), 0},
        {"negative height", 2, -1, pixels.data(), 0},
        {"no pixels", 2, 2, nullptr, 0},
        {"stride shorter than a row", 4, 2, pixels.data(), 12},
        {"negative stride", 2, 2, pixels.data(), -8},
        {"size overflowing the encoder", 1 << 16, 1 << 16, pixels.data(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(Engine::WritePng(pathOf("bad.png"), c.width, c.height, c.rgba, c.stride, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(fs::exists(pathOf("bad.png")));
    }
}

}  // namespace
