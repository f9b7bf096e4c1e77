#include "engine/App.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <thread>

#include "engine/Application.h"
#include "engine/Backend.h"
#include "engine/Camera.h"
#include "engine/Content.h"
#include "engine/DataFolder.h"
#include "engine/DebugDraw.h"
#include "engine/InputScript.h"
#include "engine/Log.h"
#include "engine/PngWriter.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/SceneObject.h"
#include "engine/StoredSettings.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UnsavedFiles.h"
#include "engine/UrlOpener.h"
#include "engine/WebRequest.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/Animator.h"
#include "engine/Rigidbody2D.h"
#include "engine/audio/AudioSystem.h"
#include "engine/World.h"

namespace Engine {

std::vector<std::string> TakeCaptureRequests();
void RegisterDrawingComponents();
void DrawWorld(DrawContext& ctx);

namespace {
App::Locator& LocatorRef() {
    static App::Locator locator;
    return locator;
}

std::optional<ScreenPoint> DefaultLocate(SceneObject* o) {
    Camera* cam = Camera::main();
    Vec3 p = o->transform()->position();
    if (!cam) return ScreenPoint{p.x, p.y};
    Vec2 s = cam->WorldToScreen(p, Screen::width(), Screen::height());
    return ScreenPoint{s.x, s.y};
}

// One step of a script path: a name, optionally followed by "[N]" to pick the
// N-th sibling of that name (from 1), since copies of a template share a name.
struct PathStep {
    std::string_view name;
    size_t nth = 1;
};

PathStep ParseStep(std::string_view part) {
    PathStep step{part};
    if (part.size() < 4 || part.back() != ']') return step;
    size_t open = part.rfind('[');
    if (open == std::string_view::npos || open == 0) return step;
    size_t n = 0;
    for (size_t i = open + 1; i + 1 < part.size(); ++i) {
        if (part[i] < '0' || part[i] > '9' || n > 100000) return step;
        n = n * 10 + static_cast<size_t>(part[i] - '0');
    }
    if (open + 2 > part.size() - 1 || n == 0) return step;
    return PathStep{part.substr(0, open), n};
}

bool Matches(const SceneObject* o, PathStep step, size_t& seen) {
    if (o->isDestroyPending() || o->name() != step.name) return false;
    return ++seen == step.nth;
}

SceneObject* FindBelow(SceneObject* at, std::string_view rest) {
    while (!rest.empty() && at) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty()) continue;
        const PathStep step = ParseStep(part);
        SceneObject* next = nullptr;
        size_t seen = 0;
        for (size_t i = 0; i < at->childCount() && !next; ++i)
            if (Matches(at->GetChild(i), step, seen)) next = at->GetChild(i);
        at = next;
    }
    return at;
}

SceneObject* FindByPath(std::string_view path) {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    const PathStep rootStep = ParseStep(path.substr(0, slash));
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    auto search = [&](Scene s) -> SceneObject* {
        // Without an index every root of that name is tried in turn.
        const bool indexed = rootStep.name.size() != path.substr(0, slash).size();
        size_t seen = 0;
        for (size_t i = 0; SceneObject* root = s.GetRoot(i); ++i) {
            if (!Matches(root, indexed ? rootStep : PathStep{rootStep.name, seen + 1}, seen)) continue;
            if (indexed) return FindBelow(root, rest);
            if (SceneObject* found = FindBelow(root, rest)) return found;
        }
        return nullptr;
    };
    for (size_t i = 0; i < Scenes::loadedCount(); ++i)
        if (SceneObject* o = search(Scenes::GetLoadedAt(i))) return o;
    return search(Scenes::kept());
}

long ResidentKb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

void ReportStartup() {
    // What the content holds decoded, to tell the resident size apart.
    std::printf("first_frame rss_kb=%ld pictures_kb=%lld clips_kb=%lld\n", ResidentKb(),
                static_cast<long long>(Texture::decodedFileBytes() / 1024),
                static_cast<long long>(AudioClip::residentSampleBytes() / 1024));
    std::fflush(stdout);
}

double Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string DefaultContentDir() {
    // Installed next to the binary, else the source tree the binary was built from.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto beside = exe.parent_path() / "content";
        if (std::filesystem::exists(beside / "build.json")) return beside.string();
    }
#ifdef BEATSTAGE_SOURCE_CONTENT
    return BEATSTAGE_SOURCE_CONTENT;
#else
    return "content";
#endif
}

// The platform's focus and pause changes and the scripts' stand-ins for them
// reach the game the same way, once per change.
void ChangePause(bool paused) {
    if (Application::isPaused() == paused) return;
    ApplicationControl::SetPaused(paused);
    World::instance().SendPause(paused);
}

void ChangeFocus(bool focused) {
    if (Application::isFocused() == focused) return;
    ApplicationControl::SetFocused(focused);
    World::instance().SendFocus(focused);
}

