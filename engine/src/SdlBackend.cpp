#include <SDL.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/Log.h"
#include "render/FontLibrary.h"

#include "engine/Backend.h"
#include "engine/Input.h"
#include "engine/Key.h"
#include "render/SdlDrawContext.h"

namespace Engine {

namespace {

SDL_Color ToSdl(Color c) {
    auto ch = [](float v) { return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// Whether the CPU draws this renderer's pixels anyway: SDL's own software
// renderer, or an OpenGL driver that rasterises in software (as on a machine
// without a GPU), which spends about twice the CPU of SDL's software renderer.
bool DrawnByCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    if (!info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
    // The renderer leaves its context current, so the driver can be asked its name.
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int RENDERER_NAME = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(RENDERER_NAME) : nullptr;
    if (!name) return false;
    std::string lower(reinterpret_cast<const char*>(name));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("llvmpipe") != std::string::npos || lower.find("softpipe") != std::string::npos ||
           lower.find("swrast") != std::string::npos || lower.find("software") != std::string::npos;
}

// A hardware renderer where there is one, else SDL's software renderer; a
// driver named in SDL_RENDER_DRIVER is taken as it is.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (renderer && !(asked && *asked) && DrawnByCpu(renderer)) {
        SDL_Renderer* software = nullptr;
        SDL_DestroyRenderer(renderer);
        // The software renderer draws into the window's own image. Left to
        // itself SDL would show that image through an OpenGL texture, that
        // is through the same software rasteriser we are avoiding (about 1.5
        // cores at 720p for the copy alone); the windowing system's own
        // shared-memory image costs a plain copy. A value set from outside wins.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        software = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (software) {
            Log::Debug("no graphics hardware: drawing with the software renderer");
            return software;
        }
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
}

// Shared by both forms: drawing through an SDL renderer.
class SdlBackendBase : public Backend {
public:
    DrawContext& BeginDraw(Color clear) override {
        SDL_Color c = ToSdl(clear);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, 255);
        SDL_RenderSetClipRect(_renderer, nullptr);
        _context.Begin(_renderer, width(), height(), DrawTarget());
        _context.DeferClear(c);
        return _context;
    }
    bool ReadPixels(std::vector<uint8_t>& rgba) override {
        _context.FlushClear();
        rgba.resize(static_cast<size_t>(width()) * height() * 4);
        // ABGR8888 is R,G,B,A in memory on little-endian machines.
        return SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), width() * 4) == 0;
    }

    uint64_t staticLayerCompositions() const override { return _context.layerCompositions(); }

protected:
    // The image the renderer draws into when that is a software renderer's
    // image in memory, for the drawing context to blend into directly.
    virtual SDL_Surface* DrawTarget() { return nullptr; }

    SDL_Renderer* _renderer = nullptr;
    SdlDrawContext _context;
};

class WindowBackend final : public SdlBackendBase {
public:
    WindowBackend(const std::string& title, int w, int h) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError());
        _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!_window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
        _renderer = CreateRenderer(_window);
        if (!_renderer) throw std::runtime_error(std::string("cannot create a renderer: ") + SDL_GetError());
    }
    ~WindowBackend() override {
        _context.Release();
        if (_renderer) SDL_DestroyRenderer(_renderer);
        if (_window) SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    bool isHeadless() const override { return false; }
    int width() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_renderer, &w, &h);
        return w;
    }
    int height() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_renderer, &w, &h);
        return h;
    }
    void Present() override {
        _context.FlushClear();
        SDL_RenderPresent(_renderer);
    }

