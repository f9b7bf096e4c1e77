#include "engine/render/Texture.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/ContentError.h"

namespace Engine {

namespace {

bool SizeFits(int width, int height) {
    return width > 0 && height > 0 && width <= Texture::MAX_SIDE && height <= Texture::MAX_SIDE &&
           int64_t{width} * height <= Texture::MAX_PIXELS;
}

std::string SizeProblem(int width, int height) {
    return "size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1.." +
           std::to_string(Texture::MAX_SIDE) + " a side or over " + std::to_string(Texture::MAX_PIXELS) + " pixels";
}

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
    if (bytes.size() > static_cast<size_t>(INT_MAX)) throw ContentError(fileName, "", "the file is too large");
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels))
        throw ContentError(fileName, "", std::string("cannot read the PNG image: ") + stbi_failure_reason());
    if (!SizeFits(w, h)) throw ContentError(fileName, "", "image " + SizeProblem(w, h));
    StbPixels decoded;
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

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return Color::Clear();
    const uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    CheckSize(width, height, rgba.size());
    _width = width;
    _height = height;
    _pixels = std::move(rgba);
    ++_revision;
}

}  // namespace Engine
