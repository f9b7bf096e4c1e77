/*
 * Finds, loads and measures fonts and turns text into RGBA pixels through the SDL2_ttf functions
 * that FontLibrary hands out. A Font reads its files into memory, starts the library if no other
 * font has, and opens one face per size and weight as they are asked for. Those faces read from
 * the bytes in memory and belong to the started library, so teardown runs in a fixed order: faces
 * first, then the bytes, then the library once its last user is gone. Failures to load a font or
 * open a face are thrown as FontError, while measuring or drawing a string that the library
 * refuses gives an empty result.
 */
#include "engine/render/Font.h"

#include "FontLibrary.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unordered_map>

namespace Engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* REGULAR_NAME = "DejaVuSans.ttf";
constexpr const char* BOLD_NAME = "DejaVuSans-Bold.ttf";
// Where Debian (fonts-dejavu-core) and other systems keep the font.
constexpr const char* KNOWN_FOLDERS[] = {
    "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF",       "/usr/share/fonts/dejavu",
    "/usr/share/fonts/dejavu-sans-fonts", "/usr/share/fonts/truetype", "/usr/local/share/fonts",
};
constexpr const char* SEARCH_ROOTS[] = {"/usr/share/fonts", "/usr/local/share/fonts"};
constexpr int SEARCH_LIMIT = 20000;  // directory entries, so a huge tree cannot stall start-up

// Fonts now holding the library: the first starts it, the last shuts it down.
int s_ttfUsers = 0;
// Only rises, so two fonts never share a serial, even when one is built where another was freed.
uint64_t s_nextSerial = 1;
// Set by the first AcquireTtf; every font holds the library started.
const FontLibrary* s_ttf = nullptr;

void AcquireTtf() {
    // The count goes up only after Init succeeds, so a failed start leaves it at 0 and the next
    // font tries again.
    if (s_ttfUsers == 0) {
        s_ttf = &FontLibrary::Get();
        if (s_ttf->Init() != 0) throw FontError(std::string("cannot start the font library: ") + TTF_GetError());
    }
    ++s_ttfUsers;
}

void ReleaseTtf() {
    if (--s_ttfUsers == 0) s_ttf->Quit();
}

// The faces are some 700 KB each: read in one piece at the size the file
// has, not byte by byte through a growing buffer, which cost the first frame
// with text several milliseconds.
std::vector<uint8_t> ReadAll(const fs::path& file) {
    // Opened at the end, so that tellg gives the size; a failed tellg gives -1, which the check on
    // size catches along with an empty file.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) throw FontError("cannot open the font file " + file.string());
    const std::streamoff size = in.tellg();
    if (size <= 0) throw FontError("cannot read the font file " + file.string());
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) throw FontError("cannot read the font file " + file.string());
    return bytes;
}

// Returns the first regular file with the regular face's name, or an empty path when there is
// none, when the walk fails, or when the limit is reached first.
fs::path SearchTree(const fs::path& root) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return {};
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
    for (int seen = 0; !ec && it != end && seen < SEARCH_LIMIT; it.increment(ec), ++seen)
        if (it->path().filename() == REGULAR_NAME && it->is_regular_file(ec)) return it->path();
    return {};
}

}  // namespace

struct Font::Impl {
    // Every open face reads from these bytes, so they must not be changed or freed while faces is
    // not empty.
    std::vector<uint8_t> regular, bold;
    // Opened lazily, one per (size, weight): the font library keeps its glyph
    // cache per opened face.
    mutable std::unordered_map<int, TTF_Font*> faces;
    mutable std::string scratch;  // NUL-terminated copies for the C interface

    // This body runs before the members are destroyed, so the bytes still exist while the faces
    // are closed. The library must still be started, hence the reset of _impl ahead of each
    // ReleaseTtf.
    ~Impl() {
        for (auto& [key, face] : faces) s_ttf->CloseFont(face);
    }

    TTF_Font* Face(int size, bool wantBold) const {
        size = ClampSize(size);
        // Size and weight in one number: 16 regular is 32, 16 bold is 33, 17 regular is 34. The
        // size is clamped first, so sizes clamped to the same value share a face.
        const int key = size * 2 + (wantBold ? 1 : 0);
        if (auto it = faces.find(key); it != faces.end()) return it->second;
        const std::vector<uint8_t>& data = wantBold && !bold.empty() ? bold : regular;
        // SDL does not copy the memory. The 1 passed to OpenFontRW hands the stream over to the
        // library, which frees it.
        SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
        TTF_Font* face = rw ? s_ttf->OpenFontRW(rw, 1, size) : nullptr;
        if (!face) throw FontError(std::string("cannot open the font at size ") + std::to_string(size) + ": " + TTF_GetError());
        // Without a bold file, the regular face is opened a second time under the bold key and
        // thickened by the library, so the plain face keeps its own style.
        if (wantBold && bold.empty()) s_ttf->SetFontStyle(face, TTF_STYLE_BOLD);
        faces.emplace(key, face);
        return face;
    }

