#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/CommandLine.h"
#include "engine/Input.h"

namespace Engine {

class Backend;
class InputScriptPlayer;
class SceneObject;

// The frame loop: platform events, input, the world's passes, drawing,
// captures, presenting and pacing, then a clean quit.
class App {
public:
    explicit App(RunOptions options);
    ~App();

    // Parses the command line, runs, and returns the exit status (prints errors).
    // `stopServices` is the program's teardown of what lives beside the engine
    // (outside SDKs, tweens): see SetStopServices.
    static int Main(int argc, char** argv, const std::function<void()>& registerComponents,
                    std::function<void()> stopServices = {});

    // Makes every engine type a content file may name known (drawing, audio,
    // UI, animators, bodies), as Main does before the program's own types.
    static void RegisterEngineTypes();

    // Sets up data folder, content, backend and the first scene. Throws
    // std::runtime_error (or ContentError) with a message for the user.
    void Start();
    // One frame; false once the run should end.
    bool Frame();
    // Quit hooks, saves, shutdown of services. Runs once.
    void Shutdown();
    // Runs during Shutdown after every object is destroyed and before the
    // engine's own systems (audio, settings, web requests, drawing) stop, so
    // that nothing beside the engine is left for static destruction to tear
    // down in an order no one chose.
    void SetStopServices(std::function<void()> stopServices) { _stopServices = std::move(stopServices); }

    Backend& backend() { return *_backend; }
    long framesRun() const { return _framesRun; }
    // Screen position of a scene object's centre for input scripts ("Canvas/Button").
    // The UI layer can replace the default, which projects the object's world
    // position through the main camera.
    using Locator = std::function<std::optional<ScreenPoint>(SceneObject*)>;
    static void SetLocator(Locator locator);
    static std::optional<ScreenPoint> Locate(std::string_view path);
    // The scene object at such a path, or null.
    static SceneObject* Find(std::string_view path);

private:
#ifdef __EMSCRIPTEN__
    // Starts the app and hands its frames to the browser (engine/src/web/).
    static int RunInBrowser(RunOptions options, std::function<void()> stopServices);
#endif
    void Draw();
    void Pace();

    RunOptions _options;
    std::unique_ptr<Backend> _backend;
    std::unique_ptr<InputScriptPlayer> _script;
    std::vector<uint8_t> _pixels;
    long _framesRun = 0;
    bool _started = false, _shutdown = false, _stop = false;
    double _frameStart = 0;
    double _worstFrameSeconds = 0;  // longest start-to-start time on the real clock
    long _worstFrame = -1;          // the frame that took it
    double _firstFrameStart = 0;
    std::function<void()> _afterClock, _draw, _stopServices;
};

}  // namespace Engine
