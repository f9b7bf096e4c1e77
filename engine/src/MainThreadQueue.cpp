/*
 * Lets any thread hand work to the main thread. Post appends an action to one mutex-guarded list;
 * Install records the calling thread as the main one and registers Drain to run in the world's
 * BeforeHooks stage. Actions posted before that stay queued until a Drain takes them.
 */
#include "engine/MainThreadQueue.h"

#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"

namespace Engine {

namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> actions;
    bool installed = false;
    // Until Install names it, the thread that started the program.
    std::thread::id mainThread = std::this_thread::get_id();
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

}  // namespace

void MainThreadQueue::Post(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(TheQueue().mutex);
    TheQueue().actions.push_back(std::move(action));
}

void MainThreadQueue::Install() {
    {
        std::lock_guard lock(TheQueue().mutex);
        // A repeated call changes nothing, so Drain is registered once and the first caller's
        // thread stays the main one.
        if (TheQueue().installed) return;
        TheQueue().installed = true;
        TheQueue().mainThread = std::this_thread::get_id();
    }
    World::instance().AddSystem(FrameStage::BeforeHooks, [] { Drain(); });
}

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(TheQueue().mutex);
        // The swap empties the shared list under the lock, and the actions run after it is
        // released. An action may therefore call Post without deadlocking; what it posts waits for
        // the next Drain.
        batch.swap(TheQueue().actions);
    }
    for (auto& action : batch) {
        try {
            action();
        } catch (const std::exception& e) {
            Log::Error(std::string("main-thread action failed: ") + e.what());
        } catch (...) {
            Log::Error("main-thread action failed: unknown error");
        }
    }
}

void MainThreadQueue::Discard() {
    std::lock_guard lock(TheQueue().mutex);
    TheQueue().actions.clear();
}

bool MainThreadQueue::IsMainThread() {
    std::lock_guard lock(TheQueue().mutex);
    return std::this_thread::get_id() == TheQueue().mainThread;
}

}  // namespace Engine
