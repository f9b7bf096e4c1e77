#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/MainThreadQueue.h"

namespace Platform {

namespace Detail {
// Runs `job` on the stand-ins' worker thread, in posting order. Safe from any thread.
void PostToWorker(std::function<void()> job);
}  // namespace Detail

// Blocks until the worker thread has nothing left to do (tests and tools).
void WaitForBackgroundWork();
// The program's teardown at quit: the worker thread finishes the job it is
// running and ends, queued worker and main-thread work is dropped, and later
// worker posts are dropped too, so no stand-in runs while the rest shuts down.
void StopBackgroundWork();

enum class TaskStatus { Running, Succeeded, Faulted };

template <class T>
class TaskCompletion;

// The result of an asynchronous stand-in operation, as outside SDKs hand them
// out: it completes once, with a value or an error text, and runs its
// continuations either on the worker thread (ContinueWith) or on the main
// thread in a later frame (ContinueWithOnMainThread). Copies share one state.
template <class T>
class Task {
public:
    TaskStatus status() const {
        std::lock_guard lock(_state->mutex);
        return _state->status;
    }
    bool isCompleted() const { return status() != TaskStatus::Running; }
    bool isFaulted() const { return status() == TaskStatus::Faulted; }
    // std::logic_error unless the task succeeded.
    const T& result() const {
        std::lock_guard lock(_state->mutex);
        if (_state->status != TaskStatus::Succeeded) throw std::logic_error("task has no result");
        return *_state->value;
    }
    std::string error() const {
        std::lock_guard lock(_state->mutex);
        return _state->error;
    }

    void ContinueWith(std::function<void(const Task&)> fn) const { Attach(std::move(fn), false); }
    void ContinueWithOnMainThread(std::function<void(const Task&)> fn) const { Attach(std::move(fn), true); }

private:
    friend class TaskCompletion<T>;
    struct State {
        std::mutex mutex;
        TaskStatus status = TaskStatus::Running;
        std::optional<T> value;
        std::string error;
        std::vector<std::pair<std::function<void(const Task&)>, bool>> continuations;
    };
    explicit Task(std::shared_ptr<State> state) : _state(std::move(state)) {}

    void Attach(std::function<void(const Task&)> fn, bool mainThread) const {
        if (!fn) return;
        {
            std::lock_guard lock(_state->mutex);
            if (_state->status == TaskStatus::Running) {
                _state->continuations.emplace_back(std::move(fn), mainThread);
                return;
            }
        }
        Dispatch(*this, std::move(fn), mainThread);
    }
    static void Dispatch(Task task, std::function<void(const Task&)> fn, bool mainThread) {
        auto job = [task, fn = std::move(fn)] { fn(task); };
        if (mainThread) Engine::MainThreadQueue::Post(std::move(job));
        else Detail::PostToWorker(std::move(job));
    }

    std::shared_ptr<State> _state;
};

// The producing side of a Task; completing twice is ignored.
template <class T>
class TaskCompletion {
public:
    TaskCompletion() : _state(std::make_shared<typename Task<T>::State>()) {}
    Task<T> task() const { return Task<T>(_state); }
    void SetResult(T value) { Finish(TaskStatus::Succeeded, std::move(value), {}); }
    void SetError(std::string message) { Finish(TaskStatus::Faulted, std::nullopt, std::move(message)); }

private:
    void Finish(TaskStatus status, std::optional<T> value, std::string error) {
        decltype(_state->continuations) continuations;
        {
            std::lock_guard lock(_state->mutex);
            if (_state->status != TaskStatus::Running) return;
            _state->status = status;
            _state->value = std::move(value);
            _state->error = std::move(error);
            continuations.swap(_state->continuations);
        }
        for (auto& [fn, mainThread] : continuations) Task<T>::Dispatch(task(), std::move(fn), mainThread);
    }
    std::shared_ptr<typename Task<T>::State> _state;
};

// A task that carries no value.
using VoidTask = Task<std::monostate>;

}  // namespace Platform
