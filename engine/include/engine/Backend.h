#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Drawing.h"

namespace Engine {

// What the platform tells the frame loop between frames.
struct PlatformEvents {
    std::function<void()> quit;
    std::function<void(bool)> pause;  // minimised / restored
    std::function<void(bool)> focus;  // focus gained / lost
};

// The window and renderer, or their offscreen stand-ins. SDL stays behind this.
class Backend {
public:
    virtual ~Backend() = default;
    // Throws std::runtime_error with SDL's reason when it cannot start.
    static std::unique_ptr<Backend> CreateWindowed(const std::string& title, int width, int height);
    static std::unique_ptr<Backend> CreateHeadless(int width, int height);
    // Whether software renderers keep what is drawn stretched at one size as
    // a copy at that size (on by default; every backend at once). Off, every
    // quad is stretched as it is drawn: the reference the copies must match.
    static void SetScaledCopies(bool on);
    // Whether static layers (see StaticLayer) are composed into kept
    // pictures (on by default; every backend at once). Off, they are drawn
    // as they are every frame: the reference the kept pictures must match.
    static void SetStaticLayers(bool on);
    // How many times a static layer has been composed on this backend.
    virtual uint64_t staticLayerCompositions() const = 0;

    virtual bool isHeadless() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Feeds input into the engine's input state and reports app events.
    virtual void PollEvents(const PlatformEvents& events) = 0;
    virtual DrawContext& BeginDraw(Color clear) = 0;
    // RGBA, rows top to bottom, of what has been drawn this frame.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba) = 0;
    virtual void Present() = 0;
    // The frames a second the main loop should hold when presenting does not
    // wait for the display (a software renderer has no vsync); 0 when it does.
    virtual int unpacedRefreshRate() const { return 0; }
};

}  // namespace Engine
