#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/World.h"

namespace {

// Work posted from another thread runs on the next frame, in posting order,
// and one action that throws neither stops the others nor reaches the frame.
TEST(MainThreadQueue, RunsPostsFromOtherThreadsInOrderOnTheNextFrame) {
    Engine::World::instance().Reset();
    Engine::MainThreadQueue::Install();
    Engine::MainThreadQueue::Discard();
    std::vector<std::string> errors;
    const int sink = Engine::Log::AddSink([&](Engine::LogLevel level, std::string_view text) {
        if (level == Engine::LogLevel::Error) errors.emplace_back(text);
    });

    std::vector<int> ran;
    bool ranOnMain = true;
    std::thread worker([&] {
        EXPECT_FALSE(Engine::MainThreadQueue::IsMainThread());
        for (int i = 0; i < 3; ++i)
            Engine::MainThreadQueue::Post([&, i] {
                ranOnMain = ranOnMain && Engine::MainThreadQueue::IsMainThread();
                ran.push_back(i);
                if (i == 1) throw std::runtime_error("bad answer");
            });
    });
    worker.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the frame";

    Engine::World::instance().Step();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(ranOnMain);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad answer"), std::string::npos);

    Engine::MainThreadQueue::Post([&] { ran.push_back(9); });
    Engine::MainThreadQueue::Discard();
    Engine::World::instance().Step();
    EXPECT_EQ(ran.size(), 3u) << "discarded work never runs";

    Engine::Log::RemoveSink(sink);
    Engine::World::instance().Reset();
}

}  // namespace
