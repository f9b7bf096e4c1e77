#pragma once

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "tween/Tween.h"

// A fresh engine world on the virtual clock (1/60 s frames) for the
// framework's UI tests, with a full-window safe area and the log's lines
// kept for inspection.
class UiTestWorld {
public:
    UiTestWorld() {
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        Engine::TimeControl::UseVirtualClock(true, 1 / 60.f);
        Engine::Time::SetTimeScale(1);
        Tween::Reset();
        Engine::Screen::SetSize(1280, 720);
        Engine::Screen::SetSafeAreaInsets({});
        _sink = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view text) {
            if (level != Engine::LogLevel::Debug) lines.emplace_back(text);
        });
    }
    ~UiTestWorld() {
        Engine::Log::RemoveSink(_sink);
        Tween::Reset();
        Engine::World::instance().Reset();
        Engine::Time::SetTimeScale(1);
        Engine::Screen::SetSize(1280, 720);
        Engine::Screen::SetSafeAreaInsets({});
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::World::instance().Step();
    }

    std::vector<std::string> lines;  // warnings and errors logged

private:
    int _sink = 0;
};
