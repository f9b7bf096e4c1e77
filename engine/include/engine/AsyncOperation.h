#pragma once

namespace Engine {

// Something that finishes over several frames (a scene load, a web request).
// Routines wait on it with `co_await WaitUntilDone{op}`; the engine never owns
// the operation through this interface.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    // 0..1; operations that cannot tell report 0 until done, then 1.
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

}  // namespace Engine
