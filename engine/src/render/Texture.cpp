/*
 * Holds pictures as RGBA, four bytes a pixel, either given in memory or backed by a PNG file. A
 * file-backed texture reads only its size when opened; pixels() decodes on demand and
 * ReleasePixels lets the result go, to be decoded again when next asked for. A non-empty _file
 * marks this kind, and only its pixels are counted in s_decodedFileBytes. Kept textures are listed
 * in s_kept, and CountFrame releases those not asked for over KEEP_IDLE_FRAMES frames.
 */
#include "engine/render/Texture.h"

#include <stb_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "engine/ContentError.h"
#include "engine/Log.h"
#include "engine/DataFolder.h"
#include "engine/render/PictureCache.h"
#include "engine/render/PictureDecodes.h"

namespace Engine {

namespace {

bool SizeFits(int width, int height) {
    // The product is taken in 64 bits, so it cannot overflow whatever the two sides are.
    return width > 0 && height > 0 && width <= Texture::MAX_SIDE && height <= Texture::MAX_SIDE &&
           int64_t{width} * height <= Texture::MAX_PIXELS;
}

std::string SizeProblem(int width, int height) {
    return "size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1.." +
           std::to_string(Texture::MAX_SIDE) + " a side or over " + std::to_string(Texture::MAX_PIXELS) + " pixels";
}

// Demands exactly four bytes a pixel, so 2x3 needs 24. The size is checked first, which keeps
// negative sides out of the unsigned product.
void CheckSize(int width, int height, size_t bytes) {
    if (!SizeFits(width, height)) throw std::invalid_argument("texture " + SizeProblem(width, height));
    if (bytes != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        throw std::invalid_argument("texture pixels: expected " + std::to_string(width) + "x" + std::to_string(height) +
                                    "x4 bytes, got " + std::to_string(bytes));
}

// stb_image's own pointer, freed however the decode ends.
struct StbPixels {
    stbi_uc* data = nullptr;
    ~StbPixels() { stbi_image_free(data); }
};

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Counts vector capacity, not size. Each addition in Decode must be matched by one subtraction of
// the same vector's capacity when its pixels are released, replaced or destroyed.
std::atomic<int64_t> s_decodedFileBytes{0};

// Frames counted for keeping pictures a while, and the pictures kept (main
// thread only, as pixels() is).
uint64_t s_frame = 1;
std::vector<const Texture*> s_kept;

// PNG stores numbers with the highest byte first: 0, 0, 1, 0 is 256. The bytes are widened to
// unsigned before shifting, so a high first byte cannot reach a sign bit.
uint32_t BigEndian(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The size a PNG file declares, after checking that it starts with the
// signature and an image header and that every chunk up to the end marker is
// there in full. Decoding waits; this reads the first block of the file
// (every chunk of a small picture) and a chunk header at a time past it.
std::pair<int, int> PngSizeOf(const std::filesystem::path& file, const std::string& name) {
    // Closes the descriptor on every way out, including the throws below.
    struct Fd {
        int fd;
        ~Fd() {
            if (fd >= 0) ::close(fd);
        }
    } in{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) throw ContentError(name, "", "cannot open the file");
    struct stat st {};
    // A directory can be opened for reading too, so the kind of file is checked as well.
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) throw ContentError(name, "", "cannot read the file");
    const auto size = static_cast<uint64_t>(st.st_size);
    // Loops because pread may return fewer bytes than asked or be interrupted by a signal. A count
    // below the one asked for means the end of the file or an error.
    const auto readAt = [&](unsigned char* to, size_t bytes, uint64_t at) {
        size_t got = 0;
        while (got < bytes) {
            const ssize_t n = ::pread(in.fd, to + got, bytes - got, static_cast<off_t>(at + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        return got;
    };
    unsigned char block[16384];
    const size_t held = readAt(block, static_cast<size_t>(std::min<uint64_t>(size, sizeof block)), 0);
    const unsigned char* head = block;
    // 8 bytes of signature, 8 of chunk length and type and 13 of header data must be present
    // before the fixed offsets below are read.
    if (held < 8 + 8 + 13 || !std::equal(std::begin(PNG_SIGNATURE), std::end(PNG_SIGNATURE), head))
        throw ContentError(name, "", "not a PNG image (the file does not start with the PNG signature)");
    if (size > static_cast<uint64_t>(INT_MAX)) throw ContentError(name, "", "the file is too large");
    if (BigEndian(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0)
        throw ContentError(name, "", "cannot read the PNG image: it has no image header");
    // Width follows the signature, the chunk length and its type: 8 + 4 + 4 = 16. Height is the
    // next four bytes.
    const uint32_t w = BigEndian(head + 16), h = BigEndian(head + 20);
    // Values above INT_MAX are refused before the casts to int, which could otherwise turn them
    // negative.
    if (w > INT_MAX || h > INT_MAX || !SizeFits(static_cast<int>(w), static_cast<int>(h)))
        throw ContentError(name, "", "image " + SizeProblem(static_cast<int>(std::min<uint32_t>(w, INT_MAX)),
                                                            static_cast<int>(std::min<uint32_t>(h, INT_MAX))));
    // Walks from chunk to chunk. Each takes 12 bytes besides its data (length, type and checksum),
    // so the 13-byte header chunk at 8 ends at 33. The position grows by at least 12 a step, so
    // the walk ends.
    for (uint64_t at = 8; at + 12 <= size;) {
        unsigned char chunk[8];
        // Headers that lie wholly in the first block need no further read.
        if (at + sizeof chunk <= held) std::memcpy(chunk, block + at, sizeof chunk);
        else if (readAt(chunk, sizeof chunk, at) != sizeof chunk) break;
        // Added in 64 bits, so a huge declared length cannot wrap round and pass the test against
        // the file size.
        const uint64_t end = at + 12 + BigEndian(chunk);
        if (end > size) break;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) return {static_cast<int>(w), static_cast<int>(h)};
        at = end;
    }
    throw ContentError(name, "", "cannot read the PNG image: the file is cut short");
}

}  // namespace

std::unique_ptr<Texture> Texture::FromRgba(int width, int height, std::vector<uint8_t> rgba, std::string name) {
    CheckSize(width, height, rgba.size());
    std::unique_ptr<Texture> t(new Texture());
    t->_width = width;
    t->_height = height;
    t->_pixels = std::move(rgba);
    t->SetName(std::move(name));
    return t;
}

std::unique_ptr<Texture> Texture::FromPngBytes(std::span<const uint8_t> bytes, const std::string& fileName) {
    // The decoder reads other formats too; content promises PNG, so say so
    // plainly rather than decode a mislabelled file.
    if (bytes.size() < sizeof PNG_SIGNATURE || !std::equal(std::begin(PNG_SIGNATURE), std::end(PNG_SIGNATURE), bytes.begin()))
        throw ContentError(fileName, "", "not a PNG image (the file does not start with the PNG signature)");
    // stb_image takes the length as an int.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) throw ContentError(fileName, "", "the file is too large");
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels))
        throw ContentError(fileName, "", std::string("cannot read the PNG image: ") + stbi_failure_reason());
    // Checked from the header alone, before the decoder allocates memory for a picture of that
    // size.
    if (!SizeFits(w, h)) throw ContentError(fileName, "", "image " + SizeProblem(w, h));
    StbPixels decoded;
    // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count
    // and is not used further.
    decoded.data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!decoded.data)
        throw ContentError(fileName, "", std::string("cannot decode the PNG image: ") + stbi_failure_reason());
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    return FromRgba(w, h, std::vector<uint8_t>(decoded.data, decoded.data + count), fileName);
}

std::unique_ptr<Texture> Texture::FromPngFile(const std::filesystem::path& file, const std::string& fileName) {
    const std::string name = fileName.empty() ? file.string() : fileName;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(name, "", "cannot open the file");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ContentError(name, "", "cannot read the file");
    return FromPngBytes(bytes, name);
}

// Bad headers and truncated files throw here, at opening. Damage inside the compressed data shows
// only in Decode, which logs it and supplies a transparent picture.
std::unique_ptr<Texture> Texture::OpenPngFile(const std::filesystem::path& file, const std::string& fileName) {
    const std::string name = fileName.empty() ? file.string() : fileName;
    const auto [w, h] = PngSizeOf(file, name);
    std::unique_ptr<Texture> t(new Texture());
    t->_width = w;
    t->_height = h;
    t->_file = file;
    t->_fileName = name;
    t->SetName(name);
    return t;
}

Texture::~Texture() {
    // Taken off the list first, or CountFrame would later follow a pointer to a destroyed texture.
    Unkeep();
    if (!_file.empty()) s_decodedFileBytes.fetch_sub(static_cast<int64_t>(_pixels.capacity()), std::memory_order_relaxed);
}

// The reference is to the texture's own vector, so its contents last only until the pixels are
// released or replaced. Asking also restarts the idle count of a kept texture.
const std::vector<uint8_t>& Texture::pixels() const {
    _askedFrame = s_frame;
    if (_pixels.empty()) Decode();
    return _pixels;
}

void Texture::Keep() const {
    // Textures made from memory have no file to decode again, so they are never listed for
    // release.
    if (_file.empty()) return;
    _askedFrame = s_frame;
    if (_kept) return;
    _kept = true;
    s_kept.push_back(this);
}

void Texture::Unkeep() const {
    if (!_kept) return;
    _kept = false;
    std::erase(s_kept, this);
}

void Texture::KeepPixelsAWhile(bool decodeAhead) const {
    Keep();
    if (decodeAhead) DecodeAhead();
}

// A kept texture last asked for in frame 10 is released when the count reaches 10 +
// KEEP_IDLE_FRAMES.
void Texture::CountFrame() {
    ++s_frame;
    // Backwards: letting one go takes it off the list.
    for (size_t i = s_kept.size(); i-- > 0;)
        if (s_frame - s_kept[i]->_askedFrame >= KEEP_IDLE_FRAMES) s_kept[i]->ReleasePixels();
}

// Does nothing if the pixels are already there or a decode is under way, so at most one is pending
// for a texture.
void Texture::DecodeAhead() const {
    if (_file.empty() || !_pixels.empty() || _ahead) return;
    _ahead = PictureDecodes::Start(_file, _width, _height, CacheFolder::path());
}

// Tries the decode begun ahead, then the picture cache, then the PNG file itself. Each way out
// leaves _pixels filled and counted once.
void Texture::Decode() const {
    std::vector<uint8_t> decoded;
    if (_ahead) {
        // Clears _ahead while taking the result. An empty result falls through to decoding here.
        decoded = std::exchange(_ahead, nullptr)->Take();
        if (!decoded.empty()) {
            _pixels = std::move(decoded);
            s_decodedFileBytes.fetch_add(static_cast<int64_t>(_pixels.capacity()), std::memory_order_relaxed);
            return;
        }
    }
    ++_decodesWaitedFor;
    // Wanted again soon after it was let go: copies are being made from it
    // time after time, and each decode here stalls a frame.
    if (_letGoFrame != 0 && s_frame - _letGoFrame <= RECALL_FRAMES) Keep();
    const std::string cacheFolder = CacheFolder::path();
    PictureCache::Source source;
    if (!cacheFolder.empty() && PictureCache::SourceOf(_file, source) &&
        PictureCache::Read(cacheFolder, source, _width, _height, decoded)) {
        _pixels = std::move(decoded);
        s_decodedFileBytes.fetch_add(static_cast<int64_t>(_pixels.capacity()), std::memory_order_relaxed);
        return;
    }
    // Cleared so that nothing left by SourceOf is mistaken below for an identity read together
    // with the bytes.
    source = {};
    try {
        // The bytes and the identity they are kept under come from one open
        // file; a file that cannot be read is left to FromPngFile to name why.
        std::vector<uint8_t> bytes;
        std::unique_ptr<Texture> fresh = PictureCache::ReadSource(_file, source, bytes)
                                             ? FromPngBytes(bytes, _fileName)
                                             : FromPngFile(_file, _fileName);
        // Sprites and callers already rely on the size given at opening, so a file replaced by one
        // of another size is refused.
        if (fresh->_width != _width || fresh->_height != _height)
            throw ContentError(_fileName, "", "the image changed size since it was opened");
        decoded = std::move(fresh->_pixels);
        if (!cacheFolder.empty() && !source.path.empty())
            PictureDecodes::StoreLater(cacheFolder, source, _width, _height,
                                       PictureCache::MakeEntry(source, _width, _height, decoded));
    } catch (const ContentError& e) {
        Log::Error(std::string("picture shown transparent: ") + e.what());
        decoded.assign(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4, 0);
    }
    _pixels = std::move(decoded);
    s_decodedFileBytes.fetch_add(static_cast<int64_t>(_pixels.capacity()), std::memory_order_relaxed);
}

void Texture::ReleasePixels() const {
    if (_file.empty()) return;
    Unkeep();
    // A decode begun ahead for a picture that is not wanted after all ends
    // unseen: a queued one is skipped, a running one is freed when done.
    _ahead.reset();
    if (_pixels.empty()) return;
    s_decodedFileBytes.fetch_sub(static_cast<int64_t>(_pixels.capacity()), std::memory_order_relaxed);
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(_pixels);
    // The frame count starts at 1, so 0 remains free to mean never let go.
    _letGoFrame = s_frame;
}

void Texture::ReleasePixelsUnlessKept() const {
    if (!_kept) ReleasePixels();
}

int64_t Texture::decodedFileBytes() { return s_decodedFileBytes.load(std::memory_order_relaxed); }

Color Texture::GetPixel(int x, int y) const {
    // Points outside the picture are answered without decoding it.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return Color::Clear();
    // Rows follow each other without padding: (2, 1) in a picture 10 wide is pixel 12, at byte 48.
    const uint8_t* p = &pixels()[(static_cast<size_t>(y) * _width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    CheckSize(width, height, rgba.size());
    // A changed picture can no longer be decoded again from its file.
    if (!_file.empty()) s_decodedFileBytes.fetch_sub(static_cast<int64_t>(_pixels.capacity()), std::memory_order_relaxed);
    // Must come after the subtraction above, which tests _file. From here on the texture is
    // treated as made from memory, so ReleasePixels no longer drops its pixels.
    _file.clear();
    _ahead.reset();
    Unkeep();
    _width = width;
    _height = height;
    _pixels = std::move(rgba);
    // Moves on with each replacement, so a changed picture can be told from the earlier one.
    ++_revision;
}

}  // namespace Engine