protected:
    // SDL's software renderer on a window draws into the window's own image,
    // the one SDL_GetWindowSurface gives (made again after a resize).
    SDL_Surface* DrawTarget() override {
#ifdef __EMSCRIPTEN__
        return nullptr;
#else
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(_renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return nullptr;
        return SDL_GetWindowSurface(_window);
#endif
    }

public:
    int unpacedRefreshRate() const override {
        // SDL's software renderer claims vsync, but showing the window's own
        // image does not wait for the display, so only a hardware one is believed.
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) &&
            !(info.flags & SDL_RENDERER_SOFTWARE))
            return 0;
        SDL_DisplayMode mode{};
        if (SDL_GetWindowDisplayMode(_window, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
        return 60;
    }

    void PollEvents(const PlatformEvents& ev) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                if (ev.quit) ev.quit();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED: if (ev.pause) ev.pause(true); break;
                case SDL_WINDOWEVENT_RESTORED: if (ev.pause) ev.pause(false); break;
#ifdef __EMSCRIPTEN__
                // A browser tab that goes out of sight (another tab, the phone's
                // home screen) is the app going to the background.
                case SDL_WINDOWEVENT_HIDDEN: if (ev.pause) ev.pause(true); break;
                case SDL_WINDOWEVENT_SHOWN: if (ev.pause) ev.pause(false); break;
#endif
                case SDL_WINDOWEVENT_FOCUS_GAINED: if (ev.focus) ev.focus(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: if (ev.focus) ev.focus(false); break;
                default: break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND: if (ev.pause) ev.pause(true); break;
            case SDL_APP_DIDENTERFOREGROUND: if (ev.pause) ev.pause(false); break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) InputFeed::MovePointer(ToPixels(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                InputFeed::MovePointer(ToPixels(e.button.x, e.button.y));
                if (e.type == SDL_MOUSEBUTTONDOWN) InputFeed::PressPointer(button);
                else InputFeed::ReleasePointer(button);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger ids from the platform start anywhere; ours start at 1 (0 is the mouse).
                int id = static_cast<int>(static_cast<uint64_t>(e.tfinger.fingerId) % 1000000u) + 1;
                ScreenPoint at{e.tfinger.x * width(), e.tfinger.y * height()};
#ifdef __EMSCRIPTEN__
                if (FeedFirstFingerAsPointer(e, at)) break;
#endif
                if (e.type == SDL_FINGERDOWN) InputFeed::TouchDown(id, at);
                else if (e.type == SDL_FINGERMOTION) InputFeed::TouchMove(id, at);
                else InputFeed::TouchUp(id, at);
                break;
            }
            case SDL_KEYDOWN:
                if (!e.key.repeat) InputFeed::PressKey(KeyFromSdlKeycode(e.key.keysym.sym));
                break;
            case SDL_KEYUP: InputFeed::ReleaseKey(KeyFromSdlKeycode(e.key.keysym.sym)); break;
            default: break;
            }
        }
    }

private:
#ifdef __EMSCRIPTEN__
    // A phone's browser has no mouse: its first finger is the pointer, as a
    // phone's own apps see it (a drag follows it), and only further fingers
    // are touches of their own. True when `e` was that finger's.
    bool FeedFirstFingerAsPointer(const SDL_Event& e, ScreenPoint at) {
        if (e.type == SDL_FINGERDOWN && !_pointerFinger) _pointerFinger = e.tfinger.fingerId;
        if (!_pointerFinger || *_pointerFinger != e.tfinger.fingerId) return false;
        InputFeed::MovePointer(at);
        if (e.type == SDL_FINGERDOWN) {
            InputFeed::PressPointer(0);
        } else if (e.type == SDL_FINGERUP) {
            InputFeed::ReleasePointer(0);
            _pointerFinger.reset();
        }
        return true;
    }
    std::optional<SDL_FingerID> _pointerFinger;
#endif
    // Window coordinates can differ from renderer pixels on high-density screens.
    ScreenPoint ToPixels(int x, int y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(_window, &ww, &wh);
        return {static_cast<float>(x) * width() / static_cast<float>(ww), static_cast<float>(y) * height() / static_cast<float>(wh)};
    }
    SDL_Window* _window = nullptr;
};

// No window and no video system: a software renderer over an image in memory,
// so headless runs draw (and capture) exactly what a window would show.
class HeadlessBackend final : public SdlBackendBase {
public:
    HeadlessBackend(int w, int h) : _w(w), _h(h) {
        _surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!_surface) throw std::runtime_error(std::string("cannot make an offscreen image: ") + SDL_GetError());
        _renderer = SDL_CreateSoftwareRenderer(_surface);
        if (!_renderer) throw std::runtime_error(std::string("cannot create a software renderer: ") + SDL_GetError());
    }
    ~HeadlessBackend() override {
        _context.Release();
        if (_renderer) SDL_DestroyRenderer(_renderer);
        if (_surface) SDL_FreeSurface(_surface);
    }
    bool isHeadless() const override { return true; }
    int width() const override { return _w; }
    int height() const override { return _h; }
    void PollEvents(const PlatformEvents&) override {}
    void Present() override {
        _context.FlushClear();
        SDL_RenderPresent(_renderer);
    }

protected:
    SDL_Surface* DrawTarget() override { return _surface; }

private:
    int _w, _h;
    SDL_Surface* _surface = nullptr;
};

}  // namespace

// The font library loads on its own thread while the video system starts and
// the first scene builds; the first text waits for it if it is not there yet.
std::unique_ptr<Backend> Backend::CreateWindowed(const std::string& title, int width, int height) {
    FontLibrary::StartLoading();
    return std::make_unique<WindowBackend>(title, width, height);
}
void Backend::SetScaledCopies(bool on) { SdlDrawContext::SetCopiesEnabled(on); }
void Backend::SetStaticLayers(bool on) { SdlDrawContext::SetLayersEnabled(on); }
std::unique_ptr<Backend> Backend::CreateHeadless(int width, int height) {
    FontLibrary::StartLoading();
    return std::make_unique<HeadlessBackend>(width, height);
}

}  // namespace Engine
