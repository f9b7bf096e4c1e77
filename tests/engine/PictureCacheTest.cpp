// Pictures read back from the cache must be the very bytes the PNG decodes
// to, and an entry that is damaged, stale or foreign must never be believed.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/DataFolder.h"
#include "engine/PngWriter.h"
#include "engine/render/PictureCache.h"
#include "engine/render/Texture.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Checks the picture cache from two sides: through Texture, which looks for an entry and stores
// one as it supplies pixels, and through direct PictureCache calls on the same folder. The fixture
// gives each test its own folder. A test writes a PNG from generated bytes, lets a texture decode
// it or stores an entry itself, and compares the bytes that come back. A texture's entry is stored
// by a worker, so a test must wait for it before reading or damaging it.
std::vector<uint8_t> Pattern(int w, int h, int seed) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    // The seed is added below the shift, so close seeds change few bytes: 2 and 3 differ only
    // where the low eleven bits of the product are 2045. The odd multiplier reaches that once in
    // every 2048 bytes, so a 40x30 picture (4800 bytes) differs in at least two, but a tiny one
    // may not differ at all.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>((i * 2654435761u + seed) >> 11);
    return rgba;
}

// A file that cannot be opened reads as an empty string, so a polling caller just sees a mismatch
// and tries again.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& file, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the caller goes on.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Polls for about five seconds (500 waits of 10 ms), with one last try after the final wait. The
// condition may run many times, so it must bear repeating.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

class PictureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests run side by side in separate processes out
        // of each other's folders.
        root = fs::temp_directory_path() / ("picture-cache-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        cache = (root / "cache").string();
        // Textures find the cache through this override while the tests pass the same path by
        // hand, so both work on the same entries.
        CacheFolder::SetOverride(cache);
    }
    void TearDown() override {
        // The override is not held by the fixture object, so it has to be undone here or it would
        // outlast the test.
        CacheFolder::SetOverride({});
        fs::remove_all(root);
    }

    fs::path WritePicture(const std::string& name, int w, int h, int seed) {
        const fs::path file = root / (name + ".png");
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // method returns a path.
        EXPECT_TRUE(WritePng(file.string(), w, h, Pattern(w, h, seed).data(), 0));
        return file;
    }

    // The entry a texture's first decode leaves behind, once a worker has stored it.
    fs::path EntryAfterFirstDecode(const fs::path& file, bool ahead) {
        const std::unique_ptr<Texture> t = Texture::OpenPngFile(file);
        if (ahead) t->DecodeAhead();
        (void)t->pixels();
        PictureCache::Source source;
        EXPECT_TRUE(PictureCache::SourceOf(file, source));
        const fs::path entry = PictureCache::EntryPath(cache, source, t->width(), t->height());
        EXPECT_TRUE(WaitFor([&] { return fs::exists(entry); })) << entry;
        return entry;
    }

    fs::path root;
    std::string cache;
};

}  // namespace

TEST_F(PictureCacheTest, PixelsReadBackAreTheBytesThePngDecodesTo) {
    struct Case {
        int w, h;
        bool ahead;
    };
    // Past one read block with a few bytes over, and whole blocks at full size.
    const std::vector<Case> cases = {{1, 1, false}, {3, 7, true}, {255, 2, false}, {301, 250, true}, {1920, 1080, true}};
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const fs::path file = WritePicture(std::to_string(i), c.w, c.h, static_cast<int>(i));
        // The reference is taken while this file has no entry yet, so it comes from the PNG
        // itself.
        const std::vector<uint8_t> decoded = Texture::FromPngFile(file)->pixels();
        const fs::path entry = EntryAfterFirstDecode(file, c.ahead);
        // Read back directly, through a decode ahead and on first use alike.
        PictureCache::Source source;
        ASSERT_TRUE(PictureCache::SourceOf(file, source));
        std::vector<uint8_t> read;
        ASSERT_TRUE(PictureCache::Read(cache, source, c.w, c.h, read)) << c.w << "x" << c.h;
        EXPECT_EQ(read, decoded) << c.w << "x" << c.h;
        const std::unique_ptr<Texture> ahead = Texture::OpenPngFile(file);
        ahead->DecodeAhead();
        EXPECT_EQ(ahead->pixels(), decoded) << c.w << "x" << c.h;
        EXPECT_EQ(Texture::OpenPngFile(file)->pixels(), decoded) << c.w << "x" << c.h;
    }
}

TEST_F(PictureCacheTest, TexturesTakeTheirPixelsFromTheCacheWhenItHoldsThem) {
    // An entry made on purpose with other pixels, checksum and all, shows that
    // the decode was skipped.
    const fs::path file = WritePicture("kept", 16, 8, 1);
    PictureCache::Source source;
    ASSERT_TRUE(PictureCache::SourceOf(file, source));
    // Same size, so only the pixels can tell the two apart. Byte 14, for one, differs: its low
    // bits are 1966, which pass 2048 with 99 added but not with 1.
    const std::vector<uint8_t> other = Pattern(16, 8, 99);
    // Stored before any texture has decoded this file, so no worker's own entry can take its
    // place.
    ASSERT_TRUE(PictureCache::Store(cache, source, 16, 8, PictureCache::MakeEntry(source, 16, 8, other)));
    EXPECT_EQ(Texture::OpenPngFile(file)->pixels(), other);
    const std::unique_ptr<Texture> ahead = Texture::OpenPngFile(file);
    ahead->DecodeAhead();
    EXPECT_EQ(ahead->pixels(), other);
}