// A session that ended with some of the player's data not written must not
// look like a clean one to whoever started it.
constexpr int EXIT_UNSAVED_FILES = 3;

bool ReportUnsavedFiles() {
    std::vector<std::string> unsaved = UnsavedFiles::list();
    if (unsaved.empty()) return false;
    std::string names;
    for (const std::string& path : unsaved) names += (names.empty() ? "" : ", ") + path;
    Log::Error("the session ended with " + std::to_string(unsaved.size()) + " stored file" +
               (unsaved.size() == 1 ? "" : "s") + " not saved: " + names);
    return true;
}
}  // namespace

void App::SetLocator(Locator locator) { LocatorRef() = std::move(locator); }

SceneObject* App::Find(std::string_view path) { return FindByPath(path); }

std::optional<ScreenPoint> App::Locate(std::string_view path) {
    SceneObject* o = FindByPath(path);
    if (!o) return std::nullopt;
    if (LocatorRef())
        if (auto p = LocatorRef()(o)) return p;
    return DefaultLocate(o);
}

void App::RegisterEngineTypes() {
    RegisterDrawingComponents();
    RegisterAudioLoaders();
    RegisterAudioComponents();
    RegisterUiComponents();
    RegisterAnimatorComponents();
    RegisterRigidbody2DComponents();
}

App::App(RunOptions options) : _options(std::move(options)) {
    _afterClock = [this] {
        // Scripts count frames from 0 and seconds from 0.0 at the first frame.
        if (_script) _script->Step(Time::frameCount() - 1, Time::unscaledTime() - Time::unscaledDeltaTime());
        WebRequests::Pump();
    };
    _draw = [this] { Draw(); };
}

App::~App() { Shutdown(); }

void App::Start() {
    if (!_options.dataDir.empty()) DataFolder::SetOverride(_options.dataDir);
    if (_options.seed) Random::InitState(*_options.seed);

    bool virtualClock = (_options.headless && !_options.realClock) || _options.fixedStep > 0;
    TimeControl::Reset();
    TimeControl::UseVirtualClock(virtualClock, _options.fixedStep > 0 ? _options.fixedStep : 1.0f / 60.0f);
    if (virtualClock) TimeControl::SetVirtualFrameJitter(_options.fixedStepJitter, _options.seed.value_or(0));
    ApplicationControl::Reset();
    InputFeed::Reset();

    if (!_options.script.empty()) {
        InputScript script = InputScript::Load(_options.script);
        InputScriptPlayer::Callbacks cb;
        cb.resolveTarget = [](std::string_view path) { return App::Locate(path); };
        cb.screenshot = [](const std::string& file) { ScreenCapture::CaptureToFile(file); };
        cb.quit = [] { Application::Quit(); };
        cb.focus = [](bool focused) { ChangeFocus(focused); };
        cb.pause = [](bool paused) { ChangePause(paused); };
        cb.onError = [](const std::string& message) { Log::Error(message); };
        _script = std::make_unique<InputScriptPlayer>(std::move(script), std::move(cb));
    }

    AudioSystem::Start(!_options.headless && _options.audioOut.empty(),
                       _options.audioOut.empty() ? std::nullopt : std::optional<std::string>(_options.audioOut));

    if (_options.headless) _backend = Backend::CreateHeadless(_options.width, _options.height);
    else _backend = Backend::CreateWindowed(AppInfo::productName(), _options.width, _options.height);
    Screen::SetSize(_backend->width(), _backend->height());
    Screen::SetSafeAreaInsets(_options.safeArea);
    // A scripted or headless session must not start a browser on the machine
    // that replays it.
    UrlOpener::SetRecordOnly(_options.headless || !_options.script.empty());

    Content::Initialise(_options.contentDir.empty() ? DefaultContentDir() : _options.contentDir);
    if (!_options.scene.empty()) Scenes::LoadNow(_options.scene);
    else if (Scenes::sceneCountInBuildList() > 0) Scenes::LoadNow(Scenes::buildList().front());
    else throw std::runtime_error("the content's build list names no scene");
    _started = true;
}

