#pragma once

// The font library (SDL2_ttf), loaded on a thread of its own while the first
// scene builds. Linked into the binary it and its chain (FreeType, HarfBuzz,
// GLib, Graphite, PCRE, libpng, Brotli) would be mapped and relocated before
// main, about 1.5 ms of every cold start, while the first text is drawn only
// after the scene is built. Only Font.cpp calls it.

#include <SDL_ttf.h>

#include <string>

namespace Engine {

struct FontLibrary {
    decltype(&TTF_Init) Init = nullptr;
    decltype(&TTF_Quit) Quit = nullptr;
    decltype(&TTF_OpenFontRW) OpenFontRW = nullptr;
    decltype(&TTF_CloseFont) CloseFont = nullptr;
    decltype(&TTF_SetFontStyle) SetFontStyle = nullptr;
    decltype(&TTF_FontLineSkip) FontLineSkip = nullptr;
    decltype(&TTF_FontAscent) FontAscent = nullptr;
    decltype(&TTF_SizeUTF8) SizeUTF8 = nullptr;
    decltype(&TTF_RenderUTF8_Blended) RenderUTF8_Blended = nullptr;

    // Begins loading the library on a thread of its own; once, later calls do
    // nothing. Start-up calls it as the video system starts.
    static void StartLoading();

    // The library: waits for a load begun by StartLoading, or loads it now.
    // Throws FontError naming the file and the reason when it cannot be
    // loaded; later calls give the same answer without trying again.
    static const FontLibrary& Get();

    // The file loaded from now on (empty: the usual one). Forgets the last
    // outcome, so the next Get loads again; what an earlier Get returned stays
    // valid.
    static void UseFileNameForTests(std::string fileName);
};

}  // namespace Engine