TEST_F(PictureCacheTest, ADamagedStaleOrForeignEntryIsIgnoredAndWrittenAgain) {
    const fs::path file = WritePicture("picture", 40, 30, 2);
    const fs::path elsewhere = WritePicture("elsewhere", 40, 30, 3);
    const std::vector<uint8_t> decoded = Texture::FromPngFile(file)->pixels();
    const fs::path entry = EntryAfterFirstDecode(file, true);
    const std::string good = ReadAll(entry);
    // Both pictures are 40x30, so this entry is whole and of the right size, and only its source
    // is wrong.
    const std::string foreign = ReadAll(EntryAfterFirstDecode(elsewhere, false));

    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
    };
    // Each damage works on its own copy of the good entry. An xor with a nonzero value is sure to
    // change the byte, whatever it held.
    const std::vector<Case> cases = {
        {"a pixel changed", [](std::string b) { b[b.size() - 5] ^= 0x40; return b; }},
        {"cut short", [](std::string b) { return b.substr(0, b.size() - 100); }},
        {"empty", [](std::string) { return std::string(); }},
        {"not an entry", [](std::string b) { b[0] = 'X'; return b; }},
        {"another version", [](std::string b) { b[8] ^= 0x7f; return b; }},
        {"another size", [](std::string b) { b[12] = 41; return b; }},
        {"another file's pixels", [&](std::string) { return foreign; }},
        {"bytes past the end", [](std::string b) { return b + "extra"; }},
    };
    for (const Case& c : cases) {
        WriteAll(entry, c.damage(good));
        PictureCache::Source source;
        ASSERT_TRUE(PictureCache::SourceOf(file, source));
        std::vector<uint8_t> read;
        EXPECT_FALSE(PictureCache::Read(cache, source, 40, 30, read)) << c.what;
        // A refused entry must not leave half-read pixels behind in the output.
        EXPECT_TRUE(read.empty()) << c.what;
        // The texture decodes the PNG instead, and the entry is made whole again.
        EXPECT_EQ(Texture::OpenPngFile(file)->pixels(), decoded) << c.what;
        // Besides proving the repair, the wait keeps this round's store from landing on top of the
        // next round's damage. Comparing with the first entry also requires that an unchanged
        // source gives the same entry bytes each time.
        EXPECT_TRUE(WaitFor([&] { return ReadAll(entry) == good; })) << c.what;
    }

    // The source changed under the same name: its old entry is not consulted.
    const std::vector<uint8_t> changedPixels = Pattern(40, 30, 7);
    ASSERT_TRUE(WritePng(file.string(), 40, 30, changedPixels.data(), 0));
    EXPECT_EQ(Texture::OpenPngFile(file)->pixels(), changedPixels);
    // Its own entry is stored in turn (and the folder is not removed under that write).
    PictureCache::Source changed;
    ASSERT_TRUE(PictureCache::SourceOf(file, changed));
    std::vector<uint8_t> stored;
    // Waits for a successful read, which also fills the vector compared below.
    EXPECT_TRUE(WaitFor([&] { return PictureCache::Read(cache, changed, 40, 30, stored); }));
    EXPECT_EQ(stored, changedPixels);
}

TEST_F(PictureCacheTest, TheFolderIsKeptUnderItsBoundWithTheLeastRecentlyUsedGoingFirst) {
    const std::vector<uint8_t> pixels = Pattern(32, 32, 4);  // 4 KB an entry
    std::vector<PictureCache::Source> sources;
    for (int i = 0; i < 4; ++i) {
        PictureCache::Source s;
        // All four pictures have the same pixels and differ only as files, so their entries are
        // told apart by source alone.
        ASSERT_TRUE(PictureCache::SourceOf(WritePicture("p" + std::to_string(i), 32, 32, 4), s));
        sources.push_back(s);
    }
    const std::string bytes = PictureCache::MakeEntry(sources[0], 32, 32, pixels);
    // Room for three entries but not four. Counting only the 4096 pixel bytes of each, the bound
    // is 12,888: three take 12,288, a fourth makes 16,384, and dropping one is enough.
    const uint64_t bound = 3 * (bytes.size() + 200);
    const auto now = fs::file_time_type::clock::now();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PictureCache::Store(cache, sources[i], 32, 32, PictureCache::MakeEntry(sources[i], 32, 32, pixels),
                                        bound));
        // Stamped by hand as 10, 9 and 8 hours old, so the order of use does not hang on how
        // finely the file system keeps time.
        fs::last_write_time(PictureCache::EntryPath(cache, sources[i], 32, 32), now - std::chrono::hours(10 - i));
    }
    // Reading the oldest makes it the most recently used.
    std::vector<uint8_t> read;
    ASSERT_TRUE(PictureCache::Read(cache, sources[0], 32, 32, read));
    ASSERT_TRUE(PictureCache::Store(cache, sources[3], 32, 32, PictureCache::MakeEntry(sources[3], 32, 32, pixels), bound));
    EXPECT_TRUE(fs::exists(PictureCache::EntryPath(cache, sources[0], 32, 32)));
    // After the read, entry 1 at nine hours is the oldest, so it alone makes way for entry 3.
    // Without the read it would have been entry 0.
    EXPECT_FALSE(fs::exists(PictureCache::EntryPath(cache, sources[1], 32, 32)));
    EXPECT_TRUE(fs::exists(PictureCache::EntryPath(cache, sources[2], 32, 32)));
    EXPECT_TRUE(fs::exists(PictureCache::EntryPath(cache, sources[3], 32, 32)));
}
