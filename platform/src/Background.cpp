// The stand-ins' worker thread, where outside SDKs run their asynchronous
// continuations; work for the main thread goes through the engine's queue.

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "platform/Task.h"

namespace Platform {
namespace {

// Runs posted jobs one at a time, in posting order, on a single thread that the first post starts.
// An exception from a job ends in the log here, because one escaping the thread would terminate
// the process. One mutex guards the queue and both flags but is released while a job runs, so jobs
// can post more work. Stopping is final: the stop flag is not cleared again.
void RunGuarded(const std::function<void()>& job, const char* where) {
    try {
        job();
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string(where) + ": " + e.what());
    } catch (...) {
        Engine::Log::Error(std::string(where) + ": unknown error");
    }
}

class Worker {
public:
    ~Worker() { Stop(); }

    // Lets a running job finish, drops the queued ones and ends the thread;
    // later posts are dropped.
    void Stop() {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
            _jobs.clear();
        }
        _wake.notify_all();
        // A job may itself call Stop; a thread cannot join itself, so the loop then ends once that
        // job returns.
        if (_thread.joinable() && std::this_thread::get_id() != _thread.get_id()) _thread.join();
    }

    void Post(std::function<void()> job) {
        {
            std::lock_guard lock(_mutex);
            if (_stop) return;
            _jobs.push_back(std::move(job));
            // Started under the lock, so two first posts cannot each start a thread.
            if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
        }
        _wake.notify_all();
    }

    void WaitIdle() {
        std::unique_lock lock(_mutex);
        if (_thread.joinable() && std::this_thread::get_id() == _thread.get_id()) return;  // would wait on itself
        // The busy flag covers a job already taken off the queue but still running.
        _idle.wait(lock, [this] { return _jobs.empty() && !_busy; });
    }

private:
    void Run() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stop || !_jobs.empty(); });
            if (_stop) return;
            std::function<void()> job = std::move(_jobs.front());
            _jobs.pop_front();
            _busy = true;
            lock.unlock();
            RunGuarded(job, "stand-in worker");
            // Captured objects are destroyed while unlocked, so their destructors may post, and
            // before waiters can see the worker as idle.
            job = nullptr;
            lock.lock();
            _busy = false;
            if (_jobs.empty()) _idle.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake, _idle;
    std::deque<std::function<void()>> _jobs;
    bool _busy = false, _stop = false;
    std::thread _thread;
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}

}  // namespace

namespace Detail {

void PostToWorker(std::function<void()> job) { TheWorker().Post(std::move(job)); }

}  // namespace Detail

void WaitForBackgroundWork() { TheWorker().WaitIdle(); }

void StopBackgroundWork() {
    TheWorker().Stop();
    Engine::MainThreadQueue::Discard();
}

}  // namespace Platform
