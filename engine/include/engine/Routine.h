#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/AsyncOperation.h"

namespace Engine {

// What a suspended routine waits for. The scheduler checks it once per pass.
struct RoutineWait {
    enum class Kind : uint8_t { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, FixedStep, Operation, Predicate, Child };
    RoutineWait() = default;
    RoutineWait(Kind k) : kind(k) {}  // NOLINT: implicit so waits read as {Kind::X}

    Kind kind = Kind::None;
    double until = 0;           // GameSeconds / RealSeconds: the clock value to reach
    long frame = 0;             // NextFrame: resume on a later frame than this one
    const AsyncOperation* operation = nullptr;
    std::shared_ptr<const AsyncOperation> heldOperation;  // keeps a shared operation alive while waited on
    std::function<bool()> predicate;
};

// A routine that waits across frames: a C++20 coroutine started on a component
// with Component::StartRoutine. It runs at once up to its first wait; the engine
// resumes it when the wait is over, and drops it when its host is destroyed or
// deactivated. A routine can `co_await` another routine, which then runs to its
// end first.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::coroutine_handle<promise_type> child;  // innermost awaited routine runs first
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using HandleType = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(HandleType h) : _h(h) {}
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { Reset(); _h = std::exchange(o._h, {}); }
        return *this;
    }
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(_h); }
    // Hands the coroutine over to the scheduler.
    HandleType Release() { return std::exchange(_h, {}); }

    // Awaiting a routine from another runs the child first.
    bool await_ready() const noexcept { return !_h; }
    void await_suspend(HandleType parent) noexcept {
        parent.promise().wait = {RoutineWait::Kind::Child};
        parent.promise().child = Release();
    }
    void await_resume() const noexcept {}

private:
    void Reset() { if (_h) { _h.destroy(); _h = {}; } }
    HandleType _h;
};

namespace detail {
// Shared shape of the wait awaitables: store the wait in the promise and suspend.
struct WaitAwaitable {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
RoutineWait MakeFrameWait();
RoutineWait MakeGameSecondsWait(double seconds);
RoutineWait MakeRealSecondsWait(double seconds);
RoutineWait MakeFixedStepWait();
}  // namespace detail

// Resume on the next frame, after the per-frame pass.
inline detail::WaitAwaitable NextFrame() { return {detail::MakeFrameWait()}; }
// Resume once this many seconds of game time (scaled) have passed.
inline detail::WaitAwaitable WaitGameSeconds(double s) { return {detail::MakeGameSecondsWait(s)}; }
// Resume once this many seconds of real time (unscaled) have passed.
inline detail::WaitAwaitable WaitRealSeconds(double s) { return {detail::MakeRealSecondsWait(s)}; }
// Resume at the end of this frame, after drawing.
inline detail::WaitAwaitable EndOfFrame() { return {{RoutineWait::Kind::EndOfFrame}}; }
// Resume after the next fixed step.
inline detail::WaitAwaitable NextFixedStep() { return {detail::MakeFixedStepWait()}; }
// Resume once the operation is done. The caller keeps the operation alive...
inline detail::WaitAwaitable WaitUntilDone(const AsyncOperation& op) {
    RoutineWait w{RoutineWait::Kind::Operation};
    w.operation = &op;
    return {std::move(w)};
}
// ...or hands a shared one over, which the wait keeps alive.
inline detail::WaitAwaitable WaitUntilDone(std::shared_ptr<const AsyncOperation> op) {
    RoutineWait w{RoutineWait::Kind::Operation};
    w.operation = op.get();
    w.heldOperation = std::move(op);
    return {std::move(w)};
}
// Resume on the first frame on which the predicate holds (checked after the per-frame pass).
inline detail::WaitAwaitable WaitUntil(std::function<bool()> predicate) {
    RoutineWait w{RoutineWait::Kind::Predicate};
    w.predicate = std::move(predicate);
    return {std::move(w)};
}

// Names a started routine so that it can be stopped. Zero is "none".
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace Engine
