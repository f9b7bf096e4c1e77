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

// A picture that copies are made from again and again (an atlas whose parts
// each joining performer shows) is not decoded on the frame each time: once
// the main thread has had to decode it again soon after letting it go, or once
// it is asked to be kept, the renderer's let-go waits until nothing has asked
// for its pixels for a while.
TEST(PictureDecodeTest, APictureWantedAgainSoonKeepsItsPixelsUntilIdle) {
    const std::filesystem::path file = WritePicture("atlas", 64, 32, 9);
    const std::unique_ptr<Texture> atlas = Texture::OpenPngFile(file);
    const std::vector<uint8_t> px = atlas->pixels();
    // Let go once, as the renderer does after its copy: not kept yet.
    atlas->ReleasePixelsUnlessKept();
    EXPECT_FALSE(atlas->hasPixelsInMemory());
    Texture::CountFrame();
    EXPECT_EQ(atlas->pixels(), px);
    EXPECT_EQ(atlas->decodesWaitedFor(), 2);
    EXPECT_TRUE(atlas->isKeptAWhile());
    for (uint64_t i = 0; i + 1 < Texture::KEEP_IDLE_FRAMES; ++i) {
        atlas->ReleasePixelsUnlessKept();
        Texture::CountFrame();
    }
    ASSERT_TRUE(atlas->hasPixelsInMemory());
    (void)atlas->pixels();  // asked for again: idle from here on
    EXPECT_EQ(atlas->decodesWaitedFor(), 2);
    for (uint64_t i = 0; i + 1 < Texture::KEEP_IDLE_FRAMES; ++i) Texture::CountFrame();
    EXPECT_TRUE(atlas->hasPixelsInMemory());
    Texture::CountFrame();
    EXPECT_FALSE(atlas->hasPixelsInMemory());
    EXPECT_FALSE(atlas->isKeptAWhile());

    // Wanted again long after it went: decoded, and let go as any picture is.
    for (uint64_t i = 0; i <= Texture::RECALL_FRAMES; ++i) Texture::CountFrame();
    EXPECT_EQ(atlas->pixels(), px);
    EXPECT_FALSE(atlas->isKeptAWhile());
    atlas->ReleasePixelsUnlessKept();
    EXPECT_FALSE(atlas->hasPixelsInMemory());

    // Asked to be kept: decoded ahead, taken without a wait, and given up when
    // never asked for (the drag that asked for it was dropped nowhere).
    atlas->KeepPixelsAWhile();
    EXPECT_TRUE(atlas->isDecodingAhead());
    EXPECT_EQ(atlas->pixels(), px);
    atlas->ReleasePixelsUnlessKept();
    EXPECT_TRUE(atlas->hasPixelsInMemory());
    atlas->ReleasePixels();  // a holder that means it lets go at once
    EXPECT_FALSE(atlas->hasPixelsInMemory());
    atlas->KeepPixelsAWhile();
    for (uint64_t i = 0; i < Texture::KEEP_IDLE_FRAMES; ++i) Texture::CountFrame();
    EXPECT_FALSE(atlas->isDecodingAhead());
    EXPECT_FALSE(atlas->hasPixelsInMemory());

    // A picture made in memory is never on the list: it has nowhere to come back from.
    const std::unique_ptr<Texture> made = Texture::FromRgba(1, 1, {1, 2, 3, 4});
    made->KeepPixelsAWhile();
    EXPECT_FALSE(made->isKeptAWhile());
    std::filesystem::remove(file);
}
