#pragma once

// What every stand-in test needs: a data folder of its own, a fresh world on
// the virtual clock, and the stand-ins forgotten before and after.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/DataFolder.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/StoredSettings.h"
#include "engine/Time.h"
#include "engine/WebRequest.h"
#include "engine/World.h"
#include "platform/AdNetwork.h"
#include "platform/Analytics.h"
#include "platform/Attribution.h"
#include "platform/Task.h"

class StandInFixture : public testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;
    static constexpr int W = 800, H = 600;

    void SetUp() override {
        namespace fs = std::filesystem;
        static int counter = 0;
        _dir = fs::temp_directory_path() /
               ("platform-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        Engine::DataFolder::SetOverride(_dir.string());
        Engine::Log::SetFileEnabled(false);
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        Engine::TimeControl::UseVirtualClock(true, FRAME);
        Engine::Time::SetTimeScale(1);
        Engine::InputFeed::Reset();
        Engine::Screen::SetSize(W, H);
        ResetStandIns();
    }

    void TearDown() override {
        ResetStandIns();
        Engine::World::instance().Reset();
        Engine::Time::SetTimeScale(1);
        Engine::InputFeed::Reset();
        Engine::DataFolder::SetOverride("");
        Engine::Log::SetFileEnabled(true);
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }

    static void ResetStandIns() {
        Platform::Analytics::ResetForTests();
        Platform::AdNetwork::ResetForTests();
        Platform::Attribution::ResetForTests();
    }

    // One frame as the loop runs it: input cleared, web transfers pumped, the world stepped.
    static void Frame() {
        Engine::InputFeed::BeginFrame();
        Engine::WebRequests::Pump();
        Engine::World::instance().Step();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Frames until `seconds` of real time have passed since the call.
    static void RealSeconds(double seconds) {
        double until = Engine::Time::unscaledTime() + seconds;
        while (Engine::Time::unscaledTime() < until - 1e-6) Frame();
    }
    // A pointer press at a screen point, seen by the next frame.
    static void Press(float x, float y) {
        Engine::InputFeed::BeginFrame();
        Engine::InputFeed::MovePointer({x, y});
        Engine::InputFeed::PressPointer(0);
        Engine::WebRequests::Pump();
        Engine::World::instance().Step();
        Engine::InputFeed::BeginFrame();
        Engine::InputFeed::ReleasePointer(0);
    }

    // Runs frames (and lets the worker finish) until `done`, bounded so that a
    // broken stand-in cannot hang the run.
    static bool FramesUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Platform::WaitForBackgroundWork();
            Frame();
            if (Engine::WebRequests::activeCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    template <class T>
    static bool Await(const Platform::Task<T>& task) {
        return FramesUntil([&] { return task.isCompleted(); });
    }

    std::filesystem::path DataFile(const std::string& relative) const { return _dir / relative; }

    void WriteFile(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories(DataFile(relative).parent_path());
        std::ofstream(DataFile(relative), std::ios::binary) << text;
    }

    std::vector<nlohmann::ordered_json> ReadJsonLines(const std::filesystem::path& file) const {
        std::vector<nlohmann::ordered_json> out;
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) out.push_back(nlohmann::ordered_json::parse(line));
        return out;
    }

    std::filesystem::path _dir;
};
