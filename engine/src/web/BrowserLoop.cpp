// The frame loop in a browser: the page calls one frame per animation frame
// (requestAnimationFrame), so the browser paces the game and the page never
// blocks.

#include <emscripten.h>

#include <exception>
#include <iostream>
#include <string>

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace Engine {

namespace {

void Ended(App& app, int status) {
    app.Shutdown();
    emscripten_cancel_main_loop();
    // The page shows that the game has ended (a quit from the game's own menu).
    EM_ASM({ if (Module.onGameEnded) Module.onGameEnded($0); }, status);
}

void Step(void* user) {
    App& app = *static_cast<App*>(user);
    try {
        if (app.Frame()) return;
        Ended(app, 0);
    } catch (const std::exception& e) {
        std::cerr << "beatstage: " << e.what() << "\n";
        Ended(app, 1);
    }
}

}  // namespace

int App::RunInBrowser(RunOptions options, std::function<void()> stopServices) {
    // Lives as long as the page: the loop below never returns to Main.
    auto* app = new App(std::move(options));
    app->SetStopServices(std::move(stopServices));
    try {
        app->Start();
    } catch (const std::exception& e) {
        std::cerr << "beatstage: " << e.what() << "\n";
        app->Shutdown();
        EM_ASM({ if (Module.onGameEnded) Module.onGameEnded(1); });
        return 1;
    }
    // 0: the browser's own frame rate; true: Main does not return, so the
    // page keeps the program alive.
    emscripten_set_main_loop_arg(&Step, app, 0, true);
    return 0;
}

}  // namespace Engine

// For the page's tests: where a scene object sits on the screen, as input
// scripts find it ("Canvas/Home/Screen/Normal"), in screen pixels "x y", or
// empty when there is no such object.
extern "C" EMSCRIPTEN_KEEPALIVE const char* beatstage_locate(const char* path) {
    static std::string answer;
    answer.clear();
    if (path == nullptr) return answer.c_str();
    if (auto at = Engine::App::Locate(path)) answer = std::to_string(at->x) + " " + std::to_string(at->y);
    return answer.c_str();
}

// For the page's tests: 1 when the object at `path` is active in its scene,
// 0 when it is inactive, -1 when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE int beatstage_active(const char* path) {
    if (path == nullptr) return -1;
    Engine::SceneObject* found = Engine::App::Find(path);
    if (found == nullptr) return -1;
    return found->activeInHierarchy() ? 1 : 0;
}
