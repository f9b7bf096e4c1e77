/*
 * Carries work from other threads to the thread that runs the frames. Post appends to a queue
 * under a mutex; Install, called on the frame thread, adds a system that empties it at the
 * BeforeHooks stage.
 */
#include "sdk/MainThread.h"

#include <mutex>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"

namespace Korvel {

namespace {

std::mutex s_mutex;
std::vector<std::function<void()>> s_queue;
bool s_installed = false;
// The thread that installed the queue is the one that runs the frames.
std::thread::id s_mainThread = std::this_thread::get_id();

}  // namespace

void MainThread::Post(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(s_mutex);
    s_queue.push_back(std::move(action));
}

void MainThread::Install() {
    if (s_installed) return;
    s_installed = true;
    s_mainThread = std::this_thread::get_id();
    Engine::World::instance().AddSystem(Engine::FrameStage::BeforeHooks, [] { Drain(); });
}

void MainThread::Drain() {
    // The swap frees the mutex before the actions run, so an action may call Post without
    // deadlocking; what it posts waits for the next Drain.
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(s_mutex);
        batch.swap(s_queue);
    }
    for (auto& action : batch) {
        // Caught per action, so one that fails does not cost the rest of the batch.
        try {
            action();
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("main-thread action failed: ") + e.what());
        }
    }
}

void MainThread::Discard() {
    std::lock_guard lock(s_mutex);
    s_queue.clear();
}

bool MainThread::IsMainThread() { return std::this_thread::get_id() == s_mainThread; }

}  // namespace Korvel
