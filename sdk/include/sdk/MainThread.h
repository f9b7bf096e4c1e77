#pragma once

#include <functional>

namespace Korvel {

// Hands work from the outside SDKs' worker threads back to the engine's main
// thread: posted actions run in order at the start of the next frame.
class MainThread {
public:
    // Any thread.
    static void Post(std::function<void()> action);
    // Main thread: hooks the queue into the frame once; later calls do nothing.
    static void Install();
    // Main thread: runs what has been posted so far (the frame does this).
    static void Drain();
    static bool IsMainThread();
    // Drops what is still queued (quit, tests).
    static void Discard();
};

}  // namespace Korvel