    // A string_view need not end in NUL, which the C functions rely on. The pointer holds until
    // the next call, which overwrites scratch.
    const char* CString(std::string_view text) const {
        scratch.assign(text);
        return scratch.c_str();
    }
};

// Tries the environment variable, then the known folders, and walks whole trees only when both
// fail. A variable that does not name a regular file is passed over.
fs::path Font::FindDefaultFile() {
    std::error_code ec;
    if (const char* env = std::getenv("BEATSTAGE_FONT"); env && *env && fs::is_regular_file(env, ec)) return env;
    for (const char* folder : KNOWN_FOLDERS) {
        fs::path candidate = fs::path(folder) / REGULAR_NAME;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    for (const char* root : SEARCH_ROOTS)
        if (fs::path found = SearchTree(root); !found.empty()) return found;
    return {};
}

// The outcome is kept either way: a failure is thrown again with the same text, without another
// search of the disk.
Font& Font::Default() {
    static std::unique_ptr<Font> s_font;
    static std::string s_error;
    if (s_font) return *s_font;
    if (!s_error.empty()) throw FontError(s_error);
    fs::path regular = FindDefaultFile();
    if (regular.empty()) {
        s_error = std::string("no font for text: ") + REGULAR_NAME + " was not found ($BEATSTAGE_FONT, " +
                  KNOWN_FOLDERS[0] + ", or anywhere under /usr/share/fonts); install the package fonts-dejavu-core";
        throw FontError(s_error);
    }
    std::error_code ec;
    fs::path bold = regular.parent_path() / BOLD_NAME;
    if (!fs::is_regular_file(bold, ec)) bold.clear();
    try {
        s_font = std::make_unique<Font>(regular, bold);
    } catch (const FontError& e) {
        s_error = e.what();
        throw;
    }
    return *s_font;
}

Font::Font(const fs::path& regularFile, const fs::path& boldFile)
    : _impl(std::make_unique<Impl>()), _serial(s_nextSerial++) {
    _impl->regular = ReadAll(regularFile);
    if (!boldFile.empty()) _impl->bold = ReadAll(boldFile);
    AcquireTtf();
    try {
        // Open one face now, so that a file that is not a font fails here.
        _impl->Face(16, false);
        if (!_impl->bold.empty()) _impl->Face(16, true);
    } catch (const FontError& e) {
        // A constructor that throws gets no destructor call, so the faces are closed and the
        // library released here, in the order ~Font uses.
        _impl.reset();
        ReleaseTtf();
        throw FontError(regularFile.string() + ": " + e.what());
    }
}

Font::~Font() {
    if (!_impl) return;
    _impl.reset();
    ReleaseTtf();
}

int Font::lineHeight(int size, bool bold) const { return s_ttf->FontLineSkip(_impl->Face(size, bold)); }

int Font::ascent(int size, bool bold) const { return s_ttf->FontAscent(_impl->Face(size, bold)); }

int Font::MeasureWidth(std::string_view utf8, int size, bool bold) const {
    if (utf8.empty()) return 0;
    int w = 0, h = 0;
    if (s_ttf->SizeUTF8(_impl->Face(size, bold), _impl->CString(utf8), &w, &h) != 0) return 0;
    return w;
}

bool Font::Rasterize(std::string_view utf8, int size, bool bold, std::vector<uint8_t>& rgba, int& width,
                     int& height) const {
    width = height = 0;
    if (utf8.empty()) return false;
    // White glyphs, with their shape in the alpha channel.
    SDL_Surface* glyphs = s_ttf->RenderUTF8_Blended(_impl->Face(size, bold), _impl->CString(utf8), SDL_Color{255, 255, 255, 255});
    if (!glyphs) return false;
    // On a little-endian machine this format lies in memory as the bytes R, G, B, A.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(glyphs);
    if (!converted) return false;
    width = converted->w;
    height = converted->h;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    const auto* src = static_cast<const uint8_t*>(converted->pixels);
    // Copied row by row because a surface's pitch may exceed width * 4, while rgba is packed: a
    // row 3 wide takes 12 bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[static_cast<size_t>(y) * width * 4], src + static_cast<size_t>(y) * converted->pitch,
                    static_cast<size_t>(width) * 4);
    SDL_FreeSurface(converted);
    return width > 0 && height > 0;
}

}  // namespace Engine
