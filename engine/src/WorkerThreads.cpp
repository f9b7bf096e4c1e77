/*
 * Starts worker threads up to a limit set by the caller and the core count.
 */
#include "WorkerThreads.h"

#include <algorithm>
#include <system_error>

namespace Engine {

bool StartWorkerThreads(std::vector<std::thread>& threads, unsigned most, const std::function<void()>& work) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    (void)threads, (void)most, (void)work;
    return false;
#else
    // hardware_concurrency() may return 0; the floor of 2 still leaves one worker. Eight cores
    // allow seven at most.
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const unsigned count = std::min(most, cores - 1);
    try {
        for (unsigned i = 0; i < count; ++i) threads.emplace_back(work);
    } catch (const std::system_error&) {
        return false;
    }
    return !threads.empty();
#endif
}

}  // namespace Engine
