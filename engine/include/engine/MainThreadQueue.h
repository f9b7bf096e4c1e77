#pragma once

#include <functional>

namespace Engine {

// Hands work from other threads (the outside SDKs' workers and their stand-ins)
// back to the main thread: posted actions run in posting order at the start of
// a later frame, before any component's hook. An action that throws is logged
// as an error and the rest still run.
class MainThreadQueue {
public:
    // Any thread.
    static void Post(std::function<void()> action);
    // Main thread: hooks the queue into the frame once and takes the calling
    // thread as the main one; later calls do nothing.
    static void Install();
    // Main thread: runs what has been posted so far (the frame does this).
    static void Drain();
    static bool IsMainThread();
    // Drops what is still queued (quit, tests).
    static void Discard();
};

}  // namespace Engine
