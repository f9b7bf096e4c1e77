#pragma once

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

// A test that starts from an empty world on a virtual 60 Hz clock, writing no
// log file, and leaves the world empty and the log file on for the next one.
// A fixture that adds its own steps calls these first in SetUp and, where its
// own clean-up needs the objects still there, before its own in TearDown.
class CleanWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        Engine::TimeControl::UseVirtualClock(true, 1 / 60.f);
        Engine::Log::SetFileEnabled(false);
    }

    void TearDown() override {
        Engine::World::instance().Reset();
        Engine::Log::SetFileEnabled(true);
    }
};
