// Input scripts: parsed, then played for a bounded number of frames against
// a stage with one named object, so that commands the parser accepts also run.
// Bad lines must come back as InputScriptError; a running command that cannot
// be carried out goes to onError.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/InputScript.h"

namespace {
constexpr long FRAMES_PLAYED = 64;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<Engine::InputScript> script;
    try {
        script = Engine::InputScript::Parse(Fuzz::AsText(data, size), "fuzz.input");
    } catch (const Engine::InputScriptError&) {
        return 0;
    }

    Engine::InputScriptPlayer::Callbacks callbacks;
    callbacks.resolveTarget = [](std::string_view path) -> std::optional<Engine::ScreenPoint> {
        if (path == "Canvas/Button") return Engine::ScreenPoint{640, 360};
        return std::nullopt;
    };
    // Screenshots are not taken: the player only has to ask for them.
    callbacks.screenshot = [](const std::string&) {};
    callbacks.quit = [] {};
    callbacks.onError = [](const std::string&) {};
    Engine::InputFeed::Reset();
    Engine::InputScriptPlayer player(std::move(*script), callbacks);
    for (long frame = 0; frame < FRAMES_PLAYED && !player.finished(); ++frame) {
        Engine::InputFeed::BeginFrame();
        player.Step(frame, static_cast<double>(frame) / 60.0);
    }
    return 0;
}
