/*
 * Holds usage sends until the player's sharing choice is known. Send runs, queues or discards by
 * that choice; Release and Drop empty the queue. One mutex guards the queue and the drop counter.
 */
#include "SharingGate.h"

#include <deque>
#include <mutex>

#include "engine/Log.h"
#include "sdk/server/DataSharing.h"

namespace Korvel::SharingGate {

namespace {
// The analytics client's start-up continuation sends from its worker thread.
std::mutex s_mutex;
std::deque<std::function<void()>> s_held;
size_t s_droppedOverBound = 0;
}  // namespace

void Send(std::function<void()> send) {
    if (!send) return;
    {
        std::lock_guard lock(s_mutex);
        switch (DataSharing::choice()) {
            case SharingChoice::Refused: return;
            case SharingChoice::Undecided:
                s_held.push_back(std::move(send));
                // Pushing comes first, so at the bound the 257th send stays and the oldest goes.
                // The count lets Release log one warning for all of them.
                if (s_held.size() > MAX_HELD) {
                    s_held.pop_front();
                    ++s_droppedOverBound;
                }
                return;
            case SharingChoice::Allowed: break;
        }
    }
    // Runs after the lock is released, so a send that calls Send again does not deadlock.
    send();
}

void Release() {
    std::deque<std::function<void()>> held;
    size_t dropped = 0;
    {
        std::lock_guard lock(s_mutex);
        held.swap(s_held);
        std::swap(dropped, s_droppedOverBound);
    }
    if (dropped > 0)
        Engine::Log::Warning("data sharing: " + std::to_string(dropped) +
                             " analytics and attribution calls made before the answer were over the bound and dropped");
    for (auto& send : held) send();
}

void Drop() {
    std::lock_guard lock(s_mutex);
    s_held.clear();
    s_droppedOverBound = 0;
}

size_t heldCount() {
    std::lock_guard lock(s_mutex);
    return s_held.size();
}

}  // namespace Korvel::SharingGate
