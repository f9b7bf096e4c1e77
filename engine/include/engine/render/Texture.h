#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {

class PictureDecode;

// An image in memory: 8-bit RGBA, rows top to bottom. The renderer uploads it
// on first use and keeps its copy (and a greyscale copy when a material asks
// for one) until the texture is destroyed or its pixels change.
//
// From content a PNG file is loaded as a Sprite that owns its texture (see
// Sprite.h); generated pictures come from FromRgba. A texture opened from a
// file knows its size at once and decodes its pixels when they are first
// asked for; once the renderer holds its own copy it may let them go
// (ReleasePixels) and they are decoded again if asked for once more.
class Texture : public Object {
public:
    static constexpr const char* TYPE_NAME = "Engine.Texture";
    // Larger images are refused: no renderer here takes them as one texture,
    // and a hostile file must not make us reserve gigabytes.
    static constexpr int MAX_SIDE = 16384;
    static constexpr int64_t MAX_PIXELS = int64_t{8192} * 8192;

    // Throws std::invalid_argument when the sizes are out of range (either
    // side over MAX_SIDE, or more than MAX_PIXELS) or the
    // buffer is not width * height * 4 bytes.
    static std::unique_ptr<Texture> FromRgba(int width, int height, std::vector<uint8_t> rgba, std::string name = {});
    // Decodes PNG bytes; throws ContentError naming `fileName` when they are
    // not a readable image.
    static std::unique_ptr<Texture> FromPngBytes(std::span<const uint8_t> bytes, const std::string& fileName);
    // Reads and decodes a PNG file; ContentError names `fileName` (the file's
    // own path when empty) for a missing, unreadable or malformed file.
    static std::unique_ptr<Texture> FromPngFile(const std::filesystem::path& file, const std::string& fileName = {});
    // As FromPngFile, but reads only the file's header and checks that its
    // chunks are all there; the pixels are decoded on first use. Throws as
    // FromPngFile does for a file that is not a whole PNG image. A file that
    // still fails to decode later gives a transparent picture of its size and
    // one logged error.
    static std::unique_ptr<Texture> OpenPngFile(const std::filesystem::path& file, const std::string& fileName = {});

    int width() const { return _width; }
    int height() const { return _height; }
    // Decodes them first when they are not in memory (main thread).
    const std::vector<uint8_t>& pixels() const;
    bool hasPixelsInMemory() const { return !_pixels.empty(); }
    // Starts decoding a file picture's pixels on a worker thread when they
    // are not in memory, so that pixels() later finds them ready (or waits
    // only for the rest). Does nothing for generated pictures.
    void DecodeAhead() const;
    // Whether a decode begun by DecodeAhead waits for pixels() to take it.
    bool isDecodingAhead() const { return _ahead != nullptr; }
    // Lets the decoded pixels go when they can be decoded again from the
    // file, and gives up a decode begun ahead; a generated or changed picture
    // keeps them. The picture and its revision stay the same.
    void ReleasePixels() const;
    // As ReleasePixels, for a holder that can do without them (the renderer
    // once it holds its own copy), except for a picture kept a while: that one
    // keeps them until nothing has asked for them for KEEP_IDLE_FRAMES frames.
    void ReleasePixelsUnlessKept() const;
    // Keeps a file picture's pixels a while (decoding them ahead on a worker
    // when they are not in memory and `decodeAhead`): for a picture that new
    // copies are about to be made from (an atlas whose parts a performer shows
    // at a join). A picture the main thread had to decode again within
    // RECALL_FRAMES of letting it go is kept the same way.
    void KeepPixelsAWhile(bool decodeAhead = true) const;
    bool isKeptAWhile() const { return _kept; }
    // Once a frame: lets go of kept pictures nothing asked for lately.
    static void CountFrame();
    static constexpr uint64_t KEEP_IDLE_FRAMES = 300;
    static constexpr uint64_t RECALL_FRAMES = 600;
    // How many times pixels() has had to decode this file picture itself (the
    // frame waited for it) rather than take a decode done ahead.
    int decodesWaitedFor() const { return _decodesWaitedFor; }
    // Bytes of decoded pixels held by file textures across the process.
    static int64_t decodedFileBytes();
    // The pixel at (x, y), rows from the top; transparent black outside.
    Color GetPixel(int x, int y) const;

    // Replaces the picture (same rules as FromRgba); the renderer uploads it again.
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);
    // Changes whenever the pixels do, so that uploaded copies can tell they are stale.
    uint32_t revision() const { return _revision; }

private:
    Texture() = default;

public:
    ~Texture() override;

private:

    void Decode() const;
    void Keep() const;
    void Unkeep() const;

    int _width = 0, _height = 0;
    mutable std::vector<uint8_t> _pixels;
    uint32_t _revision = 0;
    // Where the pixels come back from; empty for generated or changed pictures.
    std::filesystem::path _file;
    std::string _fileName;
    // A decode begun by DecodeAhead that pixels() has not taken yet.
    mutable std::shared_ptr<PictureDecode> _ahead;
    // In frames counted by CountFrame: when the pixels were last asked for
    // and last let go (0: never).
    mutable uint64_t _askedFrame = 0, _letGoFrame = 0;
    mutable bool _kept = false;
    mutable int _decodesWaitedFor = 0;
};

}  // namespace Engine
