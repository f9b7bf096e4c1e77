#include "FontLibrary.h"

#include "engine/render/Font.h"

#include <string>

#ifdef __EMSCRIPTEN__

namespace Engine {

// The browser build links the library into the page.
void FontLibrary::StartLoading() {}

const FontLibrary& FontLibrary::Get() {
    static const FontLibrary s_linked{&TTF_Init,         &TTF_Quit,           &TTF_OpenFontRW,
                                      &TTF_CloseFont,    &TTF_SetFontStyle,   &TTF_FontLineSkip,
                                      &TTF_FontAscent,   &TTF_SizeUTF8,       &TTF_RenderUTF8_Blended};
    return s_linked;
}

void FontLibrary::UseFileNameForTests(std::string) {}

}  // namespace Engine

#else

#include "../SharedLibrary.h"

#include <future>
#include <mutex>
#include <optional>
#include <vector>

namespace Engine {

namespace {

struct Loaded {
    FontLibrary library;
    std::string failure;  // empty when loaded
};

Loaded Load(const std::string& file) {
    Loaded out;
    // Never closed: fonts and their faces live until the end of the process.
    std::string why;
    void* handle = SharedLibrary::OpenFirst({file}, why);
    if (!handle) {
        out.failure = "cannot load the font library (" + why + ")";
        return out;
    }
    FontLibrary& l = out.library;
    std::string missing;
    SharedLibrary::Bind(handle, "TTF_Init", l.Init, missing);
    SharedLibrary::Bind(handle, "TTF_Quit", l.Quit, missing);
    SharedLibrary::Bind(handle, "TTF_OpenFontRW", l.OpenFontRW, missing);
    SharedLibrary::Bind(handle, "TTF_CloseFont", l.CloseFont, missing);
    SharedLibrary::Bind(handle, "TTF_SetFontStyle", l.SetFontStyle, missing);
    SharedLibrary::Bind(handle, "TTF_FontLineSkip", l.FontLineSkip, missing);
    SharedLibrary::Bind(handle, "TTF_FontAscent", l.FontAscent, missing);
    SharedLibrary::Bind(handle, "TTF_SizeUTF8", l.SizeUTF8, missing);
    SharedLibrary::Bind(handle, "TTF_RenderUTF8_Blended", l.RenderUTF8_Blended, missing);
    if (!missing.empty()) out.failure = "cannot load the font library (" + file + " has no " + missing + ")";
    return out;
}

constexpr const char* FILE_NAME = "libSDL2_ttf-2.0.so.0";

std::mutex s_mutex;
std::string s_fileName = FILE_NAME;
std::optional<std::shared_future<Loaded>> s_load;
// Outcomes forgotten by UseFileNameForTests, kept so that what they handed
// out stays valid.
std::vector<std::shared_future<Loaded>> s_retired;

// A copy for each caller: one shared_future object is not to be waited on
// from two threads at once.
std::shared_future<Loaded> Begin(std::launch how) {
    std::lock_guard lock(s_mutex);
    if (!s_load) s_load = std::async(how, Load, s_fileName).share();
    return *s_load;
}

}  // namespace

void FontLibrary::UseFileNameForTests(std::string fileName) {
    std::lock_guard lock(s_mutex);
    s_fileName = fileName.empty() ? FILE_NAME : std::move(fileName);
    if (s_load) s_retired.push_back(std::move(*s_load));
    s_load.reset();
}

void FontLibrary::StartLoading() { Begin(std::launch::async); }

const FontLibrary& FontLibrary::Get() {
    // The result lives in the shared state that s_load keeps until exit.
    const Loaded& loaded = Begin(std::launch::deferred).get();
    if (!loaded.failure.empty()) throw FontError(loaded.failure);
    return loaded.library;
}

}  // namespace Engine

#endif
