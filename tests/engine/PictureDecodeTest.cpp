// Pictures decoded ahead on worker threads must be the very bytes a decode
// on first draw gives, and a file that goes bad must still fail the same way.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/PngWriter.h"
#include "engine/render/Texture.h"

using namespace Engine;

namespace {

std::filesystem::path WritePicture(const std::string& name, int w, int h, int seed) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>((i * 2654435761u + seed) >> 13);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("picture-decode-" + std::to_string(getpid()) + "-" + name + ".png");
    EXPECT_TRUE(WritePng(file.string(), w, h, rgba.data(), 0));
    return file;
}

}  // namespace

TEST(PictureDecodeTest, DecodedAheadIsTheSameAsDecodedOnFirstUse) {
    struct Case {
        int w, h;
    };
    const std::vector<Case> cases = {{1, 1}, {3, 7}, {640, 360}, {1920, 1080}, {255, 2}, {64, 64}};
    std::vector<std::filesystem::path> files;
    std::vector<std::unique_ptr<Texture>> ahead;
    for (size_t i = 0; i < cases.size(); ++i) {
        files.push_back(WritePicture(std::to_string(i), cases[i].w, cases[i].h, static_cast<int>(i)));
        ahead.push_back(Texture::OpenPngFile(files.back()));
    }
    for (auto& t : ahead) t->DecodeAhead();
    // Taken at once, whether a worker has begun, finished or not yet started each.
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::unique_ptr<Texture> plain = Texture::FromPngFile(files[i]);
        EXPECT_EQ(ahead[i]->pixels(), plain->pixels()) << cases[i].w << "x" << cases[i].h;
        // Let go and asked for again, it decodes once more to the same bytes.
        ahead[i]->ReleasePixels();
        ahead[i]->DecodeAhead();
        EXPECT_EQ(ahead[i]->pixels(), plain->pixels()) << cases[i].w << "x" << cases[i].h;
        // Let go before its decode ahead is taken: that decode is given up,
        // and the picture still decodes on use to the same bytes.
        ahead[i]->ReleasePixels();
        ahead[i]->DecodeAhead();
        ASSERT_TRUE(ahead[i]->isDecodingAhead());
        ahead[i]->ReleasePixels();
        EXPECT_FALSE(ahead[i]->isDecodingAhead());
        EXPECT_FALSE(ahead[i]->hasPixelsInMemory());
        EXPECT_EQ(ahead[i]->pixels(), plain->pixels()) << cases[i].w << "x" << cases[i].h;
    }
    // A picture dropped while its decode is still queued or running.
    for (const auto& file : files) Texture::OpenPngFile(file)->DecodeAhead();
    for (const auto& file : files) std::filesystem::remove(file);
}

TEST(PictureDecodeTest, AFileGoneBadBeforeItsDecodeIsShownTransparentWithOneError) {
    const std::filesystem::path file = WritePicture("bad", 32, 16, 5);
    const std::unique_ptr<Texture> t = Texture::OpenPngFile(file, "bad.png");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "no longer a picture";
    std::vector<std::string> errors;
    const int sink = Log::AddSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    t->DecodeAhead();
    const std::vector<uint8_t>& pixels = t->pixels();
    Log::RemoveSink(sink);
    std::filesystem::remove(file);
    EXPECT_EQ(pixels, std::vector<uint8_t>(32 * 16 * 4, 0));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad.png"), std::string::npos) << errors[0];
}
