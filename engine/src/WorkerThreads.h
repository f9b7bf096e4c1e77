#pragma once

// Starting the few threads a pool of background work keeps for the process.

#include <functional>
#include <thread>
#include <vector>

namespace Engine {

// Starts up to `most` threads running `work`, leaving a core to the main
// thread. False when none could be had (a page without threads, or the
// system refused them): the caller then does the work where it is needed.
// Threads already started stay in `threads` to be stopped and joined.
bool StartWorkerThreads(std::vector<std::thread>& threads, unsigned most, const std::function<void()>& work);

}  // namespace Engine