bool App::Frame() {
    if (!_started || _stop) return false;
    const double previousStart = _frameStart;
    _frameStart = Seconds();
    if (_framesRun > 0 && _options.reportFrames) {
        const double took = _frameStart - previousStart;
        if (took > _worstFrameSeconds) {
            _worstFrameSeconds = took;
            _worstFrame = _framesRun - 1;
        }
        // Each hitch a player would notice is named as it happens, so a run can
        // tell a scene load from a stall while a service is away.
        if (took * 1000.0 >= _options.slowFrameMs) {
            std::printf("slow_frame %ld ms=%.1f at_s=%.2f\n", _framesRun - 1, took * 1000.0, _frameStart - _firstFrameStart);
            std::fflush(stdout);
        }
    }
    if (_framesRun == 0) _firstFrameStart = _frameStart;
    World& world = World::instance();

    InputFeed::BeginFrame();
    PlatformEvents events;
    events.quit = [] { Application::Quit(); };
    events.pause = ChangePause;
    events.focus = ChangeFocus;
    _backend->PollEvents(events);
    Screen::SetSize(_backend->width(), _backend->height());

    World::FrameCallbacks cb{_afterClock, _draw};
    world.Step(&cb);
    _backend->Present();
    ++_framesRun;
    if (_framesRun == 1 && _options.reportStartup) ReportStartup();

    if (Application::isQuitting()) _stop = true;
    if (_options.frames >= 0 && _framesRun >= _options.frames) _stop = true;
    if (_options.seconds >= 0 && Time::unscaledTime() >= _options.seconds) _stop = true;
    if (!_stop) Pace();
    return !_stop;
}

void App::Draw() {
    Camera* cam = Camera::main();
    DrawContext& ctx = _backend->BeginDraw(cam ? cam->backgroundColor : Color::Black());
    DrawWorld(ctx);
    DrawCanvases(ctx);
    DebugDraw::Render(ctx);
    DrawOverlayPasses(ctx);
    std::vector<std::string> captures = TakeCaptureRequests();
    if (captures.empty()) return;
    if (!_backend->ReadPixels(_pixels)) {
        Log::Error(std::string("screen capture failed: ") + SDL_GetError());
        return;
    }
    for (const std::string& file : captures) {
        std::string path = DataFolder::Resolve(file);
        std::string error;
        if (WritePng(path, _backend->width(), _backend->height(), _pixels.data(), _backend->width() * 4, &error))
            Log::Debug("screenshot written: " + path);
        else
            Log::Error("screenshot '" + path + "' failed: " + error);
    }
    // A screen's worth of pixels, wanted again only at the next capture.
    std::vector<uint8_t>().swap(_pixels);
}

void App::Pace() {
    // On the virtual clock frames run back to back; on the real clock we honour
    // the target frame rate. A windowed run that sets none is paced by vsync,
    // or, where presenting does not wait for the display, held to its refresh
    // rate here: drawing frames nobody sees would only burn the battery.
    if (Time::isVirtualClock()) return;
#ifdef __EMSCRIPTEN__
    return;  // the browser's animation frame paces the frames; sleeping would stall the page
#endif
    int fps = Time::targetFrameRate();
    if (fps <= 0) fps = _backend->isHeadless() ? 60 : _backend->unpacedRefreshRate();
    if (fps <= 0) return;
    double due = _frameStart + 1.0 / fps;
    double now = Seconds();
    if (due > now) std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
}

void App::Shutdown() {
    if (_shutdown) return;
    _shutdown = true;
    if (_options.reportFrames) {
        std::printf("frames %ld worst_frame_ms=%.1f worst_frame=%ld\n", _framesRun, _worstFrameSeconds * 1000.0,
                    _worstFrame);
        std::fflush(stdout);
    }
    if (_started) World::instance().Quit();
    if (_stopServices) {
        try {
            _stopServices();
        } catch (const std::exception& e) {
            Log::Error(std::string("stopping services failed: ") + e.what());
        }
    }
    AudioSystem::Shutdown();  // finishes the WAV of an offline render
    StoredSettings::Save();
    WebRequests::Shutdown();
    _backend.reset();
}

int App::Main(int argc, char** argv, const std::function<void()>& registerComponents,
               std::function<void()> stopServices) {
#ifdef __GLIBC__
    // Pictures and clips come and go in blocks of megabytes (decoded, handed to
    // the renderer, let go). By default the allocator raises its threshold for
    // mapping a block on its own each time such a block is freed, and from
    // then on keeps freed blocks in its heap instead of giving them back: tens
    // of megabytes stayed resident for nothing. A fixed threshold keeps large
    // blocks mapped on their own and returned when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    std::string program = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "beatstage";
    RunOptions options;
    try {
        options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << UsageText(program);
        return 0;
    }
    if (options.version) {
        std::cout << AppInfo::productName() << " " << AppInfo::version() << "\n";
        return 0;
    }
    RegisterEngineTypes();
    if (registerComponents) registerComponents();
#ifdef __EMSCRIPTEN__
    // In a browser the page owns the loop: one frame per animation frame.
    return RunInBrowser(std::move(options), std::move(stopServices));
#endif
    App app(options);
    app.SetStopServices(std::move(stopServices));
    try {
        app.Start();
        while (app.Frame()) {
        }
        app.Shutdown();
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << "\n";
        app.Shutdown();
        return 1;
    }
    return ReportUnsavedFiles() ? EXIT_UNSAVED_FILES : 0;
}

}  // namespace Engine
